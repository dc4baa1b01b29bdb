// PrivateSessionBus: a D-Bus session bus of the test's own (dbus-daemon on a socket in a folder of
// its own), so services a test starts on it never meet the user's session or another test's. Its
// configuration is its own too: it activates only the services the test names, never one that
// the machine has installed (a notification daemon's activation file would otherwise take
// org.freedesktop.Notifications on the first call). Stopped with the object.
#pragma once

#include "foundation/system/Environment.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/TemporaryFolder.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaront::test {

class PrivateSessionBus {
public:
    // A service the bus starts when a caller first asks for its name.
    struct Service {
        std::string name;
        std::filesystem::path program;
    };
    // The accessibility bus (at-spi-bus-launcher), which AT-SPI clients ask the session bus for.
    static Service accessibilityBus();

    // services: the only ones it activates. environment: what the daemon, and so the services it
    // starts, run with (a plain one when empty). folder: where its socket, configuration and
    // service files go; a temporary folder of its own when none. Throws std::runtime_error when
    // the daemon names no address.
    explicit PrivateSessionBus(std::vector<Service> services = {}, Environment environment = {},
                               std::optional<std::filesystem::path> folder = std::nullopt);
    ~PrivateSessionBus();

    // What the machine lacks for it; none when dbus-daemon is there.
    static std::optional<std::string> missing();

    const std::string& address() const { return m_address; }
    // A plain environment whose session bus is this one.
    Environment environment() const;
    const std::filesystem::path& folder() const { return m_folder; }
    // Waits until name is owned on the bus; false when limit passes first.
    bool waitForName(const std::string& name, std::chrono::seconds limit) const;
    // The daemon's own words, for a failure's report.
    std::string errorText() const { return m_daemon->errorText(); }

private:
    std::optional<TemporaryFolder> m_temporary;
    std::filesystem::path m_folder;
    std::unique_ptr<PeerProcess> m_daemon;
    std::string m_address;
};

}
