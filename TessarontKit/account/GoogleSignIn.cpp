/*
 * Signs a person in with Google through their browser and returns the tokens as a
 * ProviderCredential. run draws a state and a verifier, starts the listener, opens the
 * authorization page and blocks until the listener reports an outcome. exchange then posts the
 * returned code to the token endpoint. The state ties the browser's return to this run, while the
 * verifier ties the code to it: only its hash goes through the browser, and the verifier itself
 * goes out in the exchange.
 */
#include "TessarontKit/account/GoogleSignIn.h"

#include "TessarontKit/account/AccountText.h"
#include "TessarontKit/account/SignInError.h"
#include "TessarontKit/service/URLText.h"
#include "contracts/RecordCoding.h"
#include "foundation/crypto/RandomToken.h"
#include "foundation/crypto/SHA256.h"
#include "foundation/net/LoopbackListener.h"

namespace tessaront {

namespace {

// Being [[noreturn]] lets the bare fail() calls end a switch case or a catch block without a break
// or return after them.
[[noreturn]] void fail() { throw SignInError("Could not sign in with Google. Try again."); }

// Both members are optional while decoding; exchange then insists on a non-empty id_token and
// passes access_token on whether or not it came.
struct TokenAnswer {
    std::optional<std::string> id_token;
    std::optional<std::string> access_token;
    static constexpr auto fields() {
        return std::tuple{field("id_token", &TokenAnswer::id_token), field("access_token", &TokenAnswer::access_token)};
    }
};

// Guards what is handed to the browser. With an empty authorize endpoint the address would start
// at "?client_id=", which has no scheme or host and is refused.
bool isWebAddress(const std::string& url) {
    auto parts = URLText::parse(url);
    return parts && (parts->scheme == "http" || parts->scheme == "https") && !parts->host.empty();
}

}

GoogleSignIn::GoogleSignIn(AccountServiceConfig config, std::shared_ptr<Transport> transport, BrowserOpener& browser,
                           MonotonicClock& clock, std::chrono::seconds wait)
    : m_config(std::move(config)), m_transport(std::move(transport)), m_browser(browser), m_clock(clock), m_wait(wait) {}

// Hashes the verifier's text characters, not the random bytes behind them, because the token
// endpoint hashes the text it receives. The 32-byte digest becomes 43 characters.
std::string GoogleSignIn::challengeOf(const std::string& verifier) {
    auto digest = sha256(verifier);
    return base64URL(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

ProviderCredential GoogleSignIn::run(const CancellationToken& cancel) {
    if (m_config.googleClientId.empty())
        fail();
    auto state = randomToken();
    auto verifier = randomToken();
    // The listener must exist before the address is built, since it supplies the redirect URI, and
    // before the browser opens, so that the answer finds it. It gets the same state that the
    // address carries.
    LoopbackListener listener(state);
    auto redirectURI = listener.redirectURI();
    auto url = m_config.googleAuthorizeEndpoint + "?" +
               URLText::encodeQuery({{"client_id", m_config.googleClientId},
                                     {"redirect_uri", redirectURI},
                                     {"response_type", "code"},
                                     {"scope", "openid email profile"},
                                     {"code_challenge", challengeOf(verifier)},
                                     {"code_challenge_method", "S256"},
                                     {"state", state}});
    if (!isWebAddress(url))
        fail();
    // Last check before anything becomes visible: a run cancelled by now opens no page.
    cancel.throwIfCancelled();
    try {
        m_browser.open(url);
    } catch (const CancelledError&) {
        // Stands before the general handler so that a cancellation stays one instead of turning
        // into the "could not open" sentence.
        throw;
    } catch (const std::exception&) {
        throw SignInError("Could not open Google sign-in.");
    }
    // The deadline is computed here, so the time the browser took to open does not count against
    // m_wait.
    auto result = listener.waitForCode(m_clock, deadlineAfter(m_clock, m_wait), cancel.stopToken());
    switch (result.outcome) {
    case LoopbackListener::Outcome::signedIn:
        break;
    case LoopbackListener::Outcome::cancelled:
    case LoopbackListener::Outcome::denied:
        throw CancelledError(); // the user cancelled or denied consent
    case LoopbackListener::Outcome::timedOut:
        fail(); // the browser never came back: say so, the person may not know why nothing happens
    case LoopbackListener::Outcome::unfinished:
        fail(); // a wrong state or no code
    }
    return exchange(result.code, verifier, redirectURI, cancel);
}

ProviderCredential GoogleSignIn::exchange(const std::string& code, const std::string& verifier,
                                          const std::string& redirectURI, const CancellationToken& cancel) {
    // OAuth requires redirect_uri to equal the one in the authorization request, which is why run
    // passes its string along instead of asking for a new one.
    auto body = URLText::encodeQuery({{"code", code},
                                      {"client_id", m_config.googleClientId},
                                      {"client_secret", m_config.googleClientSecret},
                                      {"redirect_uri", redirectURI},
                                      {"grant_type", "authorization_code"},
                                      {"code_verifier", verifier}});
    HTTPResponse answer;
    try {
        // Only HTTPError becomes the general sentence; an exception of another type leaves
        // exchange unchanged.
        answer = postWithSecret(*m_transport, m_config.googleTokenEndpoint, std::move(body),
                                "application/x-www-form-urlencoded", cancel);
    } catch (const HTTPError&) {
        fail();
    }
    if (answer.status != 200)
        fail();
    TokenAnswer tokens;
    try {
        tokens = decode<TokenAnswer>(answer.body);
    } catch (const RecordError&) {
        fail();
    }
    if (!tokens.id_token || tokens.id_token->empty())
        fail();
    return ProviderCredential{std::string(AccountText::googleProvider), *tokens.id_token, tokens.access_token, std::nullopt};
}

}
