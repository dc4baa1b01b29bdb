// The real tessaront executable on an X server, driven through AT-SPI as assistive technology
// drives it, against the account service emulator and the loopback fake cloud, in a network that
// holds nothing but loopback, as an unprivileged user: a wrong password shows its message; the
// right one signs in; connecting this computer pairs it and starts the runner, whose heartbeats
// the cloud sees; a queued job runs with the stand-in Claude Code, which the application finds
// only through the login shell's PATH, and its result arrives; the sidebar shows this computer;
// closing the window keeps the process and the runner, and says so once; a second start with a URL of the
// application's scheme hands it over and exits; SIGTERM ends everything within 15 seconds.
#include "tests/support/DesktopSession.h"

#include "TessarontKit/mainview/MainViewText.h"
#include "TessarontKit/account/AppleWebSignIn.h"
#include "foundation/system/ThisComputer.h"
#include "foundation/json/JSON.h"
#include "tests/TessarontKit/account/AccountPeers.h"
#include "tests/support/FakeCloud.h"
#include "tests/support/IsolatedRun.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/Requirements.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TemporaryGitRepository.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>

namespace tessaront {
namespace {

using namespace std::chrono_literals;
using test::FakeCloud;

const std::filesystem::path standIns = std::filesystem::path(TESSARONT_SOURCE_DIR) / "tests/e2e/standin";

void writeText(const std::filesystem::path& file, const std::string& text)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// The processes whose parent is this test program, by command line.
std::multiset<std::string> ownChildren()
{
    std::multiset<std::string> children;
    for (const auto& process : test::runningProcesses())
        if (process.parent == ::getpid())
            children.insert(process.command);
    return children;
}

std::string stringMember(const JSON& object, std::string_view key)
{
    auto* value = object.find(key);
    return value && value->stringValue() ? *value->stringValue() : std::string();
}

class DesktopAppTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (auto missing = test::missingSessionTool())
            return test::missingRequirement(*missing);
        if (!test::inIsolatedNetwork()) {
            m_outer = true;
            return;
        }
        test::expectIsolation();
    }

    // The application's installation (bin/ beside share/tessaront with the resources pointing at
    // the peers) and its user's home, whose login shell puts the stand-in agent tools on the PATH.
    void install(const std::filesystem::path& root, const FakeCloud& cloud, const test::AccountEmulator& emulator)
    {
        m_app = test::installPrivateCopy(root, cloud.url(), emulator.projectId(), emulator.hostPort());

        auto home = root / "home";
        std::filesystem::create_directories(home / "tools");
        for (const char* tool : {"claude", "codex"})
            std::filesystem::copy_file(standIns / tool, home / "tools" / tool);
        writeText(home / ".profile", "PATH=\"$HOME/tools:$PATH\"\nexport PATH\n");
        std::filesystem::create_directories(root / "tmp");
        std::filesystem::create_directories(root / "record");
    }

    bool m_outer = false;
    std::filesystem::path m_app;
};

