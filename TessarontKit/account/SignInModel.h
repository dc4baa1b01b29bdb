// SignInModel: the sign-in screen's model on the GUI thread. It holds the form, lets the screen
// edit it, and runs the form's operations on the worker, storing the form each one returns.
#pragma once

#include "TessarontKit/account/SignInForm.h"
#include "TessarontKit/app/Observable.h"
#include "TessarontKit/app/Worker.h"

#include <functional>
#include <memory>

namespace tessaront {

class SignInModel : public std::enable_shared_from_this<SignInModel> {
public:
    // auth must outlive the model's operations (the session lives as long as the application).
    static std::shared_ptr<SignInModel> create(AuthService& auth, Worker& worker);

    const Observable<SignInForm>& form() const { return m_form; }

    void setEmail(std::string email);
    void setPassword(std::string password);
    void switchMode() { m_form.set(m_form->switchingMode()); }
    void openReset() { m_form.set(m_form->openingReset()); }
    void leaveReset() { m_form.set(m_form->leavingReset()); }

    // Each does nothing while an operation is under way (the form is busy).
    void submit();
    void signInWithGoogle();
    void signInWithApple();
    void sendReset();

private:
    SignInModel(AuthService& auth, Worker& worker) : m_auth(auth), m_worker(worker) {}
    void run(std::function<SignInForm(const SignInForm&, AuthService&, const CancellationToken&)> operation);

    AuthService& m_auth;
    Worker& m_worker;
    Observable<SignInForm> m_form;
};

}
