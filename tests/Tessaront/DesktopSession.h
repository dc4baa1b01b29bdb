// A desktop session of the test's own for the real application: an X server (Xvfb), a private
// D-Bus session bus that D-Bus-activates the accessibility bus, a throw-away unlocked keyring on
// it, and the AT-SPI agent (tests/support/atspi/driver.py) that drives the application the way
// assistive technology does. Nothing of it touches the user's own session or keyring.
#pragma once

#include "TessarontRunner/process/ChildProcess.h"
#include "foundation/system/Environment.h"
#include "tests/support/PeerProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace tessaront::test {

// What a session needs of the machine, when something is missing: the X server, the bus, the
// keyring, the accessibility bus and the AT-SPI bindings of the system's python3.
inline std::optional<std::string> missingSessionTool()
{
    for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/dbus-daemon", "/usr/bin/gnome-keyring-daemon", "/usr/bin/gdbus",
                             "/usr/bin/python3", "/usr/libexec/at-spi-bus-launcher", "/bin/bash",
                             "/usr/bin/setpriv"})
        if (::access(tool, X_OK) != 0)
            return std::string(tool) + " is missing";
    ChildSpec spec;
    spec.executable = "/usr/bin/python3";
    spec.arguments = {"-c", "import gi; gi.require_version('Atspi', '2.0'); from gi.repository import Atspi"};
    spec.workingDirectory = "/";
    spec.environment = {{"PATH", "/usr/bin:/bin"}};
    auto check = ChildProcess::spawn(spec);
    if (check->wait().exitCode != 0)
        return "the system's python3 lacks the AT-SPI bindings (gir1.2-atspi-2.0, python3-gi)";
    return std::nullopt;
}

