/*
 * Holds the sign-in screen's rules as functions from one form to the next: each method is const
 * and changes at most a copy, which it returns. submit and runProvider share finished, which runs
 * the blocking call and turns its exceptions into the form's error. sendReset handles its own,
 * because its success means something else.
 */
#include "TessarontKit/account/SignInForm.h"

#include "TessarontKit/account/SignInError.h"
#include "TessarontKit/account/TextChecks.h"
#include "foundation/text/Graphemes.h"
#include "foundation/text/TextUnits.h"

namespace tessaront {

std::string SignInForm::title() const { return creatingAccount ? "Create account" : "Sign in"; }

std::string SignInForm::switchPrompt() const {
    return creatingAccount ? "Have an account? Sign in" : "No account yet? Create one";
}

// Email and password stay, so switching between signing in and creating an account loses no
// typing.
SignInForm SignInForm::switchingMode() const {
    auto next = *this;
    next.creatingAccount = !creatingAccount;
    next.error.reset();
    return next;
}

// The email is kept for the reset page, but the password is dropped.
SignInForm SignInForm::openingReset() const {
    auto next = *this;
    next.password.clear();
    next.creatingAccount = false;
    next.error.reset();
    next.resetting = true;
    next.resetSent = false;
    return next;
}

SignInForm SignInForm::leavingReset() const {
    auto next = *this;
    next.creatingAccount = false;
    next.error.reset();
    next.resetting = false;
    next.resetSent = false;
    return next;
}

std::optional<std::string> SignInForm::emailProblem() const {
    if (TextChecks::looksLikeEmail(TextUnits::trimmed(email)))
        return std::nullopt;
    return "Enter an email address.";
}

// Reports the first problem only, email before password. The length rule applies only to a new
// account: five characters are refused when creating one but are still tried when signing in.
std::optional<std::string> SignInForm::problem() const {
    if (auto problem = emailProblem())
        return problem;
    if (password.empty())
        return "Enter a password.";
    if (creatingAccount && Graphemes::count(password) < std::size_t(minimumPasswordLength))
        return "Use at least " + std::to_string(minimumPasswordLength) + " characters for the password.";
    return std::nullopt;
}

SignInForm SignInForm::finished(const std::function<void()>& operation) const {
    auto next = *this;
    // Only busy is lowered here; waitingForBrowser is carried over, so the caller has to clear it
    // before the operation runs.
    next.busy = false;
    try {
        operation();
        // Reached only when operation returned normally. After a failure or a cancellation the
        // password stays for another try.
        next.password.clear();
        next.error.reset();
    } catch (const CancelledError&) {
        next.error.reset();
    } catch (const SignInError& error) {
        // This handler must precede the general one, which would replace the error's own sentence
        // with the fixed one.
        next.error = error.message();
    } catch (const std::exception&) {
        next.error = "Could not sign in. Try again.";
    }
    return next;
}

SignInForm SignInForm::submit(AuthService& auth, const CancellationToken& cancel) const {
    // A form with a problem returns without calling the auth service.
    if (auto problem = this->problem()) {
        auto next = *this;
        next.error = problem;
        next.busy = false;
        return next;
    }
    return finished([&] {
        if (creatingAccount)
            auth.createAccount(email, password, cancel);
        else
            auth.signIn(email, password, cancel);
    });
}

SignInForm SignInForm::runProvider(const std::function<void()>& operation) const { return finished(operation); }

SignInForm SignInForm::sendReset(AuthService& auth, const CancellationToken& cancel) const {
    auto next = *this;
    next.busy = false;
    if (auto problem = emailProblem()) {
        next.error = problem;
        return next;
    }
    try {
        auth.sendPasswordReset(email, cancel);
        // Set only after the call returned; resetting stays true beside it, and SignInModel::page
        // relies on checking resetSent first.
        next.resetSent = true;
        next.error.reset();
    } catch (const SignInError& error) {
        next.error = error.message();
    } catch (const std::exception&) {
        next.error = "Could not send the link. Try again.";
    }
    return next;
}

}
