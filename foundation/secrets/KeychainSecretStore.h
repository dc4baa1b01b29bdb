// KeychainSecretStore: the SecretStore over the desktop keyring (the Secret Service, through
// libsecret).
#pragma once

#include "foundation/Error.h"
#include "foundation/secrets/SecretStore.h"

#include <cstdint>
#include <string>

namespace tessaront {

// Keeps each secret as one Secret Service item with the string attributes "service" and
// "account", in the default collection. There is no fallback: without a reachable, unlocked
// Secret Service every call fails with KeychainError, and nothing is written to a plain file.
class KeychainSecretStore final : public SecretStore {
public:
    // A failure of the keyring; status is the GError code (or a negative code of our own when
    // no GError was given). The message never holds the secret.
    class KeychainError : public Error {
    public:
        explicit KeychainError(std::int32_t status);
        KeychainError(std::int32_t status, std::string detail);

        std::int32_t status() const noexcept { return m_status; }
        // The keyring's own words (e.g. "Cannot autolaunch D-Bus without X11"), for the log.
        const std::string& detail() const noexcept { return m_detail; }
        std::string_view typeName() const noexcept override { return "KeychainError"; }

    private:
        std::int32_t m_status;
        std::string m_detail;
    };

    std::optional<std::string> read(std::string_view service, std::string_view account) override;
    void write(std::string_view service, std::string_view account, std::string_view value) override;
    bool remove(std::string_view service, std::string_view account) override;
    bool removeAll(std::string_view service) override;
};

}
