// MemorySecretStore: a SecretStore in memory for tests and the test harness.
#pragma once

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

private:
    using Key = std::pair<std::string, std::string>;
    std::mutex m_mutex;
    std::map<Key, std::string> m_values;
};

}
