// CredentialStore: the runner's credentials (API URL, runner id, token) in the secret store.
#pragma once

#include "contracts/RecordCoding.h"

#include <optional>
#include <string>

namespace tessaront {

class SecretStore;

// What pairing gives the runner; kept as one secret item of JSON text with exactly these keys,
// read and written by the record coder.
struct Credentials {
    std::string apiUrl;   // the API base URL paired against, as absolute text
    std::string runnerId; // the runner's id from the pairing answer
    std::string token;    // the runner token, the bearer of the runner's calls

    static constexpr auto fields() {
        return std::tuple{
            field("apiUrl", &Credentials::apiUrl),
            field("runnerId", &Credentials::runnerId),
            field("token", &Credentials::token),
        };
    }
};

// Keeps the Credentials under service "org.valdimor.tessaront.runner", account "runner".
// Failures of the store (KeychainSecretStore::KeychainError) pass through every call.
class CredentialStore {
public:
    static constexpr const char* service = "org.valdimor.tessaront.runner";
    static constexpr const char* account = "runner";

    // Borrows secrets, which must outlive this store.
    explicit CredentialStore(SecretStore& secrets) : m_secrets(&secrets) {}

    // The stored credentials; none when there is no item or its text is not Credentials (such an
    // item is left in place).
    std::optional<Credentials> load() const;
    // Stores credentials, replacing earlier ones.
    void save(const Credentials& credentials) const;
    // Removes the stored credentials, if any.
    void clear() const;

private:
    SecretStore* m_secrets;
};

}
