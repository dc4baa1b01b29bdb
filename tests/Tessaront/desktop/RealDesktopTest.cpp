// The real application on a desktop as people have it (openbox, tint2's task bar and XEmbed tray,
// and a notification server of the test's own) and on a bare X server, signed in on the main view
// against the account service emulator and the loopback fake cloud, driven through AT-SPI:
// - every quit path (Ctrl+Q, the menu's Quit, the tray window's "Quit Tessaront", SIGTERM) ends
//   the process within 15 seconds, with the window shown and after it was closed (where the
//   close notice comes as one notification, or as the dialog where no server answers);
// - the tray window is a popup: the window manager lists no window of it (a task bar shows none),
//   its cards' first line lies inside them, and a click elsewhere closes it;
// - the new project's second step shows its address, its secret and Done inside the sheet, and
//   at the window's least size (960x600) every section's page and every tab of the project page
//   lie within the window's width with no horizontal scroll bar, the Connections tab, whose tool
//   is described at length, keeps its buttons and menus inside the window, and a tool's mode menu
//   opens inside the screen.
#include "DesktopAccount.h"
#include "tests/support/DesktopSession.h"

#include "TessarontKit/mainview/MainViewText.h"
#include "TessarontKit/tray/TrayText.h"
#include "tests/TessarontKit/account/AccountPeers.h"
#include "tests/support/FakeCloud.h"
#include "tests/support/FakeJournalCloud.h"
#include "tests/support/FakeProjectCloud.h"
#include "tests/support/InboxSamples.h"
#include "tests/support/IsolatedRun.h"
#include "tests/support/JournalSamples.h"
#include "tests/support/NotificationServer.h"
#include "tests/support/ProjectPageSamples.h"
#include "tests/support/Requirements.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TemporaryGitRepository.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

namespace tessaront {
namespace {

using namespace std::chrono_literals;
using test::Desktop;

constexpr auto quitLimit = 15s;

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    static Box of(const nlohmann::json& answer)
    {
        return {answer.value("x", 0), answer.value("y", 0), answer.value("width", 0), answer.value("height", 0)};
    }
    // Whether other lies inside this box, a pixel of rounding allowed.
    bool holds(const Box& other) const
    {
        return other.x >= x - 1 && other.y >= y - 1 && other.x + other.width <= x + width + 1 &&
               other.y + other.height <= y + height + 1;
    }
    std::string text() const
    {
        return std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) + "+" + std::to_string(y);
    }
};

std::optional<std::string> missingTool(Desktop desktop)
{
    if (auto missing = test::missingSessionTool(desktop))
        return missing;
    return test::NotificationServer::missing();
}

// One run of the application on a desktop of the test's own, signed in on the main view: the
// account's other computer is listed, so the main view shows without pairing this one.
class DesktopRun {
public:
    // notifying: a notification server of the test's own runs on the session bus.
    DesktopRun(Desktop desktop, bool notifying) : m_desktop(desktop), m_notifying(notifying)
    {
        if (m_emulator.rest("signUp", {{"email", m_email}, {"password", m_password}, {"returnSecureToken", true}}).status !=
            200)
            throw std::runtime_error("the emulator refused the sign-up");
        test::acceptEmulatorTokens(cloud, m_emulator);
        test::addOtherComputer(cloud);
    }

    // Starts the application and signs in; the main view shows once this returns.
    void start()
    {
        auto copy = test::installPrivateCopy(m_root.path(), cloud.url(), m_emulator.projectId(), m_emulator.hostPort());
        m_session = std::make_unique<test::DesktopSession>(m_root.path() / "session", m_desktop);
        if (m_notifying)
            notifications = std::make_unique<test::NotificationServer>(m_session->environment(),
                                                                       "actions body body-markup sound", m_root.path());
        m_app = std::make_unique<test::SessionProgram>(copy, std::vector<std::string>{},
                                                       test::applicationEnvironment(*m_session, m_root.path()), m_root.path());
        m_driver = std::make_unique<test::AccessibilityDriver>(*m_session, m_root.path());
        m_driver->attach(m_app->pid());
        m_driver->setText("text", "Email", m_email);
        m_driver->setText("password text", "Password", m_password);
        m_driver->press("push button", "Sign in");
        m_driver->findStarting("radio button", "Projects", 60);
    }

    test::AccessibilityDriver& driver() { return *m_driver; }
    test::SessionProgram& app() { return *m_app; }
    const std::filesystem::path& folder() const { return m_root.path(); }
    Box extents(const std::string& role, const std::string& name)
    {
        return Box::of(m_driver->call({{"op", "extents"}, {"role", role}, {"name", name}}));
    }
    Box window() { return Box::of(m_driver->call({{"op", "windowExtents"}})); }

