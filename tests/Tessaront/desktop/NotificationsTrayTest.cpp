// The real tessaront executable on an X server with a real notification server (python3-dbusmock's
// notification daemon) and a tray host (a StatusNotifierWatcher) on its session bus, driven
// through AT-SPI, against the account service emulator and the loopback fake cloud: signed in, with
// the account's "Urgent escalations" on, an escalation open at the start never notifies; an urgent
// one added while the window is closed shows one notification with its four actions within 75
// seconds; ActionInvoked from another sender answers
// nothing, the server's "APPROVE" posts {"kind":"approve"} once; the tray item registers with the
// host, and its popup, opened as the panel opens it, shows the first three open escalations and
// answers the first with its Approve.
#include "DesktopAccount.h"
#include "tests/support/DesktopSession.h"

#include "tests/TessarontKit/account/AccountPeers.h"
#include "tests/support/FakeCloud.h"
#include "tests/support/InboxSamples.h"
#include "tests/support/IsolatedRun.h"
#include "tests/support/NotificationServer.h"
#include "tests/support/Requirements.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QString>
#include <QUrl>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

namespace tessaront {
namespace {

using namespace std::chrono_literals;
using test::FakeCloud;

const std::filesystem::path trayHost = std::filesystem::path(TESSARONT_SOURCE_DIR) / "tests/support/dbusmock/tray-host.py";

std::optional<std::string> missingTool() {
    if (auto missing = test::missingSessionTool())
        return missing;
    return test::NotificationServer::missing();
}

Escalation question(const std::string& id) {
    auto made = test::escalation(id, "open", "project-shop", "reviewer");
    made.verdict = "Verdict of " + id;
    made.question = "Merge " + id + " into main?";
    made.createdAt = "2026-03-04T12:00:00Z";
    made.urgent = true;
    return made;
}

// A program run to its end; what it printed.
std::string run(const std::filesystem::path& program, std::vector<std::string> arguments, const Environment& environment,
                const std::filesystem::path& folder) {
    test::SessionProgram child(program, std::move(arguments), environment, folder);
    auto status = child.child().waitUntil(MonotonicClock::steady().now() + 30s);
    if (!status || status->exitCode != 0)
        throw std::runtime_error(program.string() + " failed: " + child.printed());
    std::string out;
    while (auto line = child.nextLine(5s))
        out += *line;
    return out;
}

class NotificationsTrayTest : public testing::Test {
protected:
    void SetUp() override {
        if (auto missing = missingTool())
            return test::missingRequirement(*missing);
        if (!test::inIsolatedNetwork()) {
            m_outer = true;
            return;
        }
        test::expectIsolation();
    }

    void install(const std::filesystem::path& root, const FakeCloud& cloud, const test::AccountEmulator& emulator) {
        m_app = test::installPrivateCopy(root, cloud.url(), emulator.projectId(), emulator.hostPort());
        std::filesystem::create_directories(root / "home");
        std::filesystem::create_directories(root / "tmp");
    }

    bool m_outer = false;
    std::filesystem::path m_app;
};

TEST_F(NotificationsTrayTest, ANewEscalationNotifiesOnceItsApproveCountsOnlyFromTheServerAndTheTrayShowsThreeCards) {
    if (m_outer)
        return test::runIsolated("notify-tray");
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);

    test::AccountEmulator emulator;
    const std::string email = "grace-" + std::to_string(::getpid()) + "@example.test";
    const std::string password = "secret-grace-1";
    ASSERT_EQ(emulator.rest("signUp", {{"email", email}, {"password", password}, {"returnSecureToken", true}}).status, 200);
    FakeCloud cloud;
    test::acceptEmulatorTokens(cloud, emulator);
    cloud.setProjects({test::project("project-shop", "Shop")});
    cloud.setEscalations({question("e0")});
    cloud.setAccountSettings(AccountSettings{"Grace", "Europe/Berlin", NotificationSettings{true, false, false}});

