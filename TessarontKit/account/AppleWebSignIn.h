// AppleWebSignIn: one attempt at Sign in with Apple on the web: its nonce and state, the
// authorization address, and reading Apple's ID token from the callback address that the
// browser hands back through the application's URL scheme.
#pragma once

#include "TessarontKit/frame/Cancellation.h"

#include <string>
#include <string_view>

namespace tessaront {

struct AppleWebSignIn {
    // The scheme through which the browser returns to the application.
    static constexpr std::string_view callbackScheme = "org.valdimor.tessaront";
    static constexpr std::string_view clientId = "org.valdimor.tessaront.services";
    static constexpr std::string_view authorizeEndpoint = "https://appleid.apple.com/auth/authorize";

    // The raw nonce; only its hash leaves the application in the authorization address.
    std::string nonce;
    std::string state;

    // A fresh attempt: a new nonce and a new state.
    AppleWebSignIn();
    AppleWebSignIn(std::string nonce, std::string state) : nonce(std::move(nonce)), state(std::move(state)) {}

    // 43 characters of URL-safe Base64 from 32 secure random bytes.
    static std::string randomToken();
    // The fixed address on the cloud service's default host where Apple posts its answer.
    static std::string redirectURI();

    std::string authorizeURL() const;
    // Apple's ID token from the callback address. Throws CancelledError when the user closed
    // Apple's page, SignInError "Could not sign in with Apple. Try again." for a wrong scheme, a
    // missing or different state, or no ID token.
    std::string idToken(std::string_view callbackAddress) const;
};

// Shows Apple's page and waits for the callback address that comes back through the
// application's URL scheme (the desktop side builds it). Throws CancelledError when the user
// gives up, SignInError otherwise.
class AppleBrowser {
public:
    virtual ~AppleBrowser() = default;
    virtual std::string open(const std::string& authorizeURL, const CancellationToken& cancel) = 0;
};

}
