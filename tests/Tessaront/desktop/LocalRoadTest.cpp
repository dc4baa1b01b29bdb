// scripts/run.sh as a newcomer runs it, on an X server of the test's own with a notification
// server on the desktop's session bus, driven through AT-SPI, in a network that holds nothing but
// loopback, as an unprivileged user whose login shell puts the stand-in agent tools on its PATH.
// With no configuration of the service it takes the local road: an enabled sign-in form for the
// printed user, the connect screen, pairing that lists this computer beside the sample's other
// one, and the sample job run by the stand-in Claude Code in the sample repository with its result
// at the fake cloud and its steps told in words in the terminal; the application shows the whole
// sample account: the inbox's two questions with the sidebar's count (an answer reaches the fake
// cloud once), the project with its connections, the journal with the sample job's run and the
// answer, this week's summary, the sample job as the developer's last run in the Team tab, and
// "Run now" running a job of each role here. The application stays on the desktop's session bus
// (the agent reads it there, the close notice reaches the desktop's notification server), while
// the account's and the runner's secrets go to the local road's own keyring and never into the
// desktop's. The desktop entry and the icon lie in ~/.local/share and validate, the window carries
// the icon, closing it says once that Tessaront keeps running, a start from the entry brings the
// window back, and Ctrl-C leaves nothing behind. Without any agent tool the journal shows the
// sample job as a failed run with the runner's reason. With a folder of the service's
// configuration (here the fake cloud and the emulator) it uses that.
#include "DesktopAccount.h"
#include "tests/support/DesktopSession.h"

#include "Tessaront/platform/AppIcon.h"
#include "TessarontKit/mainview/MainViewText.h"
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
#include <sstream>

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

// The agent tools the newcomer's login shell finds.
enum class AgentTools { standIns, none };