    std::string report()
    {
        if (!m_driver)
            return {};
        return "\nshowing:\n" + m_driver->shown() + "\napplication:\n" + m_app->errorText() + "\nagent:\n" +
               m_driver->errorText() + "\n" + m_session->report() +
               (notifications ? "\nnotification server:\n" + notifications->report() : std::string());
    }

    test::FakeCloud cloud;
    std::unique_ptr<test::NotificationServer> notifications;

private:
    Desktop m_desktop;
    bool m_notifying;
    test::AccountEmulator m_emulator;
    std::string m_email = "quinn-" + std::to_string(::getpid()) + "@example.test";
    std::string m_password = "secret-quinn-1";
    test::TemporaryFolder m_root;
    std::unique_ptr<test::DesktopSession> m_session;
    std::unique_ptr<test::SessionProgram> m_app;
    std::unique_ptr<test::AccessibilityDriver> m_driver;
};

// Where the agent looks for what the tray window shows.
nlohmann::json trayPopup()
{
    return {{"name", std::string(TrayText::trayPopupName)}};
}

enum class Quit { keys, menu, tray, signal };

struct QuitCase {
    Desktop desktop;
    Quit quit;
    bool windowShown;
    bool notifying;
};

std::string quitName(const testing::TestParamInfo<QuitCase>& info)
{
    const char* paths[] = {"CtrlQ", "MenuQuit", "TrayQuit", "SIGTERM"};
    return test::desktopName(info.param.desktop) + paths[int(info.param.quit)] +
           (info.param.windowShown ? "WindowShown" : "WindowClosed") + (info.param.notifying ? "Notifying" : "");
}

class RealDesktopQuit : public testing::TestWithParam<QuitCase> {
protected:
    void SetUp() override
    {
        if (auto missing = missingTool(GetParam().desktop))
            return test::missingRequirement(*missing);
        if (!test::inIsolatedNetwork()) {
            m_outer = true;
            return;
        }
        test::expectIsolation();
    }
    bool m_outer = false;
};

TEST_P(RealDesktopQuit, EndsTheProcessWithinTheBound)
{
    if (m_outer)
        return test::runIsolated("quit");
    const auto& c = GetParam();
    DesktopRun run(c.desktop, c.notifying);
    try {
        run.start();
    } catch (const std::exception& error) {
        FAIL() << error.what() << run.report();
    }
    auto& driver = run.driver();

    if (!c.windowShown) {
        // The close hides the window. Where a tray shows Tessaront that is all; elsewhere it says
        // once that the agents keep running: as one notification where a server takes it, else
        // as a dialog of the window.
        try {
            driver.call({{"op", "close"}});
            if (c.desktop == Desktop::bare && !run.notifications) {
                driver.waitName(MainViewText::closeNoticeTitle.data(), 20);
                driver.press("push button", "OK");
            }
            driver.call({{"op", "waitUnmapped"}, {"timeout", 20}});
            if (c.desktop == Desktop::bare && run.notifications) {
                std::vector<test::NotifyCall> calls;
                for (auto deadline = MonotonicClock::steady().now() + 30s;
                     calls.empty() && MonotonicClock::steady().now() < deadline;)
                    calls = run.notifications->calls();
                ASSERT_EQ(calls.size(), 1u) << run.report();
                EXPECT_EQ(calls[0].summary, MainViewText::closeNoticeTitle.data());
                EXPECT_EQ(calls[0].body, MainViewText::closeNoticeBody.data());
                EXPECT_EQ(calls[0].hints["desktop-entry"], "tessaront");
                EXPECT_EQ(driver.shown().find(MainViewText::closeNoticeTitle.data()), std::string::npos) << "a dialog said it as well";
            }
        } catch (const std::exception& error) {
            FAIL() << error.what() << run.report();
        }
    }

    auto asked = MonotonicClock::steady().now();
    try {
        switch (c.quit) {
        case Quit::keys: {
            // A click on the window's empty sidebar head first: without a window manager nobody
            // else gives the window the keyboard.
            auto window = run.window();
            driver.call({{"op", "clickAt"}, {"x", window.x + 200}, {"y", window.y + 50}});
            driver.call({{"op", "keys"}, {"keys", {"Control_L", "q"}}});
            break;
        }
        case Quit::menu:
            driver.press("menu item", "Tessaront");
            driver.press("menu item", "Quit");
            break;
        case Quit::tray:
            driver.call({{"op", "clickTrayIcon"}});
            driver.call({{"op", "press"}, {"name", std::string(TrayText::settingsMenuName)}, {"within", trayPopup()}});
            driver.press("menu item", std::string(TrayText::quitItem));
            break;
        case Quit::signal:
            ASSERT_EQ(::kill(run.app().pid(), SIGTERM), 0);
            break;
        }
        if (c.quit != Quit::signal)
            asked = MonotonicClock::steady().now();
    } catch (const std::exception& error) {
        FAIL() << error.what() << run.report();
    }
    auto status = run.app().child().waitUntil(asked + quitLimit);
    ASSERT_TRUE(status.has_value()) << "still running " << quitLimit.count() << " s after the quit" << run.report();
    EXPECT_EQ(status->exitCode, 0) << run.report();
}

