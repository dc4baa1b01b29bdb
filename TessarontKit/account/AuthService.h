// AuthService and AccountAuth: how the sign-in screen and the settings sheets reach the account
// session. Every operation blocks (network, keyring) and runs on a worker thread; failures are a
// SignInError (its message is shown), a CancelledError (shown as nothing), or an error of the
// account service or of the API client, unchanged.
#pragma once

#include "TessarontKit/account/SignedInUser.h"
#include "TessarontKit/app/Cancellation.h"
#include "TessarontKit/service/ApiClient.h"

#include <optional>
#include <string>

namespace tessaront {

// The sign-ins that go through the browser.
enum class BrowserSignIn { google, apple };

class AuthService {
public:
    virtual ~AuthService() = default;

    virtual bool isConfigured() const = 0;
    // Whether this build can sign in with the provider at all (its client is configured and a
    // browser can be opened); when not, the button says so at once.
    virtual bool canSignInWith(BrowserSignIn) const { return isConfigured(); }
    // The signed-in user now; safe from any thread.
    virtual std::optional<SignedInUser> currentUser() const = 0;
    virtual void signIn(const std::string& email, const std::string& password, const CancellationToken& cancel) = 0;
    virtual void createAccount(const std::string& email, const std::string& password, const CancellationToken& cancel) = 0;
    virtual void sendPasswordReset(const std::string& email, const CancellationToken& cancel) = 0;
    virtual void signInWithGoogle(const CancellationToken& cancel) = 0;
    virtual void signInWithApple(const CancellationToken& cancel) = 0;
    // Never fails.
    virtual void signOut() = 0;
    // The ID token; none when nobody is signed in (or sign-in is not set up).
    virtual std::optional<std::string> idToken(TokenRefresh refresh, const CancellationToken& cancel) = 0;
};

class AccountAuth {
public:
    virtual ~AccountAuth() = default;

    virtual std::optional<SignedInUser> currentUser() const = 0;
    // Whether this build can add the provider through its browser flow at all; when not, the sheet
    // says so at once instead of waiting for a browser that can never answer.
    virtual bool canConnect(const std::string&) const { return true; }
    // Adds a sign-in method through its browser flow; a cancelled flow returns normally.
    virtual void connect(const std::string& provider, const CancellationToken& cancel) = 0;
    virtual void remove(const std::string& provider, const CancellationToken& cancel) = 0;
    virtual void setPassword(const std::string& password, const CancellationToken& cancel) = 0;
    virtual void changeEmail(const std::string& newEmail, const CancellationToken& cancel) = 0;
};

}
