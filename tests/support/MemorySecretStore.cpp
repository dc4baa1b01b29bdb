// The in-memory secret store.
#include "tests/support/MemorySecretStore.h"

namespace tessaront {

std::optional<std::string> MemorySecretStore::read(std::string_view service, std::string_view account) {
    Key key{std::string(service), std::string(account)};
    std::lock_guard lock(m_mutex);
    auto found = m_values.find(key);
    if (found == m_values.end())
        return std::nullopt;
    // The caller gets a copy made while the lock is still held, so a later write or removal cannot
    // change it.
    return found->second;
}

void MemorySecretStore::write(std::string_view service, std::string_view account, std::string_view value) {
    Key key{std::string(service), std::string(account)};
    // Copied before locking, so the lock covers only the map update.
    std::string copy(value);
    std::lock_guard lock(m_mutex);
    m_values.insert_or_assign(std::move(key), std::move(copy));
}

bool MemorySecretStore::remove(std::string_view service, std::string_view account) {
    Key key{std::string(service), std::string(account)};
    std::lock_guard lock(m_mutex);
    return m_values.erase(key) > 0;
}

bool MemorySecretStore::removeAll(std::string_view service) {
    std::lock_guard lock(m_mutex);
    // With (a, x), (a, y) and (b, x) stored, removing service a drops the first two and returns
    // true; a repeat returns false.
    return std::erase_if(m_values, [&](const auto& item) { return item.first.first == service; }) > 0;
}

}
