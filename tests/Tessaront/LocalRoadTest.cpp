// Test label: app-e2e
// scripts/run.sh as a newcomer runs it, on an X server of the test's own with a notification
// server on the desktop's session bus, driven through AT-SPI, in a network that holds nothing but
// loopback, as an unprivileged user whose login shell puts the stand-in agent tools on its PATH.
// With no configuration of the service it takes the local road: an enabled sign-in form for the
// printed user, the connect screen, pairing that lists this computer beside the sample's other
// one, and the sample job run by the stand-in Claude Code in the sample repository with its result
// at the fake cloud. The application stays on the desktop's session bus (the agent reads it
// there, the close notice reaches the desktop's notification server), while the account's and the
// runner's secrets go to the local road's own keyring and never into the desktop's. The desktop
// entry and the icon lie in ~/.local/share and validate, the window carries the icon, a start from
// the entry brings the window back, and Ctrl-C leaves nothing behind. With a folder of the
// service's configuration (here the fake cloud and the emulator) it uses that.
#include "DesktopAccount.h"
#include "DesktopSession.h"

#include "Tessaront/platform/AppIcon.h"
#include "Tessaront/platform/CloseNotice.h"
#include "foundation/system/ThisComputer.h"
#include "tests/TessarontKit/account/AccountPeers.h"
#include "foundation/files/ProcFile.h"
#include "tests/support/FakeCloud.h"
#include "tests/support/IsolatedRun.h"
#include "tests/support/NotificationServer.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/Requirements.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <regex>

namespace tessaront {
namespace {

using namespace std::chrono_literals;

const std::filesystem::path runScript = std::filesystem::path(TESSARONT_SOURCE_DIR) / "scripts/run.sh";
const std::filesystem::path standIns = std::filesystem::path(TESSARONT_SOURCE_DIR) / "tests/e2e/standin";

void writeText(const std::filesystem::path& file, const std::string& text)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::string readText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The value of the first line "key=..." of a desktop entry.
std::string entryValue(const std::string& entry, const std::string& key)
{
    std::smatch found;
    if (!std::regex_search(entry, found, std::regex("(^|\n)" + key + "=([^\n]*)")))
        return {};
    return found[2].str();
}

// desktop-file-validate's complaints about file; empty when it is valid.
std::string validationComplaints(const std::filesystem::path& file, const Environment& environment)
{
    ChildSpec spec;
    spec.executable = "/usr/bin/desktop-file-validate";
    spec.arguments = {file.string()};
    spec.workingDirectory = file.parent_path();
    spec.environment = environment;
    test::PeerProcess validator(spec, 5s);
    auto status = validator.child().waitUntil(MonotonicClock::steady().now() + 30s);
    if (!status)
        return "desktop-file-validate did not end";
    if (status->exitCode != 0 || validator.printed().find("error") != std::string::npos)
        return validator.printed();
    return {};
}

// The running process whose executable is that file.
std::optional<pid_t> processOf(const std::filesystem::path& executable)
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path() / "exe", error) == executable && !error)
            return pid_t(std::stoi(entry.path().filename().string()));
    }
    return std::nullopt;
}

std::vector<std::string> processesNaming(const std::string& text)
{
    std::vector<std::string> found;
    for (const auto& process : test::runningProcesses())
        if (process.command.find(text) != std::string::npos)
            found.push_back(process.command);
    return found;
}

// The value of one variable in a running process's environment.
std::string environmentValue(pid_t pid, const std::string& name)
{
    std::string environ = readProcFile("/proc/" + std::to_string(pid) + "/environ");
    std::string prefix = name + "=";
    for (std::size_t at = 0; at < environ.size();) {
        auto end = environ.find('\0', at);
        if (end == std::string::npos)
            end = environ.size();
        if (environ.compare(at, prefix.size(), prefix) == 0)
            return environ.substr(at + prefix.size(), end - at - prefix.size());
        at = end + 1;
    }
    return {};
}

// What secret-tool finds of Tessaront's in the session's keyring: the desktop's own (an empty
// name), or the one serving under that bus name. Its printout; empty when it finds nothing.
std::string secretItems(const test::DesktopSession& session, const std::filesystem::path& folder, const std::string& name)
{
    auto environment = session.environment();
    if (!name.empty())
        environment["SECRET_SERVICE_BUS_NAME"] = name;
    std::string found;
    for (const char* service : {"org.valdimor.tessaront.account", "org.valdimor.tessaront.runner"}) {
        test::SessionProgram search("/usr/bin/secret-tool", {"search", "--all", "service", service}, environment, folder);
        search.child().waitUntil(MonotonicClock::steady().now() + 30s);
        found += search.printed();
    }
    return found;
}