// Copies the built application into root/app: bin/tessaront with share/tessaront/ beside it (the
// roles, and resources naming the loopback fake cloud and the account service emulator, so the
// copy signs in there and reaches no other service) and libexec/tessaront/ (the runner's helper).
// The copy's executable.
inline std::filesystem::path installPrivateCopy(const std::filesystem::path& root, const std::string& cloudURL,
                                                const std::string& projectId, const std::string& emulatorHost) {
    auto bin = root / "app/bin";
    auto share = root / "app/share/tessaront";
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(share);
    // The resources are found beside the running file itself (a link would lead back).
    std::filesystem::copy_file(std::filesystem::path(TESSARONT_BINARY_DIR) / "bin" / "tessaront", bin / "tessaront");
    std::filesystem::copy(std::filesystem::path(TESSARONT_BINARY_DIR) / "libexec", root / "app/libexec",
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy(std::filesystem::path(TESSARONT_SHARE_DIR) / "roles", share / "roles",
                          std::filesystem::copy_options::recursive);
    std::ofstream(share / "Info.json", std::ios::binary) << nlohmann::json{{"TessarontAPIURL", cloudURL}}.dump();
    std::ofstream(share / "account-service.json", std::ios::binary)
        << nlohmann::json{{"apiKey", "fake-api-key"}, {"projectId", projectId}, {"emulatorHost", emulatorHost}}.dump();
    return bin / "tessaront";
}

// A program the session runs, its output collected (PeerProcess). Stopped (SIGTERM to its group,
// then SIGKILL) and reaped when it dies, and killed when this process dies first. The program
// replaces setpriv, so pid() is its own.
class SessionProgram : public PeerProcess {
public:
    SessionProgram(const std::filesystem::path& executable, std::vector<std::string> arguments, Environment environment,
                   const std::filesystem::path& folder)
        : PeerProcess(spec(executable, std::move(arguments), std::move(environment), folder), std::chrono::seconds(5))
    {
    }

    pid_t pid() { return child().pid(); }
    void write(std::string_view bytes) { (void)child().writeInput(bytes); }
    void closeInput() { child().closeInput(); }

private:
    static ChildSpec spec(const std::filesystem::path& executable, std::vector<std::string> arguments,
                          Environment environment, const std::filesystem::path& folder)
    {
        ChildSpec spec;
        // A test that crashes takes its programs with it: each dies with this process.
        spec.executable = "/usr/bin/setpriv";
        spec.arguments = {"--pdeathsig", "KILL", "--", executable.string()};
        spec.arguments.insert(spec.arguments.end(), arguments.begin(), arguments.end());
        spec.workingDirectory = folder;
        spec.environment = std::move(environment);
        return spec;
    }
};

// The X server, the session bus with its keyring, and what a program of the session needs in
// its environment to reach them. folder holds the bus socket and the runtime folder (0700).
class DesktopSession {
public:
    explicit DesktopSession(const std::filesystem::path& folder) : m_runtime(folder / "runtime")
    {
        std::filesystem::create_directories(m_runtime);
        std::filesystem::permissions(m_runtime, std::filesystem::perms::owner_all);
        std::filesystem::create_directories(folder / "session-home");
        Environment base;
        base["PATH"] = "/usr/bin:/bin";
        base["HOME"] = (folder / "session-home").string();
        base["XDG_RUNTIME_DIR"] = m_runtime.string();
        base["XDG_DATA_HOME"] = (folder / "session-home/data").string();
        base["XDG_CONFIG_HOME"] = (folder / "session-home/config").string();
        base["XDG_CACHE_HOME"] = (folder / "session-home/cache").string();
        if (const char* language = std::getenv("LANG"))
            base["LANG"] = language;

        // The X server picks a free display and names it on the descriptor given.
        m_xserver = std::make_unique<SessionProgram>(
            "/usr/bin/Xvfb", std::vector<std::string>{"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"},
            base, folder);
        auto number = m_xserver->nextLine(std::chrono::seconds(30));
        if (!number || number->empty())
            throw std::runtime_error("Xvfb named no display: " + m_xserver->errorText());
        m_display = ":" + *number;
        base["DISPLAY"] = m_display;

        // The bus activates the accessibility bus (at-spi-bus-launcher) when first asked for it;
        // its socket lies in the runtime folder, so sessions running at once never meet.
        m_bus = std::make_unique<SessionProgram>(
            "/usr/bin/dbus-daemon",
            std::vector<std::string>{"--session", "--nofork", "--print-address=1",
                                     "--address=unix:path=" + (m_runtime / "bus").string()},
            base, folder);
        auto address = m_bus->nextLine(std::chrono::seconds(30));
        if (!address || address->empty())
            throw std::runtime_error("dbus-daemon named no address: " + m_bus->errorText());
        m_address = *address;
        base["DBUS_SESSION_BUS_ADDRESS"] = m_address;

        // The keyring reads its password from standard input, then serves the Secret Service on
        // the bus until it is stopped.
        m_keyring = std::make_unique<SessionProgram>(
            "/usr/bin/gnome-keyring-daemon", std::vector<std::string>{"--foreground", "--unlock", "--components=secrets"},
            base, folder);
        m_keyring->write("tessaront-e2e-keyring");
        m_keyring->closeInput();
        m_environment = base;
        waitForBusName("org.freedesktop.secrets");
    }

    ~DesktopSession()
    {
        // The keyring before the bus it serves on; the X server last.
        m_keyring.reset();
        m_bus.reset();
        m_xserver.reset();
    }

    const std::string& display() const { return m_display; }
    const std::string& busAddress() const { return m_address; }
    // PATH, HOME and the XDG folders of the session, DISPLAY and DBUS_SESSION_BUS_ADDRESS.
    const Environment& environment() const { return m_environment; }
    std::string report() const
    {
        return "Xvfb: " + m_xserver->errorText() + "\ndbus-daemon: " + m_bus->errorText() +
               "\ngnome-keyring-daemon: " + m_keyring->errorText();
    }

private:
    // Waits until a name is owned on the bus (gdbus waits for the bus to announce it).
    void waitForBusName(const std::string& name)
    {
        SessionProgram wait("/usr/bin/gdbus", {"wait", "--session", "--timeout", "30", name}, m_environment, m_runtime);
        auto status = wait.child().waitUntil(MonotonicClock::steady().now() + std::chrono::seconds(40));
        if (!status || status->exitCode != 0)
            throw std::runtime_error(name + " never appeared on the session bus: " + report());
    }

    std::filesystem::path m_runtime;
    std::unique_ptr<SessionProgram> m_xserver;
    std::unique_ptr<SessionProgram> m_bus;
    std::unique_ptr<SessionProgram> m_keyring;
    std::string m_display;
    std::string m_address;
    Environment m_environment;
};

// The AT-SPI agent: one request, one answer, each a JSON line. A failed request throws with the
// agent's reason.
// The environment of the application in session: a home of its own below root (made here) with
// its XDG folders, TMPDIR in root, the X platform with accessibility always on, and no leak report
// (a run ends it with a signal).
inline Environment applicationEnvironment(const DesktopSession& session, const std::filesystem::path& root)
{
    auto home = root / "home";
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(root / "tmp");
    Environment environment = session.environment();
    environment["HOME"] = home.string();
    environment["XDG_CONFIG_HOME"] = (home / ".config").string();
    environment["XDG_STATE_HOME"] = (home / ".local/state").string();
    environment["XDG_DATA_HOME"] = (home / ".local/share").string();
    environment["XDG_CACHE_HOME"] = (home / ".cache").string();
    environment["TMPDIR"] = (root / "tmp").string();
    environment["SHELL"] = "/bin/sh";
    environment["QT_QPA_PLATFORM"] = "xcb";
    environment["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1";
    environment["ASAN_OPTIONS"] = "detect_leaks=0";
    return environment;
}

class AccessibilityDriver {
public:
    AccessibilityDriver(const DesktopSession& session, const std::filesystem::path& folder)
        : AccessibilityDriver(session.environment(), folder)
    {
    }
    // On the display and session bus that environment names (an application with a bus of its own).
    AccessibilityDriver(const Environment& environment, const std::filesystem::path& folder)
        : m_program("/usr/bin/python3",
                    {(std::filesystem::path(TESSARONT_SOURCE_DIR) / "tests/support/atspi/driver.py").string()},
                    environment, folder)
    {
    }

    nlohmann::json call(nlohmann::json request)
    {
        double timeout = request.value("timeout", 20.0);
        m_program.write(request.dump() + "\n");
        auto line = m_program.nextLine(std::chrono::milliseconds(int((timeout + 30) * 1000)));
        if (!line)
            throw std::runtime_error("the AT-SPI agent did not answer " + request.dump() + ": " + m_program.errorText());
        auto answer = nlohmann::json::parse(*line);
        if (!answer.value("ok", false))
            throw std::runtime_error(request.dump() + ": " + answer.value("error", std::string("failed")));
        return answer;
    }

    void attach(pid_t pid) { call({{"op", "attach"}, {"pid", pid}, {"timeout", 60}}); }
    void press(const std::string& role, const std::string& name, double timeout = 20)
    {
        call({{"op", "press"}, {"role", role}, {"name", name}, {"timeout", timeout}});
    }
    void setText(const std::string& role, const std::string& name, const std::string& text)
    {
        call({{"op", "setText"}, {"role", role}, {"name", name}, {"text", text}});
    }
    void waitName(const std::string& name, double timeout = 20)
    {
        call({{"op", "waitName"}, {"name", name}, {"timeout", timeout}});
    }
    // The name of the first showing element with that role whose name starts with prefix.
    std::string findStarting(const std::string& role, const std::string& prefix, double timeout = 20)
    {
        return call({{"op", "find"}, {"role", role}, {"nameStarts", prefix}, {"timeout", timeout}}).value("name", "");
    }
    // The role of the showing element of that name that is not a label (a control beside its own
    // visible caption).
    std::string controlRole(const std::string& name)
    {
        auto showing = call({{"op", "names"}});
        for (const auto& entry : showing["names"])
            if (entry.value("name", "") == name && entry.value("role", "") != "label")
                return entry.value("role", "");
        throw std::runtime_error("no control named " + name);
    }
    // Everything showing, one "role: name" per line, for a failure's report.
    std::string shown()
    {
        try {
            std::string text;
            auto answer = call({{"op", "names"}});
            for (const auto& entry : answer["names"]) {
                text += entry.value("role", "") + ": " + entry.value("name", "");
                if (entry.contains("text"))
                    text += " [" + entry.value("text", "") + "]";
                text += "\n";
            }
            return text;
        } catch (const std::exception& error) {
            return error.what();
        }
    }
    std::string errorText() const { return m_program.errorText(); }

private:
    SessionProgram m_program;
};

}
