// SignInModel: the sign-in screen's state and actions. It keeps one SignInForm, starts at most one
// operation at a time on a worker (busy is set before it starts), and stores the form the
// operation returns. The page, its title and subtitle, and the message line follow from the form.
#pragma once

#include "TessarontKit/account/AccountText.h"
#include "TessarontKit/account/AuthService.h"
#include "TessarontKit/account/SignInForm.h"
#include "TessarontKit/app/ModelFrame.h"

#include <memory>
#include <optional>
#include <string>

namespace tessaront {

class SignInModel : public ModelFrame<SignInForm> {
public:
    enum class Page { signIn, reset, checkEmail };

    static constexpr std::string_view notSetUpMessage = "Sign-in is not set up in this build.";
    static constexpr std::string_view googleNotSetUp = AccountText::googleNotSetUp;
    static constexpr std::string_view appleNotSetUp = AccountText::appleNotSetUp;

    // auth outlives the model's operations (the application keeps it to the end).
    static std::shared_ptr<SignInModel> create(AuthService& auth, WorkContext context);

    const SignInForm& form() const { return state(); }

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
    // Ends the operation under way (a browser sign-in the person gave up on): its result is
    // dropped and the form takes input again.
    void cancel();

    // An empty form; an operation under way ends unheard.
    void reset() override;
    void endWork() override;

    // Immediate page changes.
    void switchMode();
    void openReset();
    void leaveReset();

private:
    SignInModel(AuthService& auth, WorkContext context);

    enum class Operation { submit, apple, google, reset };
    void start(Operation operation);
    // Shows message and returns true when the provider's sign-in is not set up in this build.
    bool refuseUnset(BrowserSignIn provider, std::string_view message);

    AuthService& m_auth;
    WorkScope m_operation; // the operation under way; renewed for each, called off by cancel()
};

}
