/*
 * Writes a bus configuration and one activation file per service into a folder, starts dbus-daemon
 * on them and takes the first line it prints as the bus address. environment() passes that address
 * on to clients, and waitForName() uses it for its own gdbus child. The daemon's socket lies in
 * the same folder, which therefore has to outlast it: m_temporary is declared before m_daemon and
 * so is destroyed after it.
 */
#include "tests/support/PrivateSessionBus.h"

#include <unistd.h>

#include <fstream>
#include <stdexcept>

namespace tessaront::test {

namespace {

// The text as XML character data.
std::string xmlEscaped(const std::string& text) {
    // Paths go into the configuration as element text, where a bare ampersand or angle bracket in
    // a folder name would make the file malformed. Quotes can stay, as no path is put into an
    // attribute.
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

// A session bus like the system's own, listening on socket, whose only service folder is
// services: no standard folders, no included configuration of the machine.
std::string configuration(const std::filesystem::path& socket, const std::filesystem::path& services) {
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>session</type>\n"
           "  <keep_umask/>\n"
           "  <listen>unix:path=" + xmlEscaped(socket.string()) + "</listen>\n"
           "  <auth>EXTERNAL</auth>\n"
           "  <servicedir>" + xmlEscaped(services.string()) + "</servicedir>\n"
           "  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
           "    <allow own=\"*\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
}

}

PrivateSessionBus::Service PrivateSessionBus::accessibilityBus() {
    return {"org.a11y.Bus", "/usr/libexec/at-spi-bus-launcher"};
}

PrivateSessionBus::PrivateSessionBus(std::vector<Service> services, Environment environment,
                                     std::optional<std::filesystem::path> folder) {
    // Only a folder made here is tied to this object through m_temporary; one the caller names is
    // created if needed and left in place.
    if (folder) {
        m_folder = *folder;
        std::filesystem::create_directories(m_folder);
    } else {
        m_temporary.emplace();
        m_folder = m_temporary->path();
    }
    auto serviceFolder = m_folder / "bus-services";
    std::filesystem::create_directories(serviceFolder);
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete before the daemon starts and reads them.
    for (const auto& service : services)
        std::ofstream(serviceFolder / (service.name + ".service"), std::ios::binary)
            << "[D-BUS Service]\nName=" << service.name << "\nExec=" << service.program.string() << "\n";
    auto config = m_folder / "bus.conf";
    // The socket path is the folder plus "/bus", and Linux limits such a path to about a hundred
    // bytes, so the folder's own path must be short.
    std::ofstream(config, std::ios::binary) << configuration(m_folder / "bus", serviceFolder);

    // HOME points into the bus folder, which keeps the daemon and the services it activates out of
    // the user's home.
    if (environment.empty())
        environment = {{"PATH", "/usr/bin:/bin"}, {"HOME", m_folder.string()}};
    ChildSpec spec;
    spec.executable = "/usr/bin/dbus-daemon";
    // With --nofork the daemon stays the process that PeerProcess started, so stopping the peer
    // stops the bus. The 1 is the descriptor for the address: standard output, which nextLine()
    // reads below.
    spec.arguments = {"--config-file=" + config.string(), "--nofork", "--print-address=1"};
    // A test that crashes takes its bus with it.
    if (::access("/usr/bin/setpriv", X_OK) == 0) {
        // The old executable has to be copied into the arguments before it is replaced on the next
        // line. setpriv sets the death signal and then becomes the daemon by exec, so the process
        // id stays the same.
        spec.arguments.insert(spec.arguments.begin(), {"--pdeathsig", "KILL", "--", spec.executable.string()});
        spec.executable = "/usr/bin/setpriv";
    }
    spec.workingDirectory = m_folder;
    spec.environment = std::move(environment);
    m_daemon = std::make_unique<PeerProcess>(spec, std::chrono::seconds(5));
    // No line comes when the daemon rejects its configuration and exits; the exception then
    // carries its standard error.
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
    return {{"PATH", "/usr/bin:/bin"}, {"HOME", m_folder.string()}, {"DBUS_SESSION_BUS_ADDRESS", m_address}};
}

bool PrivateSessionBus::waitForName(const std::string& name, std::chrono::seconds limit) const {
    ChildSpec spec;
    spec.executable = "/usr/bin/gdbus";
    spec.arguments = {"wait", "--session", "--timeout", std::to_string(limit.count()), name};
    spec.workingDirectory = m_folder;
    spec.environment = environment();
    PeerProcess wait(spec, std::chrono::seconds(2));
    // gdbus applies limit itself; the ten seconds more only bound a gdbus that does not return. A
    // limit of 5 gives it 5 seconds and this wait 15.
    auto status = wait.child().waitUntil(MonotonicClock::steady().now() + limit + std::chrono::seconds(10));
    return status && status->exitCode == 0;
}

}
