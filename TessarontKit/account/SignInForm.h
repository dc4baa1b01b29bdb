// SignInForm: the state of the sign-in screen, its checks and its operations. The operations
// block on the auth service, so the screen runs them on a worker and stores the form they return.
#pragma once

#include "TessarontKit/account/AuthService.h"

#include <functional>
#include <optional>
#include <string>

namespace tessaront {

struct SignInForm {
    // The fewest characters of a new account's password (the settings ask for more: see
    // AccountText::minimumPasswordLength).
    static constexpr int minimumPasswordLength = 6;

    std::string email;
    std::string password;
    bool creatingAccount = false;
    bool busy = false;
    // A browser sign-in waits for the person; it can be cancelled from the screen.
    bool waitingForBrowser = false;
    std::optional<std::string> error;
    bool resetting = false;
    bool resetSent = false;

    friend bool operator==(const SignInForm&, const SignInForm&) = default;

    std::string title() const;
    std::string switchPrompt() const;
    SignInForm switchingMode() const;
    SignInForm openingReset() const;
    SignInForm leavingReset() const;
    std::optional<std::string> emailProblem() const;
    std::optional<std::string> problem() const;

    // Checks, then signs in or creates the account; the next form (busy false).
    SignInForm submit(AuthService& auth, const CancellationToken& cancel = {}) const;
    // Runs a provider's sign-in (Google, Apple) without checks; the next form.
    SignInForm runProvider(const std::function<void()>& operation) const;
    // Checks the email, then asks for the reset link; the next form.
    SignInForm sendReset(AuthService& auth, const CancellationToken& cancel = {}) const;

private:
    SignInForm finished(const std::function<void()>& operation) const;
};

}
