// SignInModel: the sign-in screen's state and actions. It keeps one SignInForm, starts at most one
// operation at a time on a worker (busy is set before it starts), and stores the form the
// operation returns. The page, its title and subtitle, and the message line follow from the form.
#pragma once

#include "TessarontKit/account/AuthService.h"
#include "TessarontKit/account/SignInForm.h"
#include "TessarontKit/app/Observable.h"
#include "TessarontKit/app/Worker.h"

#include <memory>
#include <optional>
#include <string>

namespace tessaront {

class SignInModel : public std::enable_shared_from_this<SignInModel> {
public:
    enum class Page { signIn, reset, checkEmail };

    static constexpr std::string_view notSetUpMessage = "Sign-in is not set up in this build.";

    // auth and worker outlive the model's operations (the application keeps both to the end).
    static std::shared_ptr<SignInModel> create(AuthService& auth, Worker& worker);

    const Observable<SignInForm>& form() const { return m_form; }
    [[nodiscard]] Subscription observe(std::function<void()> callback) const { return m_form.observe(std::move(callback)); }

    Page page() const;
    std::string title() const;
    std::string subtitle() const;
    // The text of the message line; none hides the line.
    std::optional<std::string> message() const;
    // Whether the column's inputs, buttons and links take input now.
    bool enabled() const;

    // Edits clear the message; an unchanged value changes nothing.
    void setEmail(std::string email);
    void setPassword(std::string password);

    // Operations: nothing while sign-in is not set up or another operation runs.
    void submit();
    void signInWithApple();
    void signInWithGoogle();
    void sendReset();

    // Immediate page changes.
    void switchMode();
    void openReset();
    void leaveReset();

private:
    SignInModel(AuthService& auth, Worker& worker) : m_auth(auth), m_worker(worker) {}

    enum class Operation { submit, apple, google, reset };
    void start(Operation operation);

    AuthService& m_auth;
    Worker& m_worker;
    Observable<SignInForm> m_form;
};

}