class LocalRoad : public testing::Test {
protected:
    void SetUp() override
    {
        if (auto missing = test::missingSessionTool())
            return test::missingRequirement(*missing);
        if (::access("/usr/bin/desktop-file-validate", X_OK) != 0)
            return test::missingRequirement("desktop-file-validate (desktop-file-utils)");
        if (::access("/usr/bin/secret-tool", X_OK) != 0)
            return test::missingRequirement("/usr/bin/secret-tool is missing");
        if (auto missing = test::NotificationServer::missing())
            return test::missingRequirement(*missing);
        if (!std::filesystem::exists(test::pinnedNode) || !std::filesystem::exists(test::firebaseCLI))
            return test::missingRequirement("the test peers in tests/node_modules (scripts/setup.sh)");
        if (!test::inIsolatedNetwork()) {
            m_outer = true;
            return;
        }
        test::expectIsolation();
    }

    // The newcomer's home, whose login shell finds the stand-in agent tools, and the environment
    // of a terminal in the session.
    Environment userEnvironment(const test::DesktopSession& session, const std::filesystem::path& root) const
    {
        auto home = root / "home";
        std::filesystem::create_directories(home / "tools");
        for (const char* tool : {"claude", "codex"})
            std::filesystem::copy_file(standIns / tool, home / "tools" / tool,
                                       std::filesystem::copy_options::overwrite_existing);
        writeText(home / ".profile", "PATH=\"$HOME/tools:$PATH\"\nexport PATH\n");
        std::filesystem::create_directories(root / "tmp");
        std::filesystem::create_directories(root / "record");
        Environment environment = session.environment();
        environment["HOME"] = home.string();
        environment.erase("XDG_DATA_HOME");
        environment.erase("XDG_CONFIG_HOME");
        environment.erase("XDG_CACHE_HOME");
        environment["TMPDIR"] = (root / "tmp").string();
        environment["SHELL"] = "/bin/bash";
        environment["PATH"] = "/usr/bin:/bin";
        environment["QT_QPA_PLATFORM"] = "xcb";
        environment["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1";
        environment["ASAN_OPTIONS"] = "detect_leaks=0";
        environment["TESSARONT_E2E_RECORD"] = (root / "record").string();
        return environment;
    }

    // The sign-in form is there and takes input: the local services are set up.
    static void expectEnabledSignIn(test::AccessibilityDriver& driver)
    {
        for (auto [role, name] : {std::pair{"text", "Email"}, {"password text", "Password"}, {"push button", "Sign in"}}) {
            auto found = driver.call({{"op", "find"}, {"role", role}, {"name", name}, {"timeout", 60}});
            EXPECT_TRUE(found.value("enabled", false)) << name;
        }
    }

    bool m_outer = false;
};

TEST_F(LocalRoad, RunShWithoutAServiceRunsTheSampleJobOnThisComputer)
{
    if (m_outer)
        return test::runIsolated("local-road");
    test::TemporaryFolder root;
    test::DesktopSession session(root.path() / "session");
    // The desktop's notification server, there before the application.
    test::NotificationServer notifications(session.environment(), "actions body body-markup sound", root.path());
    auto environment = userEnvironment(session, root.path());
    environment["TESSARONT_BUILD"] = TESSARONT_BINARY_DIR;
    auto data = root.path() / "home/.local/share";
    test::SessionProgram script("/bin/bash", {runScript.string(), "--built"}, environment, root.path());
    std::unique_ptr<test::AccessibilityDriver> agent;
    auto report = [&] {
        return "\nshowing:\n" + (agent ? agent->shown() + "\nagent:\n" + agent->errorText() : std::string()) +
               "\nrun.sh:\n" + script.printed() + "\n" + session.report();
    };

    std::string started;
    ASSERT_NO_THROW(started = script.waitForLine("application started from ", 120s)) << report();
    std::smatch match;
    ASSERT_TRUE(std::regex_search(started, match, std::regex("application started from (/[^ ;]+)/app;"))) << started;
    std::filesystem::path folder = match[1].str();
    auto app = folder / "app/bin/tessaront";
    std::smatch credentials;
    auto printed = script.printed();
    ASSERT_TRUE(std::regex_search(printed, credentials, std::regex("sign in with ([^ ]+) and the password ([^ \n]+)")));

    // The desktop entry names the private copy and the icon, both where the desktop looks.
    auto entryFile = data / "applications/tessaront.desktop";
    auto entry = readText(entryFile);
    EXPECT_EQ(validationComplaints(entryFile, environment), "");
    EXPECT_EQ(entryValue(entry, "Exec"), "\"" + app.string() + "\" %u");
    EXPECT_EQ(entryValue(entry, "TryExec"), app.string());
    EXPECT_EQ(entryValue(entry, "Icon"), AppIcon::name);
    for (int size : AppIcon::sizes) {
        auto name = std::to_string(size) + "x" + std::to_string(size);
        EXPECT_TRUE(std::filesystem::exists(data / "icons/hicolor" / name / "apps/tessaront.png")) << name;
    }
    EXPECT_TRUE(std::filesystem::exists(data / "icons/hicolor/scalable/apps/tessaront.svg"));

    std::optional<pid_t> pid;
    for (auto deadline = MonotonicClock::steady().now() + 30s; !pid && MonotonicClock::steady().now() < deadline;)
        pid = processOf(app);
    ASSERT_TRUE(pid) << report();
    // The application stays on the desktop's session bus, where the desktop's notification server
    // and screen reader are; only its keyring is private: a keyring of its own on that bus, under a
    // name of its own that its libsecret is told.
    std::string bus, keyringName;
    for (auto deadline = MonotonicClock::steady().now() + 30s; bus.empty() && MonotonicClock::steady().now() < deadline;)
        bus = environmentValue(*pid, "DBUS_SESSION_BUS_ADDRESS");
    EXPECT_EQ(bus, session.busAddress());
    keyringName = environmentValue(*pid, "SECRET_SERVICE_BUS_NAME");
    EXPECT_TRUE(keyringName.starts_with("org.valdimor.tessaront.LocalKeyring.")) << keyringName;
    agent = std::make_unique<test::AccessibilityDriver>(session, root.path());
    auto& driver = *agent;
    auto machine = ThisComputer::machineName();
    try {
        driver.attach(*pid);
        expectEnabledSignIn(driver);
        auto icon = driver.call({{"op", "windowIcon"}});
        EXPECT_FALSE(icon["sizes"].empty()) << "the window carries no icon";

        driver.setText("text", "Email", credentials[1].str());
        driver.setText("password text", "Password", credentials[2].str());
        driver.press("push button", "Sign in");
        // The sample account has none of this user's computers yet.
        driver.waitName("Connect this computer", 60);
        driver.waitName("Installed and signed in", 60);
        driver.press("push button", "Connect this computer", 60);
        // This computer, and the sample's other one beside it.
        EXPECT_FALSE(driver.findStarting("push button", machine + ", ", 60).empty());
        EXPECT_FALSE(driver.findStarting("push button", "sam-laptop, ", 60).empty());
    } catch (const std::exception& error) {
        FAIL() << error.what() << report();
    }

    // The runner claimed the sample job, the stand-in agent committed on a tessaront/ branch of
    // the sample repository, and the result reached the fake cloud, as the terminal shows.
    EXPECT_NO_THROW(script.waitForLine("fake cloud: " + machine + " claimed the sample job", 120s)) << report();
    EXPECT_NO_THROW(script.waitForLine("fake cloud: the sample job's result arrived: succeeded", 120s)) << report();
    ChildSpec git;
    git.executable = "/usr/bin/git";
    git.arguments = {"-C", (folder / "harbor-books").string(), "for-each-ref", "--format=%(refname:short)", "refs/heads/tessaront/"};
    git.workingDirectory = root.path();
    git.environment = {{"PATH", "/usr/bin:/bin"}, {"HOME", root.path().string()}};
    test::PeerProcess branches(git, 5s);
    EXPECT_NO_THROW(branches.waitForLine("tessaront/", 30s));

    // Signed in, with this computer connected: the account's session and the runner's credentials
    // are in the local road's keyring, none of them in the desktop's own.
    EXPECT_EQ(secretItems(session, root.path(), ""), "") << "the local road wrote into the desktop's keyring";
    EXPECT_NE(secretItems(session, root.path(), keyringName).find("org.valdimor.tessaront"), std::string::npos)
        << "the local road's keyring holds nothing of Tessaront's";

    // Closing the window says once that it keeps running, as a notification of the desktop's
    // notification server; a start from the menu's entry reaches this instance, which shows its
    // window again.
    try {
        driver.call({{"op", "close"}});
        driver.call({{"op", "waitUnmapped"}, {"timeout", 20}});
        std::vector<test::NotifyCall> calls;
        for (auto deadline = MonotonicClock::steady().now() + 30s;
             calls.empty() && MonotonicClock::steady().now() < deadline;)
            calls = notifications.calls();
        ASSERT_EQ(calls.size(), 1u) << report();
        EXPECT_EQ(calls[0].summary, CloseNotice::title);
        test::SessionProgram fromMenu(entryValue(entry, "TryExec"), {}, environment, root.path());
        auto status = fromMenu.child().waitUntil(MonotonicClock::steady().now() + 30s);
        ASSERT_TRUE(status) << fromMenu.errorText();
        EXPECT_EQ(status->exitCode, 0) << fromMenu.errorText();
        driver.call({{"op", "waitMapped"}, {"timeout", 20}});
    } catch (const std::exception& error) {
        FAIL() << error.what() << report();
    }

    // Ctrl-C: everything stops, the private folder and the entry naming it go.
    script.child().signalGroup(SIGINT);
    auto status = script.child().waitUntil(MonotonicClock::steady().now() + 60s);
    ASSERT_TRUE(status) << report();
    EXPECT_EQ(status->exitCode, 130) << report();
    EXPECT_EQ(processesNaming(folder.string()), std::vector<std::string>{});
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_FALSE(std::filesystem::exists(entryFile));
}

TEST_F(LocalRoad, RunShWithAServiceFolderUsesThatService)
{
    if (m_outer)
        return test::runIsolated("service-road");
    test::AccountEmulator emulator;
    const std::string email = "newcomer-" + std::to_string(::getpid()) + "@example.test";
    ASSERT_EQ(emulator.rest("signUp", {{"email", email}, {"password", "secret-newcomer"}, {"returnSecureToken", true}}).status,
              200);
    test::FakeCloud cloud;
    test::acceptEmulatorTokens(cloud, emulator);

    // The service's two files, as whoever runs it hands them out, and a build of the application
    // of its own, since run.sh puts them into the build's resources.
    test::TemporaryFolder root;
    auto service = root.path() / "service";
    writeText(service / "Info.json", nlohmann::json{{"TessarontAPIURL", cloud.url()}}.dump());
    writeText(service / "account-service.json", nlohmann::json{{"apiKey", "fake-api-key"},
                                                               {"projectId", emulator.projectId()},
                                                               {"emulatorHost", emulator.hostPort()}}
                                                    .dump());
    auto build = root.path() / "build";
    std::filesystem::create_directories(build / "bin");
    std::filesystem::copy_file(std::filesystem::path(TESSARONT_BINARY_DIR) / "bin/tessaront", build / "bin/tessaront");
    std::filesystem::create_directories(build / "share/tessaront");
    std::filesystem::copy(TESSARONT_SHARE_DIR, build / "share/tessaront", std::filesystem::copy_options::recursive);

    test::DesktopSession session(root.path() / "session");
    auto environment = userEnvironment(session, root.path());
    environment["TESSARONT_BUILD"] = build.string();
    test::AccessibilityDriver driver(session, root.path());
    // run.sh becomes the application.
    test::SessionProgram app("/bin/bash", {runScript.string(), "--service", service.string(), "--built"}, environment,
                             root.path());
    auto report = [&] {
        return "\nshowing:\n" + driver.shown() + "\nrun.sh:\n" + app.printed() + "\nagent:\n" + driver.errorText() + "\n" +
               session.report();
    };
    try {
        driver.attach(app.pid());
        expectEnabledSignIn(driver);
        driver.setText("text", "Email", email);
        driver.setText("password text", "Password", "secret-newcomer");
        driver.press("push button", "Sign in");
        driver.waitName("Connect this computer", 60);
    } catch (const std::exception& error) {
        FAIL() << error.what() << report();
    }
    EXPECT_EQ(readText(build / "share/tessaront/Info.json"), readText(service / "Info.json"));
    auto entry = readText(root.path() / "home/.local/share/applications/tessaront.desktop");
    EXPECT_EQ(entryValue(entry, "Exec"), "\"" + (build / "bin/tessaront").string() + "\" %u");
    EXPECT_TRUE(cloud.waitForCalls(test::FakeCloud::Call::runners, 1, 30s)) << "the application never asked the service";

    ASSERT_EQ(::kill(app.pid(), SIGTERM), 0);
    auto status = app.child().waitUntil(MonotonicClock::steady().now() + 20s);
    ASSERT_TRUE(status) << report();
    EXPECT_EQ(status->exitCode, 0) << report();
}

}
}
