// AccountServiceClient: our client of the account service's public REST interface (Identity
// Toolkit v1 and Secure Token v1). Blocking calls without state of their own; the session above
// keeps the tokens.
#pragma once

#include "TessarontKit/account/AccountServiceConfig.h"
#include "TessarontKit/frame/Cancellation.h"
#include "TessarontKit/service/Transport.h"
#include "foundation/Error.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaront {

// The account service refused a call, or could not be reached (code networkError). The
// message never holds a token or password: only the service's error word.
class AccountServiceError : public Error {
public:
    AccountServiceError(std::optional<int> code, std::string serviceWord);
    // The account service's error code; none for a word the table does not know.
    std::optional<int> code() const noexcept { return m_code; }
    // The service's own error word ("INVALID_PASSWORD"), or "NETWORK" for no connection.
    const std::string& serviceWord() const noexcept { return m_word; }
    std::string_view typeName() const noexcept override { return "AccountServiceError"; }

private:
    std::optional<int> m_code;
    std::string m_word;
};

// The tokens of a signed-in account as the service hands them out.
struct AccountTokens {
    std::string uid;
    std::string idToken;
    std::string refreshToken;
    std::chrono::seconds expiresIn{0};
};

// The account as the service describes it.
struct AccountProfile {
    std::string uid;
    std::optional<std::string> email;
    std::vector<std::string> providerIds; // in the service's order, as given
    bool disabled = false;
};

// What an identity provider vouched for: its id ("google.com", "apple.com") and its tokens.
struct ProviderCredential {
    std::string providerId;
    std::string idToken;
    std::optional<std::string> accessToken;
    std::optional<std::string> rawNonce;
};

// The one request of the sign-in calls (the account service's and the Google token exchange):
// a POST whose body carries a secret (a password, a token, a code with the client secret), so no
// redirect is followed, with a JSON answer asked for, a 30 second limit and a 1 MiB cap on the
// answer. A cancel throws CancelledError; the transport's other failures pass as HTTPError.
HTTPResponse postWithSecret(Transport& transport, std::string url, std::string body, std::string_view contentType,
                            const CancellationToken& cancel);

class AccountServiceClient {
public:
    AccountServiceClient(AccountServiceConfig config, std::shared_ptr<Transport> transport);

    AccountTokens signInWithPassword(const std::string& email, const std::string& password,
                                     const CancellationToken& cancel = {}) const;
    AccountTokens signUp(const std::string& email, const std::string& password, const CancellationToken& cancel = {}) const;
    // Signs in with the credential, or links it to the account of linkTo (an ID token).
    AccountTokens signInWithIdp(const ProviderCredential& credential, const std::optional<std::string>& linkTo,
                                const CancellationToken& cancel = {}) const;
    AccountProfile lookup(const std::string& idToken, const CancellationToken& cancel = {}) const;
    // Removes a sign-in method; new tokens when the service issued some.
    std::optional<AccountTokens> deleteProvider(const std::string& idToken, const std::string& providerId,
                                                const CancellationToken& cancel = {}) const;
    // Sets the password (and, when given, the email: linking email and password to an account
    // that had none). The service issues new tokens: the old ones stop working.
    AccountTokens setPassword(const std::string& idToken, const std::string& password,
                              const std::optional<std::string>& email, const CancellationToken& cancel = {}) const;
    // Mails a link to newEmail; the email changes once it is opened.
    void sendChangeEmailLink(const std::string& idToken, const std::string& newEmail,
                             const CancellationToken& cancel = {}) const;
    // A fresh ID token for the refresh token.
    AccountTokens refresh(const std::string& refreshToken, const CancellationToken& cancel = {}) const;

    const AccountServiceConfig& config() const { return m_config; }

private:
    std::string call(const std::string& url, std::string body, std::string_view contentType,
                     const CancellationToken& cancel) const;
    std::string identity(std::string_view method) const;

    AccountServiceConfig m_config;
    std::shared_ptr<Transport> m_transport;
};

}