// The texts the sample account shows.
const std::string retryVerdict = "The retry for declined card payments is ready, but it changes when customers are charged.";
const std::string mailVerdict = "Customers who saw the delivery date bought more often; the newsletter could tell the rest.";
const std::string missingClaude = "Claude Code (claude) is not installed on this computer or not on PATH.";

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

    // The newcomer's home, whose login shell finds the agent tools given, and the environment of
    // a terminal in the session.
    Environment userEnvironment(const test::DesktopSession& session, const std::filesystem::path& root,
                                AgentTools tools) const
    {
        auto home = root / "home";
        std::filesystem::create_directories(home / "tools");
        if (tools == AgentTools::standIns)
            for (const char* tool : {"claude", "codex"})
                std::filesystem::copy_file(standIns / tool, home / "tools" / tool,
                                           std::filesystem::copy_options::overwrite_existing);
        writeText(home / ".profile", "PATH=\"$HOME/tools:$PATH\"\nexport PATH\n");
        // run.sh gives the application its folders below the home itself.
        Environment environment = test::applicationEnvironment(
            session, root, {.shell = "/bin/bash", .path = "/usr/bin:/bin", .record = root / "record"});
        for (const char* folder : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            environment.erase(folder);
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

    // Starts scripts/run.sh --built as the newcomer with those tools, in a session of the test's
    // own with its notification server, and attaches the AT-SPI agent to the application it
    // started, on the desktop's session bus. Throws when any of it does not come.
    void startRoad(AgentTools tools)
    {
        m_session = std::make_unique<test::DesktopSession>(m_root.path() / "session");
        // The desktop's notification server, there before the application.
        m_notifications = std::make_unique<test::NotificationServer>(m_session->environment(),
                                                                     "actions body body-markup sound", m_root.path());
        m_environment = userEnvironment(*m_session, m_root.path(), tools);
        m_environment["TESSARONT_BUILD"] = TESSARONT_BINARY_DIR;
        m_script = std::make_unique<test::SessionProgram>("/bin/bash", std::vector<std::string>{runScript.string(), "--built"},
                                                          m_environment, m_root.path());
        auto started = m_script->waitForLine("application started from ", 120s);
        std::smatch match;
        if (!std::regex_search(started, match, std::regex("application started from (/[^ ;]+)/app;")))
            throw std::runtime_error("run.sh named no private folder: " + started);
        m_folder = match[1].str();
        auto printed = m_script->printed();
        std::smatch credentials;
        if (!std::regex_search(printed, credentials, std::regex("sign in with ([^ ]+) and the password ([^ \n]+)")))
            throw std::runtime_error("run.sh printed no user to sign in with");
        m_email = credentials[1].str();
        m_password = credentials[2].str();

        std::optional<pid_t> pid;
        for (auto deadline = MonotonicClock::steady().now() + 30s; !pid && MonotonicClock::steady().now() < deadline;)
            pid = processOf(application());
        if (!pid)
            throw std::runtime_error("the application never ran");
        // The application stays on the desktop's session bus, where the desktop's notification
        // server and screen reader are; only its keyring is private: a keyring of its own on that
        // bus, under a name of its own that its libsecret is told.
        std::string bus;
        for (auto deadline = MonotonicClock::steady().now() + 30s; bus.empty() && MonotonicClock::steady().now() < deadline;)
            bus = environmentValue(*pid, "DBUS_SESSION_BUS_ADDRESS");
        if (bus != m_session->busAddress())
            throw std::runtime_error("the application is not on the desktop's session bus: " + bus);
        m_keyringName = environmentValue(*pid, "SECRET_SERVICE_BUS_NAME");
        m_agent = std::make_unique<test::AccessibilityDriver>(*m_session, m_root.path());
        m_agent->attach(*pid);
    }

    std::filesystem::path application() const { return m_folder / "app/bin/tessaront"; }

    // Signs in with the printed user and connects this computer: it is listed, with the sample's
    // other computer beside it. toolRow is how the connect screen shows Claude Code.
    void signInAndConnect(const std::string& toolRow)
    {
        auto& driver = *m_agent;
        expectEnabledSignIn(driver);
        driver.setText("text", "Email", m_email);
        driver.setText("password text", "Password", m_password);
        driver.press("push button", "Sign in");
        // The sample account has none of this user's computers yet.
        driver.waitName("Connect this computer", 60);
        driver.waitName(toolRow, 60);
        driver.press("push button", "Connect this computer", 60);
        EXPECT_FALSE(driver.findStarting("push button", ThisComputer::machineName() + ", ", 60).empty());
        EXPECT_FALSE(driver.findStarting("push button", "sam-laptop, ", 60).empty());
    }

    // Opens a section of the sidebar, whose row may carry a count.
    void openSection(const std::string& title)
    {
        m_agent->press("radio button", m_agent->findStarting("radio button", title, 30));
    }

    // Opens Harbor Books on its Team tab.
    void openProject()
    {
        openSection("Projects");
        m_agent->press("push button", "Harbor Books", 30);
        m_agent->call({{"op", "find"}, {"role", "push button"}, {"name", "Projects \u203A Harbor Books"}, {"timeout", 30}});
    }

    // Waits (at most limit) until something showing has a name or text that holds text.
    void waitContaining(const std::string& text, std::chrono::seconds limit)
    {
        for (auto deadline = MonotonicClock::steady().now() + limit;;) {
            auto showing = m_agent->call({{"op", "names"}});
            for (const auto& entry : showing["names"])
                if (entry.value("name", "").find(text) != std::string::npos)
                    return;
            if (MonotonicClock::steady().now() >= deadline)
                throw std::runtime_error("nothing showing holds \"" + text + "\"");
            // The agent's own wait paces this loop: a name that never shows takes its whole timeout.
            try {
                m_agent->waitName(text, 1);
            } catch (const std::runtime_error&) {
            }
        }
    }

    // Nothing showing reads "The project is gone.", the words of a call the fake cloud does not serve.
    void expectNoProjectGone()
    {
        auto showing = m_agent->call({{"op", "names"}});
        for (const auto& entry : showing["names"])
            EXPECT_NE(entry.value("name", ""), "The project is gone.") << entry.value("role", "");
    }

    // Ctrl-C in run.sh's terminal: everything it started stops and its private folder goes.
    void pressCtrlC()
    {
        m_script->child().signalGroup(SIGINT);
        auto status = m_script->child().waitUntil(MonotonicClock::steady().now() + 60s);
        ASSERT_TRUE(status) << report();
        EXPECT_EQ(status->exitCode, 130) << report();
        EXPECT_EQ(processesNaming(m_folder.string()), std::vector<std::string>{});
        EXPECT_FALSE(std::filesystem::exists(m_folder));
    }

    // What the application showed and the terminal printed, for a failure.
    std::string report()
    {
        return "\nshowing:\n" + (m_agent ? m_agent->shown() + "\nagent:\n" + m_agent->errorText() : std::string()) +
               "\nrun.sh:\n" + (m_script ? m_script->printed() : std::string()) + "\n" +
               (m_session ? m_session->report() : std::string());
    }

    // Lines of the terminal that hold text.
    std::size_t printedLines(const std::string& text) const
    {
        std::istringstream lines(m_script->printed());
        std::size_t count = 0;
        for (std::string line; std::getline(lines, line);)
            count += line.find(text) != std::string::npos;
        return count;
    }

    // Waits (at most limit) until count lines of the terminal hold text; whether they came.
    bool waitForLines(const std::string& text, std::size_t count, std::chrono::seconds limit)
    {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (printedLines(text) < count) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            // Each line taken is one the script printed; none: it ended, or the limit passed.
            if (left <= 0ms || !m_script->nextLine(left))
                break;
        }
        return printedLines(text) >= count;
    }

    bool m_outer = false;
    test::TemporaryFolder m_root;
    std::unique_ptr<test::DesktopSession> m_session;
    std::unique_ptr<test::NotificationServer> m_notifications;
    Environment m_environment;
    std::unique_ptr<test::SessionProgram> m_script;
    std::filesystem::path m_folder;
    std::string m_email;
    std::string m_password;
    // The bus name of the local road's keyring, as the application was told it.
    std::string m_keyringName;
    std::unique_ptr<test::AccessibilityDriver> m_agent;
};