TEST_F(DesktopAppTest, SignsInConnectsRunsAJobKeepsRunningWhenClosedAndQuitsOnSIGTERM)
{
    if (m_outer)
        return test::runIsolated("desktop-app");
    // Whatever the application leaves behind becomes this program's child.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);

    test::AccountEmulator emulator;
    const std::string email = "ada-" + std::to_string(::getpid()) + "@example.test";
    const std::string password = "secret-ada-1";
    ASSERT_EQ(emulator.rest("signUp", {{"email", email}, {"password", password}, {"returnSecureToken", true}}).status, 200);

    FakeCloud cloud;
    cloud.setUserTokenCheck([&](const std::string& token) {
        return emulator.rest("lookup", {{"idToken", token}}).status == 200;
    });
    test::TemporaryGitRepository repository;
    Job job;
    job.id = "job-desktop-1";
    job.projectId = "project-desktop";
    job.repositoryPath = repository.path().string();
    job.role = "developer";
    job.trigger = JobTrigger("manual");
    job.executor = Executor::claudeCode;
    job.maxTurns = 5;
    job.timeoutMinutes = 2;
    cloud.queueJob(job);

    test::TemporaryFolder root;
    install(root.path(), cloud, emulator);
    test::DesktopSession session(root.path() / "session");
    // The session names bash as the login shell; the tools lie only on its PATH.
    auto environment = test::applicationEnvironment(
        session, root.path(), {.shell = "/bin/bash", .path = "/usr/bin:/bin", .record = root.path() / "record"});
    auto app = std::make_unique<test::SessionProgram>(m_app, std::vector<std::string>{}, environment, root.path());
    test::AccessibilityDriver driver(session, root.path());
    auto report = [&] {
        return "\nshowing:\n" + driver.shown() + "\napplication:\n" + app->errorText() + "\nagent:\n" +
               driver.errorText() + "\n" + session.report();
    };
    ASSERT_NO_THROW(driver.attach(app->pid())) << report();

    // A wrong password: the screen's words for it, and nobody signed in.
    try {
        driver.setText("text", "Email", email);
        driver.setText("password text", "Password", "not-the-password");
        driver.press("push button", "Sign in");
        driver.waitName("The email or password is wrong.", 30);

        driver.setText("password text", "Password", password);
        driver.press("push button", "Sign in");
        // Signed in, with no computer yet: the connect screen, which found the stand-in tool on
        // the login shell's PATH.
        driver.waitName("Connect this computer", 60);
        driver.waitName("Installed and signed in", 60);
        driver.press("push button", "Connect this computer", 60);
    } catch (const std::exception& error) {
        FAIL() << error.what() << report();
    }

    // The pairing, then heartbeats from the runner of this account.
    ASSERT_TRUE(cloud.waitUntil([](const auto& state) { return !state.computers.empty() && !state.heartbeats.empty(); },
                                60s))
        << report();
    auto state = cloud.snapshot();
    ASSERT_EQ(state.pairingCodes.size(), 1u);
    ASSERT_EQ(state.computers.size(), 1u);
    const std::string runnerId = state.computers.begin()->first;
    const Runner computer = state.computers.begin()->second;
    EXPECT_EQ(computer.machineName, ThisComputer::machineName());
    EXPECT_EQ(computer.platform, RunnerPlatform("linux"));
    EXPECT_TRUE(state.heartbeats.contains(runnerId));
    auto pairing = cloud.requests(FakeCloud::Call::pair);
    ASSERT_EQ(pairing.size(), 1u);
    EXPECT_NE(pairing[0].body.find(R"("platform":"linux")"), std::string::npos) << pairing[0].body;

    // The queued job ran with the stand-in agent in the real repository, and its result arrived.
    ASSERT_TRUE(cloud.waitUntil([&](const auto& now) { return now.results.contains(job.id); }, 90s)) << report();
    state = cloud.snapshot();
    const auto& result = state.results.at(job.id);
    EXPECT_EQ(stringMember(result, "status"), "succeeded") << encodeJSON(result);
    auto branch = repository.git({"for-each-ref", "--format=%(refname:short)", "refs/heads/tessaront/"});
    ASSERT_FALSE(branch.empty());
    EXPECT_NE(stringMember(result, "summary").find("Committed " + repository.git({"rev-parse", "--short=12", branch})),
              std::string::npos)
        << encodeJSON(result);
    EXPECT_TRUE(state.refusals.empty()) << state.refusals.front();

    // The main view's sidebar has the card of this computer.
    try {
        auto card = driver.findStarting("push button", ThisComputer::machineName() + ", ", 60);
        EXPECT_FALSE(card.empty());
        // The section shown reads as the chosen one of the sidebar's rows.
        auto inbox = driver.call({{"op", "states"}, {"role", "radio button"}, {"name", "Inbox"}});
        auto states = inbox.value("states", nlohmann::json::array());
        EXPECT_NE(std::find(states.begin(), states.end(), "checked"), states.end()) << inbox.dump();
    } catch (const std::exception& error) {
        FAIL() << error.what() << report();
    }

    // Closing the window hides it; with no tray here, a dialog says once that the agents keep
    // running and how to get the window back. The process and the runner keep going.
    try {
        driver.call({{"op", "close"}});
        driver.waitName(MainViewText::closeNoticeTitle.data(), 20);
        driver.waitName(MainViewText::closeNoticeBody.data(), 20);
        driver.press("push button", "OK");
        driver.call({{"op", "waitUnmapped"}, {"timeout", 20}});
    } catch (const std::exception& error) {
        FAIL() << error.what() << report();
    }
    EXPECT_FALSE(app->child().hasExited());
    auto beats = cloud.snapshot().heartbeats.at(runnerId);
    EXPECT_TRUE(cloud.waitUntil([&](const auto& now) { return now.heartbeats.at(runnerId) > beats; }, 60s))
        << report();
    EXPECT_FALSE(app->child().hasExited());

    // A second start hands its URL to this one, which shows its window again, and exits.
    {
        std::string url = std::string(AppleWebSignIn::callbackScheme) + "://auth?state=unknown";
        test::SessionProgram second(m_app, {url}, environment, root.path());
        auto status = second.child().waitUntil(MonotonicClock::steady().now() + 30s);
        ASSERT_TRUE(status.has_value()) << second.errorText();
        EXPECT_EQ(status->exitCode, 0) << second.errorText();
        try {
            driver.call({{"op", "waitMapped"}, {"timeout", 20}});
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what() << report();
        }
    }
    EXPECT_FALSE(app->child().hasExited());

    // Closed again, it hides without a word: it said so once.
    try {
        driver.call({{"op", "close"}});
        driver.call({{"op", "waitUnmapped"}, {"timeout", 20}});
    } catch (const std::exception& error) {
        ADD_FAILURE() << error.what() << report();
    }

    // SIGTERM: the process ends within 15 seconds with status 0 and leaves nothing running.
    auto before = ownChildren();
    std::erase_if(before, [&](const std::string& command) { return command.starts_with(m_app.string()); });
    auto sent = MonotonicClock::steady().now();
    ASSERT_EQ(::kill(app->pid(), SIGTERM), 0);
    auto status = app->child().waitUntil(sent + 20s);
    ASSERT_TRUE(status.has_value()) << report();
    EXPECT_LT(MonotonicClock::steady().now() - sent, 15s);
    EXPECT_EQ(status->exitCode, 0) << report();
    EXPECT_TRUE(app->child().waitGroupGone(MonotonicClock::steady().now() + 5s));
    EXPECT_EQ(ownChildren(), before) << "the application left processes behind";
}

}
}
