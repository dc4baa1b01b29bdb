// SecretStore: where secrets (runner credentials, connection keys) are kept, by service and
// account.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaront {

// A store of secret texts keyed by (service, account). Every call is synchronous and may block
// (the keyring is a D-Bus service): keep it off the GUI thread. Failures are thrown as the
// store's own error type (a tessaront::Error).
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // The stored value, none when there is no item.
    virtual std::optional<std::string> read(std::string_view service, std::string_view account) = 0;
    // Stores value, replacing any earlier one, so that one item holds it.
    virtual void write(std::string_view service, std::string_view account, std::string_view value) = 0;
    // Removes the item; true when one was removed, false when there was none.
    virtual bool remove(std::string_view service, std::string_view account) = 0;
    // Removes every item of service the store holds, found by the store itself; true when it
    // removed any.
    virtual bool removeAll(std::string_view service) = 0;
};

}