TEST_F(LocalRoad, RunShWithoutAServiceShowsTheSampleAccountAndRunsTheSampleJobOnThisComputer)
{
    if (m_outer)
        return test::runIsolated("local-road");
    try {
        startRoad(AgentTools::standIns);
    } catch (const std::exception& error) {
        FAIL() << error.what() << report();
    }
    auto& driver = *m_agent;
    auto machine = ThisComputer::machineName();

    // The desktop entry names the private copy and the icon, both where the desktop looks.
    auto data = m_root.path() / "home/.local/share";
    auto entryFile = data / "applications/tessaront.desktop";
    auto entry = readText(entryFile);
    EXPECT_EQ(validationComplaints(entryFile, m_environment), "");
    EXPECT_EQ(entryValue(entry, "Exec"), "\"" + application().string() + "\" %u");
    EXPECT_EQ(entryValue(entry, "TryExec"), application().string());
    EXPECT_EQ(entryValue(entry, "Icon"), AppIcon::name);
    for (int size : AppIcon::sizes) {
        auto name = std::to_string(size) + "x" + std::to_string(size);
        EXPECT_TRUE(std::filesystem::exists(data / "icons/hicolor" / name / "apps/tessaront.png")) << name;
    }
    EXPECT_TRUE(std::filesystem::exists(data / "icons/hicolor/scalable/apps/tessaront.svg"));

    try {
        auto icon = driver.call({{"op", "windowIcon"}});
        EXPECT_FALSE(icon["sizes"].empty()) << "the window carries no icon";
        signInAndConnect("Installed and signed in");
    } catch (const std::exception& error) {
        FAIL() << error.what() << report();
    }

    // The runner claimed the sample job, the stand-in agent committed on a tessaront/ branch of
    // the sample repository, and the result reached the fake cloud; the terminal tells each step
    // in words.
    EXPECT_NO_THROW(m_script->waitForLine("fake cloud: " + machine + " claimed the sample job", 120s)) << report();
    EXPECT_NO_THROW(m_script->waitForLine("fake cloud: the developer role is reading the code", 60s)) << report();
    EXPECT_NO_THROW(m_script->waitForLine("fake cloud: the result of the sample job arrived: succeeded", 120s)) << report();
    ChildSpec git;
    git.executable = "/usr/bin/git";
    git.arguments = {"-C", (m_folder / "harbor-books").string(), "for-each-ref", "--format=%(refname:short)",
                     "refs/heads/tessaront/"};
    git.workingDirectory = m_root.path();
    git.environment = {{"PATH", "/usr/bin:/bin"}, {"HOME", m_root.path().string()}};
    test::PeerProcess branches(git, 5s);
    EXPECT_NO_THROW(branches.waitForLine("tessaront/", 30s));

    // Signed in, with this computer connected: the account's session and the runner's credentials
    // are in the local road's keyring, none of them in the desktop's own.
    EXPECT_TRUE(m_keyringName.starts_with("org.valdimor.tessaront.LocalKeyring.")) << m_keyringName;
    EXPECT_EQ(secretItems(*m_session, m_root.path(), ""), "") << "the local road wrote into the desktop's keyring";
    EXPECT_NE(secretItems(*m_session, m_root.path(), m_keyringName).find("org.valdimor.tessaront"), std::string::npos)
        << "the local road's keyring holds nothing of Tessaront's";

    try {
        // The inbox: the question from a report and the held tool call, counted in the sidebar.
        openSection("Inbox");
        driver.waitName("2 decisions need you", 60);
        driver.findStarting("radio button", "Inbox, 2");
        driver.call({{"op", "find"}, {"role", "list item"}, {"name", retryVerdict}});
        driver.call({{"op", "find"}, {"role", "list item"}, {"name", mailVerdict}});
        // Approving the question posts one answer, which the terminal tells.
        driver.call({{"op", "select"}, {"role", "list item"}, {"name", retryVerdict}});
        driver.press("push button", "Approve");
        m_script->waitForLine("fake cloud: your answer to \"Should a declined card payment be tried once more", 30s);
        driver.waitName("1 decision needs you", 30);
        driver.findStarting("radio button", "Inbox, 1", 30);

        // The project list and the project's connections with their tools.
        openProject();
        expectNoProjectGone();
        driver.press(driver.controlRole("Connections"), "Connections");
        driver.waitName("Newsletter", 30);
        driver.waitName("Shop orders", 30);
        driver.waitName("schedule_send", 30);
        expectNoProjectGone();
        driver.press("push button", "Projects \u203A Harbor Books");

        // The journal: the sample job's run (the stand-in's report title) above the sample's days,
        // and the answer just given as a decision.
        openSection("Journal");
        driver.call({{"op", "find"}, {"role", "list item"}, {"name", "Added notes"}, {"timeout", 30}});
        driver.call({{"op", "find"}, {"role", "list item"}, {"name", "Retry declined card payments once"}});
        driver.call({{"op", "find"}, {"role", "list item"},
                     {"name", "Should a declined card payment be tried once more after 10 minutes?"}});
        expectNoProjectGone();

        // This week's summary with its proposal and results.
        openSection("Summary");
        driver.findStarting("label", "Week of ", 30);
        waitContaining("Showing the delivery date on the product page lowers checkout abandonment", 30s);
        waitContaining("Free delivery from 25 EUR raises the order size", 30s);
        expectNoProjectGone();

        // The Team tab: the developer's last run is the sample job (its question answered, the
        // role is done); the activity is read again within a minute.
        openProject();
        driver.press(driver.controlRole("Team"), "Team");
        waitContaining(" \u00B7 Added notes", 90s);

        // "Run now" queues a run of each role for this computer, which runs them.
        driver.press("push button", "Run now");
        driver.waitName("3 runs are queued.", 30);
    } catch (const std::exception& error) {
        FAIL() << error.what() << report();
    }
    // The sample job and the three runs, each claimed once and each succeeded.
    EXPECT_TRUE(waitForLines("arrived: succeeded", 4, 120s)) << report();
    EXPECT_EQ(printedLines(machine + " claimed the "), 4u) << report();
    EXPECT_EQ(printedLines("fake cloud: your answer to "), 1u) << "an answer was posted twice" << report();

    // Closing the window says once that it keeps running, as a notification of the desktop's
    // notification server; a start from the menu's entry reaches this instance, which shows its
    // window again.
    try {
        driver.call({{"op", "close"}});
        driver.call({{"op", "waitUnmapped"}, {"timeout", 20}});
        std::vector<test::NotifyCall> calls;
        for (auto deadline = MonotonicClock::steady().now() + 30s;
             calls.empty() && MonotonicClock::steady().now() < deadline;)
            calls = m_notifications->calls();
        ASSERT_EQ(calls.size(), 1u) << report();
        EXPECT_EQ(calls[0].summary, MainViewText::closeNoticeTitle.data());
        test::SessionProgram fromMenu(entryValue(entry, "TryExec"), {}, m_environment, m_root.path());
        auto status = fromMenu.child().waitUntil(MonotonicClock::steady().now() + 30s);
        ASSERT_TRUE(status) << fromMenu.errorText();
        EXPECT_EQ(status->exitCode, 0) << fromMenu.errorText();
        driver.call({{"op", "waitMapped"}, {"timeout", 20}});
    } catch (const std::exception& error) {
        FAIL() << error.what() << report();
    }

    // Ctrl-C: everything stops, the private folder and the entry naming it go.
    pressCtrlC();
    EXPECT_FALSE(std::filesystem::exists(entryFile));
}

