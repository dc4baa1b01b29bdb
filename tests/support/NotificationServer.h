// NotificationServer: a real freedesktop notification server for tests: python3-dbusmock's
// notification daemon template on a session bus the test names. It records every Notify call;
// the test reads them back, emits signals as the server (which owns the name), and emits the same
// signals from another connection, a sender that owns nothing.
#pragma once

#include "foundation/system/Environment.h"
#include "tests/support/PeerProcess.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaront::test {

struct NotifyCall {
    std::string app;
    std::uint32_t replaces = 0;
    std::string icon;
    std::string summary;
    std::string body;
    std::vector<std::string> actions; // key, label, key, label…
    std::map<std::string, std::string> hints;
    std::int32_t timeout = 0;
};

class NotificationServer {
public:
    // Starts the server on the bus of environment (DBUS_SESSION_BUS_ADDRESS) with capabilities
    // (space-separated, "actions body" and the like) and waits until it owns the name; throws
    // std::runtime_error when it never does.
    NotificationServer(Environment environment, const std::string& capabilities, const std::filesystem::path& folder);
    ~NotificationServer();

    // What the machine lacks for it (the system's python3 with python3-dbusmock).
    static std::optional<std::string> missing();

    // Every Notify call so far, in order.
    std::vector<NotifyCall> calls();
    // The server's ids of every CloseNotification call so far, in order.
    std::vector<std::uint32_t> closes();
    // A notification of the test's own: the id the server gave it.
    std::uint32_t notifyOwn();
    // The server emits signal (signature of 'u' and 's' letters, one argument each).
    void emitAsServer(const std::string& signal, const std::string& signature, const std::vector<std::string>& arguments);
    // Another connection emits the same signal from the same path and interface.
    void emitForeign(const std::string& signal, const std::string& signature, const std::vector<std::string>& arguments);
    // Ends the server; the name is free once this returns.
    void stop();
    std::string report() const;

private:
    std::string helper(std::vector<std::string> arguments);

    Environment m_environment;
    std::filesystem::path m_folder;
    std::unique_ptr<PeerProcess> m_server;
};

}
