// PrivateSessionBus: a D-Bus session bus of the test's own (dbus-daemon on a socket in a
// temporary folder), so services a test starts on it never meet the user's session or another
// test's. Stopped with the object.
#pragma once

#include "foundation/system/Environment.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/TemporaryFolder.h"

#include <memory>
#include <optional>
#include <string>

namespace tessaront::test {

class PrivateSessionBus {
public:
    // Throws std::runtime_error when the daemon names no address.
    PrivateSessionBus();
    ~PrivateSessionBus();

    // What the machine lacks for it; none when dbus-daemon is there.
    static std::optional<std::string> missing();

    const std::string& address() const { return m_address; }
    // A plain environment whose session bus is this one.
    Environment environment() const;
    const std::filesystem::path& folder() const { return m_folder.path(); }
    // Waits until name is owned on the bus; false when limit passes first.
    bool waitForName(const std::string& name, std::chrono::seconds limit) const;

private:
    TemporaryFolder m_folder;
    std::unique_ptr<PeerProcess> m_daemon;
    std::string m_address;
};

}
