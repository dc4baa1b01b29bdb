// A desktop session of the test's own for the real application: an X server (Xvfb), a private
// D-Bus session bus that activates nothing but the accessibility bus, a throw-away unlocked
// keyring on it, and the AT-SPI agent (tests/support/atspi/driver.py) that drives the application
// the way assistive technology does; on request also a window manager (openbox) and a panel with
// a task bar and a system tray (tint2), as a person's desktop has them. Nothing of it touches the
// user's own session or keyring, and nothing installed on the machine (a notification daemon
// that the bus would otherwise start) joins it.
#pragma once

#include "TessarontRunner/process/ChildProcess.h"
#include "foundation/system/Environment.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/PrivateSessionBus.h"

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

// What runs on the X server besides the application: nothing, or openbox with tint2's panel
// (its task bar and its XEmbed system tray).
enum class Desktop { bare, openbox };

inline std::string desktopName(Desktop desktop) { return desktop == Desktop::bare ? "Bare" : "Openbox"; }

// What a session needs of the machine, when something is missing: the X server, the bus, the
// keyring, the accessibility bus and the AT-SPI bindings of the system's python3, and for openbox
// the window manager, the panel and xprop.
inline std::optional<std::string> missingSessionTool(Desktop desktop = Desktop::bare)
{
    for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/dbus-daemon", "/usr/bin/gnome-keyring-daemon", "/usr/bin/gdbus",
                             "/usr/bin/python3", "/usr/libexec/at-spi-bus-launcher", "/bin/bash",
                             "/usr/bin/setpriv"})
        if (::access(tool, X_OK) != 0)
            return std::string(tool) + " is missing";
    if (desktop == Desktop::openbox)
        for (const char* tool : {"/usr/bin/openbox", "/usr/bin/tint2", "/usr/bin/xprop"})
            if (::access(tool, X_OK) != 0)
                return std::string(tool) + " is missing (scripts/setup.sh installs it)";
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
// copy signs in there and reaches no other service), the icon theme's pictures in share/icons and
// libexec/tessaront/ (the runner's helper). The executable is a hard link where the build lies on
// the same file system (a copy otherwise): the resources are found beside the path it was started
// as, and a link saves a large copy per run. The copy's executable.
inline std::filesystem::path installPrivateCopy(const std::filesystem::path& root, const std::string& cloudURL,
                                                const std::string& projectId, const std::string& emulatorHost) {
    auto bin = root / "app/bin";
    auto share = root / "app/share/tessaront";
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(share);
    // A symbolic link would lead back to the build's resources; a hard link has no way back.
    auto built = std::filesystem::path(TESSARONT_BINARY_DIR) / "bin" / "tessaront";
    std::error_code linked;
    std::filesystem::create_hard_link(built, bin / "tessaront", linked);
    if (linked)
        std::filesystem::copy_file(built, bin / "tessaront");
    std::filesystem::copy(std::filesystem::path(TESSARONT_BINARY_DIR) / "libexec", root / "app/libexec",
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy(std::filesystem::path(TESSARONT_SHARE_DIR) / "roles", share / "roles",
                          std::filesystem::copy_options::recursive);
    // The icon theme's pictures, as an installation has them beside its resources.
    std::filesystem::copy(std::filesystem::path(TESSARONT_BINARY_DIR) / "share/icons", root / "app/share/icons",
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

// The X server, the session bus with its keyring, the window manager and panel when asked for,
// and what a program of the session needs in its environment to reach them. folder holds the bus
// socket and the runtime folder (0700).
class DesktopSession {
public:
    explicit DesktopSession(const std::filesystem::path& folder, Desktop desktop = Desktop::bare)
        : m_runtime(folder / "runtime")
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

        // The X server picks a free display and names it on the descriptor given. Like a desktop's,
        // it does not reset when its last client leaves (an application quitting for its update):
        // a reset after another session on the same display number took the shared socket file in
        // /tmp/.X11-unix away never reads the next client, which then waits for the server forever.
        m_xserver = std::make_unique<SessionProgram>(
            "/usr/bin/Xvfb",
            std::vector<std::string>{"-displayfd", "1", "-nolisten", "tcp", "-noreset", "-screen", "0", "1280x1024x24"},
            base, folder);
        auto number = m_xserver->nextLine(std::chrono::seconds(30));
        if (!number || number->empty())
            throw std::runtime_error("Xvfb named no display: " + m_xserver->errorText());
        m_display = ":" + *number;
        base["DISPLAY"] = m_display;

        // The bus activates the accessibility bus (at-spi-bus-launcher) when first asked for it,
        // and nothing else; its socket lies in the runtime folder, so sessions running at once
        // never meet.
        m_bus = std::make_unique<PrivateSessionBus>(std::vector{PrivateSessionBus::accessibilityBus()}, base, m_runtime);
        base["DBUS_SESSION_BUS_ADDRESS"] = m_bus->address();

        // The keyring reads its password from standard input, then serves the Secret Service on
        // the bus until it is stopped.
        m_keyring = std::make_unique<SessionProgram>(
            "/usr/bin/gnome-keyring-daemon", std::vector<std::string>{"--foreground", "--unlock", "--components=secrets"},
            base, folder);
        m_keyring->write("tessaront-e2e-keyring");
        m_keyring->closeInput();
        m_environment = base;
        waitForBusName("org.freedesktop.secrets");
        if (desktop == Desktop::openbox)
            startDesktop(folder);
    }

    ~DesktopSession()
    {
        // The panel and the window manager, the keyring before the bus it serves on; the X
        // server last.
        m_panel.reset();
        m_windowManager.reset();
        m_keyring.reset();
        m_bus.reset();
        m_xserver.reset();
    }

    const std::string& display() const { return m_display; }
    const std::string& busAddress() const { return m_bus->address(); }
    // PATH, HOME and the XDG folders of the session, DISPLAY and DBUS_SESSION_BUS_ADDRESS.
    const Environment& environment() const { return m_environment; }
    std::string report() const
    {
        std::string text = "Xvfb: " + m_xserver->errorText() + "\ndbus-daemon: " + m_bus->errorText() +
                           "\ngnome-keyring-daemon: " + m_keyring->errorText();
        if (m_windowManager)
            text += "\nopenbox: " + m_windowManager->errorText();
        if (m_panel)
            text += "\ntint2: " + m_panel->errorText();
        return text;
    }

private:
    // openbox, once it manages the screen, then tint2 with a panel of the session's own, once its
    // tray takes icons.
    void startDesktop(const std::filesystem::path& folder)
    {
        // Every property of the root window as it changes: the window manager's check window names
        // itself there once it manages the screen.
        SessionProgram managed("/usr/bin/xprop", {"-root", "-spy"}, m_environment, folder);
        m_windowManager = std::make_unique<SessionProgram>("/usr/bin/openbox", std::vector<std::string>{"--sm-disable"},
                                                           m_environment, folder);
        try {
            managed.waitForLine("_NET_SUPPORTING_WM_CHECK(WINDOW)", std::chrono::seconds(30));
        } catch (const std::exception& error) {
            throw std::runtime_error(std::string("openbox never managed the screen: ") + error.what() + "\n" + report());
        }
        auto panel = folder / "tint2rc";
        // The task bar and the tray at the bottom; no launchers or clock of the machine's own.
        std::ofstream(panel, std::ios::binary) << "panel_items = TS\n"
                                                  "panel_size = 100% 30\n"
                                                  "panel_position = bottom center horizontal\n"
                                                  "taskbar_mode = single_desktop\n"
                                                  "systray_icon_size = 22\n";
        m_panel = std::make_unique<SessionProgram>("/usr/bin/tint2", std::vector<std::string>{"-c", panel.string()},
                                                   m_environment, folder);
        try {
            m_panel->waitForLine("systray started", std::chrono::seconds(30));
        } catch (const std::exception& error) {
            throw std::runtime_error(std::string("tint2's tray never started: ") + error.what() + "\n" + report());
        }
    }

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
    std::unique_ptr<PrivateSessionBus> m_bus;
    std::unique_ptr<SessionProgram> m_keyring;
    std::unique_ptr<SessionProgram> m_windowManager;
    std::unique_ptr<SessionProgram> m_panel;
    std::string m_display;
    Environment m_environment;
};

// The AT-SPI agent: one request, one answer, each a JSON line. A failed request throws with the
// agent's reason.
// What a run sets in the application's environment beyond the home.
struct ApplicationEnvironmentOptions {
    // The login shell the session names (bash where the agent tools lie only on its PATH).
    std::string shell = "/bin/sh";
    // The PATH the application starts with; none keeps the session's.
    std::optional<std::string> path;
    // Where the stand-in agents note their start and end (TESSARONT_E2E_RECORD), made here.
    std::optional<std::filesystem::path> record;
};

// The environment of the application in session: a home of its own below root (made here) with
// its XDG folders, TMPDIR in root, the X platform with accessibility always on, and no leak report
// (a run ends it with a signal).
inline Environment applicationEnvironment(const DesktopSession& session, const std::filesystem::path& root,
                                          const ApplicationEnvironmentOptions& options = {})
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
    environment["SHELL"] = options.shell;
    if (options.path)
        environment["PATH"] = *options.path;
    if (options.record) {
        std::filesystem::create_directories(*options.record);
        environment["TESSARONT_E2E_RECORD"] = options.record->string();
    }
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
    // visible caption), once one shows (at most timeout seconds: a page may still be loading).
    std::string controlRole(const std::string& name, double timeout = 20)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(timeout * 1000));
        do {
            auto showing = call({{"op", "names"}});
            for (const auto& entry : showing["names"])
                if (entry.value("name", "") == name && entry.value("role", "") != "label")
                    return entry.value("role", "");
            // The next look waits until something of that name shows, or a second.
            try {
                call({{"op", "waitName"}, {"name", name}, {"timeout", 1}});
            } catch (const std::runtime_error&) {
            }
        } while (std::chrono::steady_clock::now() < deadline);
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
