/*
 * Maps each account operation to one request through the API client. The settings calls decode the
 * answer into a record, the export hands the body on as it came, and errors from these calls reach
 * the caller unchanged. The password reset instead turns API and transport errors into SignInError
 * with words for the user.
 */
#include "TessarontKit/account/AccountRepository.h"

#include "TessarontKit/account/SignInError.h"
#include "contracts/RecordCoding.h"
#include "foundation/net/HTTPClient.h"
#include "foundation/text/TextUnits.h"

#include <tuple>

namespace tessaront {

AccountSettings AccountRepository::get(const CancellationToken& cancel) const {
    return decode<AccountSettings>(m_api.send("GET", "/v1/account", std::nullopt, cancel));
}

AccountSettings AccountRepository::update(const AccountSettings& settings, const CancellationToken& cancel) const {
    return decode<AccountSettings>(m_api.send("PUT", "/v1/account", encode(settings, KeyOrder::sorted), cancel));
}

std::string AccountRepository::exportData(const CancellationToken& cancel) const {
    return m_api.send("GET", "/v1/account/export", std::nullopt, cancel);
}

void AccountRepository::deleteAccount(const CancellationToken& cancel) const {
    // The answer's body is ignored; success means that send() did not throw.
    m_api.send("DELETE", "/v1/account", std::nullopt, cancel);
}

namespace {

struct PasswordResetRequest {
    std::string email;
    static constexpr auto fields() { return std::tuple{field("email", &PasswordResetRequest::email)}; }
};

}

void PasswordResetClient::send(const std::string& email, const CancellationToken& cancel) const {
    try {
        m_api.sendUnauthenticated("POST", "/v1/auth/password-reset", encode(PasswordResetRequest{TextUnits::trimmed(email)}),
                                  cancel);
    } catch (const ApiError& error) {
        // Statuses 429 and 400 get words of their own; any other ApiError, a 500 for example, ends
        // in the general message below.
        if (error.kind() == ApiError::Kind::http && error.status() == 429)
            throw SignInError("Too many attempts. Wait a few minutes and try again.");
        if (error.kind() == ApiError::Kind::http && error.status() == 400)
            throw SignInError("Enter an email address.");
        throw SignInError("Could not send the link. Try again.");
    } catch (const HTTPError& error) {
        // A cancelled call says nothing about the network, so it gets the general message and not
        // the advice to check the connection.
        if (error.kind() == HTTPError::Kind::cancelled)
            throw SignInError("Could not send the link. Try again.");
        throw SignInError("No connection. Check the network and try again.");
    }
}

}