// Without Claude Code and Codex the sample job cannot run: the application shows it as the
// journal's failed run with the runner's reason.
TEST_F(LocalRoad, RunShWithoutAgentToolsShowsTheSampleJobFailedWithTheRunnersReason)
{
    if (m_outer)
        return test::runIsolated("local-road-no-tools");
    for (const char* tool : {"/usr/bin/claude", "/usr/bin/codex", "/bin/claude", "/bin/codex"})
        if (::access(tool, X_OK) == 0)
            return test::missingRequirement(std::string("a computer without ") + tool);
    try {
        startRoad(AgentTools::none);
        signInAndConnect("Not installed. Agents can use it once you install it.");
        m_script->waitForLine("fake cloud: the result of the sample job arrived: failed: " + missingClaude, 120s);
        openSection("Journal");
        m_agent->call({{"op", "select"}, {"role", "list item"}, {"name", missingClaude}, {"timeout", 30}});
        m_agent->waitName("FINDINGS", 30);
        waitContaining(missingClaude, 10s);
        expectNoProjectGone();
        openProject();
        m_agent->waitName("Failed", 90);
    } catch (const std::exception& error) {
        FAIL() << error.what() << report();
    }
    pressCtrlC();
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
    std::filesystem::copy(std::filesystem::path(TESSARONT_BINARY_DIR) / "libexec", build / "libexec",
                          std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(build / "share/tessaront");
    std::filesystem::copy(TESSARONT_SHARE_DIR, build / "share/tessaront", std::filesystem::copy_options::recursive);

    test::DesktopSession session(root.path() / "session");
    auto environment = userEnvironment(session, root.path(), AgentTools::standIns);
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
