/*
 * Builds the address that opens Apple's sign-in page and checks the callback address that answers
 * it. One object has to serve both halves: the state it sends must come back unchanged, and the
 * nonce it sends hashed stays raw in the object for the later exchange of the ID token.
 */
#include "TessarontKit/account/AppleWebSignIn.h"

#include "TessarontKit/account/RandomToken.h"
#include "TessarontKit/account/SignInError.h"
#include "TessarontKit/service/ApiClient.h"
#include "TessarontKit/service/URLText.h"
#include "foundation/crypto/SHA256.h"

namespace tessaront {

namespace {

[[noreturn]] void fail() { throw SignInError("Could not sign in with Apple. Try again."); }

}

AppleWebSignIn::AppleWebSignIn() : nonce(randomToken()), state(randomToken()) {}

std::string AppleWebSignIn::randomToken() { return tessaront::randomToken(); }

std::string AppleWebSignIn::redirectURI() { return std::string(defaultAPIBaseURL) + "/v1/auth/apple/callback"; }

std::string AppleWebSignIn::authorizeURL() const {
    return std::string(authorizeEndpoint) + "?" +
           URLText::encodeQuery({{"client_id", std::string(clientId)},
                                 {"redirect_uri", redirectURI()},
                                 {"response_type", "code id_token"},
                                 {"response_mode", "form_post"},
                                 {"scope", "name email"},
                                 {"state", state},
                                 {"nonce", sha256Hex(nonce)}});
}

std::string AppleWebSignIn::idToken(std::string_view callbackAddress) const {
    auto parts = URLText::parse(callbackAddress);
    if (!parts || parts->scheme != callbackScheme)
        fail();
    auto items = URLText::queryItems(parts->query.value_or(""));
    auto returnedState = URLText::queryItemValue("state", items);
    // Checked before the error and token items, so an answer to a different attempt is refused
    // whatever else it carries.
    if (!returnedState || *returnedState != state)
        fail();
    // A missing error item compares unequal. Other error values go on to the token check, which
    // fails when there is no id_token.
    if (URLText::queryItemValue("error", items) == "user_cancelled_authorize")
        throw CancelledError();
    auto token = URLText::queryItemValue("id_token", items);
    if (!token || token->empty())
        fail();
    return *token;
}

}