    test::TemporaryFolder root;
    install(root.path(), cloud, emulator);
    test::DesktopSession session(root.path() / "session");
    const auto& bus = session.environment();
    test::NotificationServer notifications(bus, "actions body body-markup sound", root.path());
    // The tray host: a StatusNotifierWatcher with a host registered, there before the application.
    test::SessionProgram watcher("/usr/bin/python3",
                                 {"-m", "dbusmock", "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                                  "org.kde.StatusNotifierWatcher"},
                                 bus, root.path());
    ASSERT_EQ(run("/usr/bin/gdbus", {"wait", "--session", "--timeout", "30", "org.kde.StatusNotifierWatcher"}, bus, root.path()), "");
    run("/usr/bin/python3", {trayHost.string(), "setup"}, bus, root.path());

    auto environment = test::applicationEnvironment(session, root.path(), {.path = "/usr/bin:/bin"});
    auto app = std::make_unique<test::SessionProgram>(m_app, std::vector<std::string>{}, environment, root.path());
    test::AccessibilityDriver driver(session, root.path());
    auto report = [&] {
        return "\nshowing:\n" + driver.shown() + "\napplication:\n" + app->errorText() + "\nnotification server:\n" +
               notifications.report() + "\n" + session.report();
    };
    ASSERT_NO_THROW(driver.attach(app->pid())) << report();
    try {
        driver.setText("text", "Email", email);
        driver.setText("password text", "Password", password);
        driver.press("push button", "Sign in");
        driver.waitName("Connect this computer", 60);
    } catch (const std::exception& error) {
        FAIL() << error.what() << report();
    }

    // The window closed, a new question arrives in the cloud: the next look notifies it, once.
    try {
        driver.call({{"op", "close"}});
        driver.call({{"op", "waitUnmapped"}, {"timeout", 20}});
    } catch (const std::exception& error) {
        FAIL() << error.what() << report();
    }
    // The first look after the sign-in only records what is open (e0); it has stored the list once
    // the activity, asked after each stored load (the connect screen watches none), is asked for.
    ASSERT_TRUE(cloud.waitForCalls(FakeCloud::Call::activity, 1, 90s)) << report();
    cloud.addEscalation(question("e1"));
    auto added = MonotonicClock::steady().now();
    std::vector<test::NotifyCall> calls;
    while (calls.empty() && MonotonicClock::steady().now() < added + 75s)
        calls = notifications.calls(); // each look is a round trip to the server
    ASSERT_EQ(calls.size(), 1u) << report();
    EXPECT_EQ(calls[0].app, "Tessaront");
    EXPECT_EQ(calls[0].summary, "Reviewer · Shop");
    EXPECT_EQ(calls[0].body, "Merge e1 into main?");
    EXPECT_EQ(calls[0].actions, (std::vector<std::string>{"default", "Open", "APPROVE", "Approve", "REJECT", "Reject", "OPEN",
                                                          "Open in Tessaront"}));
    EXPECT_EQ(calls[0].hints["sound-name"], "message-new-instant");
    // Who sent it, for the desktop to group and show it: the desktop entry and the icon's picture.
    EXPECT_EQ(calls[0].hints["desktop-entry"], "tessaront");
    EXPECT_TRUE(calls[0].icon.starts_with("file://") &&
                std::filesystem::exists(QUrl(QString::fromStdString(calls[0].icon)).toLocalFile().toStdString()))
        << calls[0].icon;
    // The server's first id: it showed nothing before.
    const std::string id = "1";

    // Another sender's signals answer nothing: had its Reject counted, the server's Approve below
    // would find the notification answered already.
    notifications.emitForeign("ActionInvoked", "us", {id, "REJECT"});
    notifications.emitForeign("ActionInvoked", "us", {id, "APPROVE"});
    notifications.emitAsServer("ActionInvoked", "us", {id, "APPROVE"});
    ASSERT_TRUE(cloud.waitUntil([](const auto& state) { return !state.answers.empty(); }, 30s)) << report();
    auto answers = cloud.requests(FakeCloud::Call::answer);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].path, "/v1/escalations/e1/answer");
    EXPECT_EQ(answers[0].body, R"({"kind":"approve"})");
    // A repeated signal for a notification already answered sends nothing more.
    notifications.emitAsServer("ActionInvoked", "us", {id, "APPROVE"});

    // The tray: the item registered with the host; a click opens the popup with three of the four
    // open escalations, in the cloud's order.
    std::string items = "[]";
    while (items == "[]" && MonotonicClock::steady().now() < added + 120s)
        items = run("/usr/bin/python3", {trayHost.string(), "items"}, bus, root.path());
    auto registered = nlohmann::json::parse(items);
    ASSERT_FALSE(registered.empty()) << report();
    for (const char* more : {"e2", "e3", "e4"})
        cloud.addEscalation(question(more));
    run("/usr/bin/python3", {trayHost.string(), "activate", registered.back().get<std::string>()}, bus, root.path());
    try {
        driver.waitName("4 decisions need you", 30);
        for (const char* shown : {"Verdict of e0", "Verdict of e2", "Verdict of e3"})
            driver.waitName(shown, 10);
    } catch (const std::exception& error) {
        FAIL() << error.what() << report();
    }
    auto everything = driver.shown();
    EXPECT_EQ(everything.find("Verdict of e4"), std::string::npos) << everything;
    EXPECT_EQ(everything.find("Verdict of e1"), std::string::npos) << everything;
    EXPECT_EQ(cloud.requests(FakeCloud::Call::answer).size(), 1u);

    // Approve on the popup's first card answers that escalation, once.
    try {
        driver.press("push button", "Approve");
    } catch (const std::exception& error) {
        FAIL() << error.what() << report();
    }
    ASSERT_TRUE(cloud.waitUntil([](const auto& state) { return state.answers.size() >= 2; }, 30s)) << report();
    auto fromTray = cloud.requests(FakeCloud::Call::answer);
    ASSERT_EQ(fromTray.size(), 2u);
    EXPECT_EQ(fromTray[1].path, "/v1/escalations/e0/answer");
    EXPECT_EQ(fromTray[1].body, R"({"kind":"approve"})");

    ASSERT_EQ(::kill(app->pid(), SIGTERM), 0);
    auto status = app->child().waitUntil(MonotonicClock::steady().now() + 20s);
    ASSERT_TRUE(status.has_value()) << report();
    EXPECT_EQ(status->exitCode, 0) << report();
}

}
}
