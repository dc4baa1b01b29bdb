// MemorySecretStore: a SecretStore in memory for tests and the test harness.
#pragma once

#include "foundation/Error.h"
#include "foundation/secrets/SecretStore.h"

#include <map>
#include <mutex>
#include <utility>

namespace tessaront {

// A SecretStore in memory, under one lock.
class MemorySecretStore final : public SecretStore {
public:
    std::optional<std::string> read(std::string_view service, std::string_view account) override;
    void write(std::string_view service, std::string_view account, std::string_view value) override;
    bool remove(std::string_view service, std::string_view account) override;
    bool removeAll(std::string_view service) override;

private:
    using Key = std::pair<std::string, std::string>;
    std::mutex m_mutex;
    std::map<Key, std::string> m_values;
};

// A SecretStore that fails every call, like a locked keyring.
class LockedSecretStore final : public SecretStore {
public:
    struct Locked : Error {
        Locked() : Error("The keyring is locked.") {}
        std::string_view typeName() const noexcept override { return "Locked"; }
    };
    std::optional<std::string> read(std::string_view, std::string_view) override { throw Locked(); }
    void write(std::string_view, std::string_view, std::string_view) override { throw Locked(); }
    bool remove(std::string_view, std::string_view) override { throw Locked(); }
    bool removeAll(std::string_view) override { throw Locked(); }
};

}
