#include "tests/support/PrivateSessionBus.h"

#include <unistd.h>

#include <stdexcept>

namespace tessaront::test {

PrivateSessionBus::PrivateSessionBus() {
    ChildSpec spec;
    spec.executable = "/usr/bin/dbus-daemon";
    spec.arguments = {"--session", "--nofork", "--print-address=1",
                      "--address=unix:path=" + (m_folder.path() / "bus").string()};
    spec.workingDirectory = m_folder.path();
    spec.environment = {{"PATH", "/usr/bin:/bin"}, {"HOME", m_folder.path().string()}};
    m_daemon = std::make_unique<PeerProcess>(spec, std::chrono::seconds(5));
    auto address = m_daemon->nextLine(std::chrono::seconds(30));
    if (!address || address->empty())
        throw std::runtime_error("dbus-daemon named no address: " + m_daemon->errorText());
    m_address = *address;
}

PrivateSessionBus::~PrivateSessionBus() = default;

std::optional<std::string> PrivateSessionBus::missing() {
    for (const char* tool : {"/usr/bin/dbus-daemon", "/usr/bin/gdbus"})
        if (::access(tool, X_OK) != 0)
            return std::string(tool) + " is missing";
    return std::nullopt;
}

Environment PrivateSessionBus::environment() const {
    return {{"PATH", "/usr/bin:/bin"}, {"HOME", m_folder.path().string()}, {"DBUS_SESSION_BUS_ADDRESS", m_address}};
}

bool PrivateSessionBus::waitForName(const std::string& name, std::chrono::seconds limit) const {
    ChildSpec spec;
    spec.executable = "/usr/bin/gdbus";
    spec.arguments = {"wait", "--session", "--timeout", std::to_string(limit.count()), name};
    spec.workingDirectory = m_folder.path();
    spec.environment = environment();
    PeerProcess wait(spec, std::chrono::seconds(2));
    auto status = wait.child().waitUntil(MonotonicClock::steady().now() + limit + std::chrono::seconds(10));
    return status && status->exitCode == 0;
}

}
