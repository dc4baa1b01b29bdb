// The in-memory secret store.
#include "TessarontRunner/runner/SecretStore.h"

namespace tessaront {

namespace {

std::string keyOf(std::string_view service, std::string_view account) {
    std::string key;
    key.reserve(service.size() + 1 + account.size());
    key.append(service).append("/").append(account);
    return key;
}

}

// The result is a copy made while the lock is still held, so a later write or remove cannot change
// what the caller got.
std::optional<std::string> MemorySecretStore::read(std::string_view service, std::string_view account) {
    auto key = keyOf(service, account);
    std::lock_guard lock(m_mutex);
    auto found = m_values.find(key);
    if (found == m_values.end())
        return std::nullopt;
    return found->second;
}

void MemorySecretStore::write(std::string_view service, std::string_view account, std::string_view value) {
    auto key = keyOf(service, account);
    // Key and copy are both built before the lock, which then covers only the map's own change. An
    // entry already under the key is replaced.
    std::string copy(value);
    std::lock_guard lock(m_mutex);
    m_values.insert_or_assign(std::move(key), std::move(copy));
}

bool MemorySecretStore::remove(std::string_view service, std::string_view account) {
    auto key = keyOf(service, account);
    std::lock_guard lock(m_mutex);
    // False means that nothing was stored under the key.
    return m_values.erase(key) > 0;
}

}