INSTANTIATE_TEST_SUITE_P(
    Paths, RealDesktopQuit,
    testing::Values(QuitCase{Desktop::bare, Quit::keys, true, false}, QuitCase{Desktop::bare, Quit::menu, true, false},
                    QuitCase{Desktop::bare, Quit::signal, true, false}, QuitCase{Desktop::bare, Quit::signal, false, false},
                    QuitCase{Desktop::bare, Quit::signal, false, true}, QuitCase{Desktop::openbox, Quit::keys, true, true},
                    QuitCase{Desktop::openbox, Quit::menu, true, true}, QuitCase{Desktop::openbox, Quit::tray, true, true},
                    QuitCase{Desktop::openbox, Quit::signal, true, true},
                    QuitCase{Desktop::openbox, Quit::tray, false, true}),
    quitName);

class RealDesktopScreens : public testing::TestWithParam<Desktop> {
protected:
    void SetUp() override
    {
        if (auto missing = missingTool(GetParam()))
            return test::missingRequirement(*missing);
        if (::access("/usr/bin/git", X_OK) != 0)
            return test::missingRequirement("/usr/bin/git is missing");
    }
};

// "Acme App" with a ready connection one of whose tools is described at length.
Project describedAtLength()
{
    auto project = test::teamProject();
    auto shop = test::connectorWithTools("c1", "ready", "Shop", 4);
    shop.tools[0].description = "Lists the orders of the shop, newest first, with their customer, their lines, their "
                                "payment and their shipping; filters by date, status, customer or total, and pages "
                                "through the results a hundred at a time, each page carrying the cursor of the next.";
    project.connectors = {shop};
    return project;
}

