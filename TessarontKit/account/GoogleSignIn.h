// GoogleSignIn: Google sign-in as the loopback flow of an installed application: the browser
// is sent to Google's authorization page with PKCE (S256) and a state value, comes back to a
// listener on 127.0.0.1, and the code is exchanged for Google's ID and access tokens.
#pragma once

#include "TessarontKit/account/AccountServiceClient.h"
#include "TessarontKit/frame/Cancellation.h"
#include "foundation/net/BrowserOpener.h"
#include "foundation/time/MonotonicClock.h"

#include <chrono>
#include <memory>
#include <string>

namespace tessaront {

class GoogleSignIn {
public:
    // How long the user has to finish in the browser.
    static constexpr std::chrono::seconds defaultWait{300};

    GoogleSignIn(AccountServiceConfig config, std::shared_ptr<Transport> transport, BrowserOpener& browser,
                 MonotonicClock& clock, std::chrono::seconds wait = defaultWait);

    // Runs the flow; the credential to sign in or link with. Throws CancelledError when the user
    // cancels, denies consent or does not finish in time; SignInError "Could not sign in with
    // Google. Try again." for every other failure (a wrong state, a refused code).
    ProviderCredential run(const CancellationToken& cancel);

    // The S256 challenge of a PKCE verifier.
    static std::string challengeOf(const std::string& verifier);

private:
    ProviderCredential exchange(const std::string& code, const std::string& verifier, const std::string& redirectURI,
                                const CancellationToken& cancel);

    AccountServiceConfig m_config;
    std::shared_ptr<Transport> m_transport;
    BrowserOpener& m_browser;
    MonotonicClock& m_clock;
    std::chrono::seconds m_wait;
};

}
