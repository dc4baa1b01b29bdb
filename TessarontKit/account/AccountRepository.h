// AccountRepository: the account calls of the cloud service (settings read and written, the
// data export, the account's deletion) over the application's ApiClient, and the one call of a
// signed-out user, the password reset.
#pragma once

#include "TessarontKit/service/ApiClient.h"
#include "contracts/AccountRecords.h"

#include <string>

namespace tessaront {

class AccountRepository {
public:
    explicit AccountRepository(ApiClient api) : m_api(std::move(api)) {}

    // GET /v1/account.
    AccountSettings get(const CancellationToken& cancel = {}) const;
    // PUT /v1/account with the settings (sorted keys); the settings as the service stored them.
    AccountSettings update(const AccountSettings& settings, const CancellationToken& cancel = {}) const;
    // GET /v1/account/export: the answer's bytes, unread.
    std::string exportData(const CancellationToken& cancel = {}) const;
    // DELETE /v1/account.
    void deleteAccount(const CancellationToken& cancel = {}) const;

private:
    ApiClient m_api;
};

// Asks the cloud service to mail a password-reset link (no token: the user is signed out).
class PasswordResetClient {
public:
    explicit PasswordResetClient(ApiClient api) : m_api(std::move(api)) {}
    // Throws SignInError with the words to show.
    void send(const std::string& email, const CancellationToken& cancel = {}) const;

private:
    ApiClient m_api;
};

}