TEST_P(RealDesktopScreens, SheetsFitTheirContentAndTheConnectionsTabTheWindow)
{
    if (IsSkipped())
        return;
    DesktopRun run(GetParam(), GetParam() == Desktop::openbox);
    test::FakeProjectCloud projects(run.cloud);
    run.cloud.setProjects({describedAtLength()});
    run.cloud.setEscalations({test::escalation("esc-1", "open", "p1", "developer")});
    test::FakeJournalCloud journal(run.cloud);
    journal.setJournal(test::sampleJournal());
    journal.setEveryWeek(test::sampleSummary());
    test::TemporaryGitRepository repository;
    try {
        run.start();
    } catch (const std::exception& error) {
        FAIL() << error.what() << run.report();
    }
    auto& driver = run.driver();

    try {
        // The new project's second step: its address, its secret and Done all inside the sheet.
        driver.press("radio button", driver.findStarting("radio button", "Projects"));
        driver.press("push button", "New project", 30);
        driver.setText("text", "Repository on studio-desk", repository.path().string());
        driver.setText("text", "Name", "Harbor Two");
        driver.press("push button", "Create project");
        driver.waitName("Harbor Two is ready", 30);
        ASSERT_TRUE(projects.waitUntil([](const auto& now) { return !now.secrets.empty(); }, 30s)) << run.report();
        auto secret = projects.snapshot().secrets.at(0);
        auto sheet = run.extents("dialog", "New project");
        EXPECT_EQ(sheet.width, 560) << sheet.text();
        for (const auto& shown : {secret, run.cloud.url() + "/v1/events/p-1"}) {
            auto words = run.extents("label", shown);
            EXPECT_TRUE(sheet.holds(words)) << shown << " at " << words.text() << " in the sheet at " << sheet.text();
        }
        auto done = run.extents("push button", "Done");
        EXPECT_TRUE(sheet.holds(done)) << "Done at " << done.text() << " in the sheet at " << sheet.text();
        driver.press("push button", "Done");

        if (GetParam() == Desktop::openbox) {
            // The tray window: a popup the window manager does not list, its card's first line
            // inside the card, closed by a click elsewhere.
            driver.call({{"op", "clickTrayIcon"}});
            auto popup = Box::of(driver.call({{"op", "extents"}, {"name", std::string(TrayText::trayPopupName)}}));
            auto listed = driver.call({{"op", "managedWindows"}})["windows"];
            EXPECT_EQ(listed.size(), 1u) << "the window manager lists " << listed.dump();
            auto cardBox = Box::of(
                driver.call({{"op", "extents"}, {"role", "filler"}, {"nameStarts", "Developer"}, {"within", trayPopup()}}));
            auto source = Box::of(
                driver.call({{"op", "extents"}, {"role", "label"}, {"nameStarts", "Developer"}, {"within", trayPopup()}}));
            EXPECT_TRUE(cardBox.holds(source)) << "the first line at " << source.text() << " in the card at " << cardBox.text();
            EXPECT_TRUE(popup.holds(cardBox)) << "the card at " << cardBox.text() << " in the popup at " << popup.text();
            auto window = run.window();
            driver.call({{"op", "clickAt"}, {"x", window.x + window.width / 2}, {"y", window.y + window.height / 2}});
            driver.call({{"op", "waitGone"}, {"name", std::string(TrayText::trayPopupName)}});
        }

        // At the window's least size, the Connections tab of a tool described at length keeps
        // everything inside the window, and a mode menu opens inside the screen.
        driver.call({{"op", "resizeWindow"}, {"width", 960}, {"height", 600}});
        Box window;
        for (auto deadline = MonotonicClock::steady().now() + 20s;
             window.width != 960 && MonotonicClock::steady().now() < deadline;)
            window = run.window();
        ASSERT_EQ(window.width, 960) << window.text() << run.report();
        // Every section's page and every tab of the project page within the window's width,
        // with no horizontal scroll bar, once what it loads is shown.
        auto expectWithin = [&](const std::string& page) {
            auto beyond = driver.call({{"op", "beyond"}, {"x", window.x}, {"width", window.width}})["elements"];
            EXPECT_TRUE(beyond.empty()) << page << " at " << window.text() << ": " << beyond.dump();
        };
        const auto journalTitle = test::sampleJournal().front().title;
        for (const auto& [section, shown] : std::vector<std::pair<std::string, std::string>>{
                 {"Inbox", "1 decision needs you"}, {"Journal", journalTitle}, {"Summary", "Week of "},
                 {"Settings", "Connect a computer"}, {"Projects", "Acme App"}}) {
            driver.press("radio button", driver.findStarting("radio button", section, 30));
            driver.call({{"op", "find"}, {"nameStarts", shown}, {"timeout", 30}});
            expectWithin(section);
        }
        driver.press("push button", "Acme App", 30);
        for (const auto& [tab, shown] : std::vector<std::pair<std::string, std::string>>{
                 {"Team", "Daily 07:30"}, {"Goals", "Edit goals"}, {"Instructions", "PROJECT INSTRUCTIONS"},
                 {"Connections", "list_items_0"}}) {
            driver.press(driver.controlRole(tab, 30), tab);
            driver.call({{"op", "find"}, {"nameStarts", shown}, {"timeout", 30}});
            expectWithin("the project's " + tab);
        }
        // The long description wraps in its painted row, read with the row.
        auto described = driver.call({{"op", "find"}, {"role", "list item"}, {"name", "list_items_0"}, {"timeout", 30}});
        EXPECT_NE(described.value("description", "").find("Lists the orders of the shop"), std::string::npos)
            << described.dump();
        for (const auto& [role, name] : std::vector<std::pair<std::string, std::string>>{
                 {"list item", "list_items_0"},
                 {"push button", "Add connection"}, {"push button", "Edit"}, {"push button", "Refresh tools"},
                 {"push button", "Remove"}, {"push button", "Read-only mode"}, {"push button", "list_items_0 mode"}}) {
            auto control = run.extents(role, name);
            EXPECT_LE(control.x + control.width, window.x + window.width + 1)
                << name << " at " << control.text() << " beyond the window at " << window.text();
        }
        driver.press("push button", "list_items_0 mode");
        auto menu = Box::of(driver.call({{"op", "extents"}, {"role", "popup menu"}, {"nameStarts", ""}}));
        EXPECT_TRUE((Box{0, 0, 1280, 1024}).holds(menu)) << "the menu at " << menu.text();
        EXPECT_LE(menu.x + menu.width, window.x + window.width + 1) << "the menu at " << menu.text();
    } catch (const std::exception& error) {
        FAIL() << error.what() << run.report();
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, RealDesktopScreens, testing::Values(Desktop::bare, Desktop::openbox),
                         [](const testing::TestParamInfo<Desktop>& info) { return test::desktopName(info.param); });

}
}
