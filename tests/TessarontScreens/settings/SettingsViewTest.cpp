// The settings page and its sheets on the offscreen platform, over a settings model whose calls
// the test ends one by one: one sheet at a time, Return saving and Escape cancelling, a name of
// 81 characters refused, "Delete account" never pressed by Return and disabled while any
// account call runs, a save ending after its sheet was closed never closing a newer one, and
// the computers section's rows and chips with the agents of the online computer; assistive
// technology that counted the page's children before "Connect a computer" asks for one after.
#include "TessarontKit/account/AuthService.h"
#include "TessarontKit/settings/SettingsModel.h"
#include "TessarontKit/account/SignInError.h"
#include "TessarontKit/computers/ConnectModel.h"
#include "TessarontKit/computers/LoginItem.h"
#include "TessarontKit/computers/ComputersModel.h"
#include "TessarontScreens/computers/ComputerRow.h"
#include "TessarontScreens/computers/ConnectThisComputerView.h"
#include "TessarontScreens/controls/Chip.h"
#include "TessarontScreens/controls/FormField.h"
#include "TessarontScreens/controls/TessarontButton.h"
#include "TessarontScreens/controls/ToggleSwitch.h"
#include "TessarontScreens/settings/SettingsSections.h"
#include "TessarontScreens/settings/DeleteSheet.h"
#include "TessarontScreens/settings/EmailSheet.h"
#include "TessarontScreens/settings/MethodsSheet.h"
#include "TessarontScreens/settings/NameSheet.h"
#include "TessarontScreens/settings/PasswordSheet.h"
#include "TessarontScreens/settings/ZoneSheet.h"
#include "TessarontScreens/settings/SettingsView.h"
#include "TessarontRunner/loop/CredentialStore.h"
#include "tests/support/ComputerSamples.h"
#include "tests/support/MemorySecretStore.h"
#include "tests/support/ModelHarness.h"
#include "tests/support/OffscreenApplication.h"
#include "tests/support/QuietLog.h"
#include "tests/support/RouteTransport.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestPageContext.h"
#include "tests/support/WidgetChecks.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

namespace tessaront {
namespace {

// An account session that records each call and ends it as the test says.
class RecordingAuth final : public AccountAuth {
public:
    // The sheets take the signed-in user from the observable handed to them beside the session, so
    // the session itself may answer with nobody.
    std::optional<SignedInUser> currentUser() const override { return std::nullopt; }
    // Each override writes its verb, one space and the argument exactly as it came. A test
    // compares the whole list, so stray spaces show: two typed spaces before an address give three
    // after "email".
    void connect(const std::string& provider, const CancellationToken&) override { act("connect " + provider); }
    void remove(const std::string& provider, const CancellationToken&) override { act("remove " + provider); }
    void setPassword(const std::string& password, const CancellationToken&) override { act("password " + password); }
    void changeEmail(const std::string& email, const CancellationToken&) override { act("email " + email); }

    std::vector<std::string> calls;
    // Runs inside every recorded call. The empty default lets the call succeed; a test that puts a
    // throwing function here makes the call fail with that error.
    std::function<void()> outcome = [] {};

private:
    // The call is noted before the outcome runs, so a call that throws is still in the list.
    void act(std::string call) {
        calls.push_back(std::move(call));
        outcome();
    }
};

// An account session whose Google sign-in this build cannot make and whose Apple sign-in waits
// for the browser until it is cancelled.
class BrowserAuth final : public AccountAuth {
public:
    std::optional<SignedInUser> currentUser() const override { return std::nullopt; }
    // Only "google.com" is refused. The other providers pass this check and go on to connect.
    bool canConnect(const std::string& provider) const override { return provider != "google.com"; }
    // Nothing blocks here: the call is noted, then the token is looked at once. The wait that the
    // test sees comes from the pool, which holds the work until the test runs it. An empty list
    // therefore proves that connect was not reached at all.
    void connect(const std::string& provider, const CancellationToken& cancel) override {
        calls.push_back("connect " + provider);
        if (cancel.isCancelled())
            throw CancelledError();
    }
    void remove(const std::string&, const CancellationToken&) override {}
    void setPassword(const std::string&, const CancellationToken&) override {}
    void changeEmail(const std::string&, const CancellationToken&) override {}

    std::vector<std::string> calls;
};

// The session behind the fixture's page. Each change returns at once without throwing, which
// counts as success, and leaves no record; tests that look at the calls bring their own session.
class NoAuth final : public AccountAuth {
public:
    std::optional<SignedInUser> currentUser() const override { return std::nullopt; }
    void connect(const std::string&, const CancellationToken&) override {}
    void remove(const std::string&, const CancellationToken&) override {}
    void setPassword(const std::string&, const CancellationToken&) override {}
    void changeEmail(const std::string&, const CancellationToken&) override {}
};

// The answer to loads and to saves alike. After a save the server still says "Ada", so a test of a
// save has to look at the body of the request and not at the name the model holds afterwards.
constexpr const char* settingsBody =
    R"({"name":"Ada","notifications":{"runnerSilent":true,"urgent":true,"weeklySummary":false},"timeZone":"Europe/Berlin"})";

using test::computer;

// Gives each test a loaded settings model and a page already on screen. Work started by a click
// stays in the pool until finishCalls() runs it, so a test can look at the busy state between the
// press and its end.
class SettingsViewTest : public testing::Test, protected test::ModelHarness, protected test::ApiHarness {
protected:
    // The order matters: routes are answered before the first load, both models exist before
    // services() copies them into the page, and the settings are loaded before the page is built.
    // The window is made active so that keys and focus behave as for a person, and the last
    // finishCalls() ends whatever showing the page started.
    SettingsViewTest() {
        transport->answer("GET /v1/account", 200, settingsBody);
        transport->answer("PUT /v1/account", 200, settingsBody);
        transport->answer("DELETE /v1/account", 204);
        // The page starts without computers. A test that wants some seeds the model or sets
        // another answer for this route.
        transport->answer("GET /v1/runners", 200, R"({"runners":[]})");
        settings = SettingsModel::create(AccountRepository(api()), {queue, pool}, [] {});
        runners = ComputersModel::create(ComputerRepository(api()), {queue, pool}, [] {});
        settings->load();
        finishCalls();
        window.resize(1280, 800);
        // The window is the Qt parent and deletes the page, so the plain pointer is never deleted
        // by the fixture.
        view = new SettingsView(services(), page.context, &window);
        view->resize(1280, 800);
        window.show();
        QApplication::setActiveWindow(&window);
        settle();
        finishCalls();
    }
    // A sheet left open by a test is closed while the models, the host and the page context still
    // exist; settle() then carries out deletions that were put off, before the members go.
    ~SettingsViewTest() override {
        host.dismiss();
        settle();
    }
    // Ends every call, also those a finished call started (the settings load after the computers).
    void finishCalls() {
        // A round that did any work is followed by another. If a call's result on the queue starts
        // a second call, the next round runs that one, and the loop ends at a round that counts 0.
        // The two sides of the sum may be evaluated in either order: a result missed by drain() is
        // picked up in the next round, because runAll() already made the sum positive.
        while (pool.runAll() + queue.drain() > 0)
            settle();
        settle();
    }
    // Types text into a field as a person would.
    static void type(QWidget* editor, const QString& text) {
        // The cast is unchecked, so the widget must be a QLineEdit. The old text is selected and
        // removed first, so the new text replaces it. Key presses also raise the signals of an
        // edit by the user, which setText() does not.
        static_cast<QLineEdit*>(editor)->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, text);
    }
    // Handles pending events but runs no pool work, so a call under way stays under way.
    static void settle() {
        QApplication::processEvents();
        // processEvents() does not carry out deleteLater() by itself. Without this line a closed
        // sheet could stay among the widgets and still be found.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Null has two meanings: no dialog is open, or the open one holds another kind of sheet.
    // Callers assert on the result before they use it where the kind of sheet is the point of the
    // test.
    template <typename Sheet>
    Sheet* shown() {
        return host.dialog() ? host.dialog()->findChild<Sheet*>() : nullptr;
    }

    // Must stay the first member. Members are built in the order they are declared, and Qt needs
    // its application before the window below can be made.
    QApplication& app = test::offscreenApplication();
    std::shared_ptr<SettingsModel> settings;
    std::shared_ptr<ComputersModel> runners;
    // Starts with a password as the only sign-in method. The page and the sheets are given this
    // same observable, so a test changes the account with user.set().
    Observable<std::optional<SignedInUser>> user{SignedInUser{"u1", "ada@example.org", {"password"}}};
    NoAuth auth;
    // The page's clock reads this member each time it is asked, through the function given to
    // WallClock below. Adding to it moves the time for a page that already exists.
    Instant now = *parseTimestamp("2026-03-02T09:30:00Z");
    QWidget window;
    // Built from the window and in turn handed to the page context, so window, host and page have
    // to be declared in this order.
    SheetHost host{window};
    test::TestPageContext page{{queue, pool}, host, WallClock([this] { return now; }, *date::locate_zone("UTC"))};
    SettingsView* view = nullptr;

    // Every result shares the same settings and computers models, so a test can build a second
    // page over them. Hooks such as connectScreen and chooseExportFile are set on the returned
    // value before the page takes it. Call it only once both models have been created.
    SettingsView::Services services() {
        return {settings, runners, nullptr, user, auth, [this] { return AuthStep::create({queue, pool}); },
                {},       {},      {},      {}};
    }
};

// Two ways out of the same sheet: Escape, which ends it without a save, and Return, which keeps it
// open until the save has ended.
TEST_F(SettingsViewTest, OneSheetAtATimeWithReturnAndEscape) {
    ASSERT_TRUE(view->open(SettingsSheet::name));
    settle();
    EXPECT_FALSE(view->open(SettingsSheet::zone)); // another sheet waits until this one is gone
    auto* name = shown<NameSheet>();
    ASSERT_TRUE(name);
    EXPECT_EQ(name->field()->text(), "Ada");
    QTest::keyClick(host.dialog(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(host.showing());

    ASSERT_TRUE(view->open(SettingsSheet::name));
    settle();
    name = shown<NameSheet>();
    auto* editor = static_cast<QLineEdit*>(name->field()->editor());
    // Both sides of the limit: 81 characters can be typed but switch Save off, and 80 switch it on
    // again. The field itself does not cut the text.
    type(editor, QString(81, QChar('a')));
    EXPECT_FALSE(name->saveButton()->isEnabled());
    type(editor, QString(80, QChar('a')));
    EXPECT_TRUE(name->saveButton()->isEnabled());
    QTest::keyClick(editor, Qt::Key_Return);
    // The request is still in the pool here. The sheet stays open and Save is off, so a second
    // press cannot start another save.
    EXPECT_TRUE(settings->state().work.busy());
    EXPECT_FALSE(name->saveButton()->isEnabled());
    finishCalls();
    EXPECT_FALSE(host.showing()); // saved: the sheet closed
    // The save must be the last request sent, so nothing may be loaded again after it. The body is
    // searched for the 80 letters because the answer would say "Ada" in any case.
    auto routes = transport->sent();
    ASSERT_FALSE(routes.empty());
    EXPECT_EQ(routes.back().route, "PUT /v1/account");
    EXPECT_NE(routes.back().body.find(std::string(80, 'a')), std::string::npos);
}

TEST_F(SettingsViewTest, ASaveEndingAfterItsSheetClosedLeavesANewerSheetOpen) {
    ASSERT_TRUE(view->open(SettingsSheet::name));
    settle();
    // Return without any edit still sends the name, and the one pending call is the save that has
    // to outlive its sheet.
    QTest::keyClick(static_cast<QLineEdit*>(shown<NameSheet>()->field()->editor()), Qt::Key_Return);
    ASSERT_EQ(pool.pending(), 1u);
    QTest::keyClick(host.dialog(), Qt::Key_Escape); // closed while the save runs
    // Only settle() here. finishCalls() would end the save before the newer sheet is open, and the
    // test would prove nothing.
    settle();
    ASSERT_TRUE(view->open(SettingsSheet::zone));
    settle();
    auto* zone = shown<ZoneSheet>();
    ASSERT_TRUE(zone);
    finishCalls(); // the name's save ends now
    EXPECT_TRUE(host.showing());
    // Comparing the pointer shows that it is the same sheet, not one closed and opened again.
    EXPECT_EQ(shown<ZoneSheet>(), zone);
}

TEST_F(SettingsViewTest, DeleteIsNeverTheDefaultAndWaitsForEveryRunningCall) {
    ASSERT_TRUE(view->open(SettingsSheet::deleteAccount));
    settle();
    auto* sheet = shown<DeleteSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->warning()->text(),
              "This deletes 0 projects with their journal, escalations and hypotheses, unpairs 0 computers and signs out "
              "every device. It cannot be undone.");
    // Sent to the dialog, where a default button would react. An empty pool shows that no request
    // was started.
    QTest::keyClick(host.dialog(), Qt::Key_Return);
    EXPECT_EQ(pool.pending(), 0u); // Return deleted nothing
    // The result is ignored; what counts is that a call is running. It starts on the model and not
    // in the sheet, so the button has to follow the work of the model as a whole.
    settings->exportData([](const EndedWith<std::string>&) {}); // a call started elsewhere
    EXPECT_FALSE(sheet->deleteButton()->isEnabled());
    finishCalls();
    EXPECT_TRUE(sheet->deleteButton()->isEnabled());
    QTest::mouseClick(sheet->deleteButton(), Qt::LeftButton);
    // The delete call switches its own button off as well, so a second click cannot send it twice.
    EXPECT_FALSE(sheet->deleteButton()->isEnabled());
    finishCalls();
    EXPECT_FALSE(host.showing()); // deleted: closed
}

TEST_F(SettingsViewTest, ZoneSearchAndTheComputersWithTheOnlineOnesAgents) {
    ASSERT_TRUE(view->open(SettingsSheet::zone));
    settle();
    auto* zone = shown<ZoneSheet>();
    // The typed space has to match the underscore in the zone's name, and the filter has to leave
    // exactly this one zone.
    type(zone->searchField()->editor(), QStringLiteral("New York"));
    ASSERT_EQ(zone->listed(), std::vector<std::string>{"America/New_York"});
    // The sign is U+2212, the true minus, not a hyphen. New York is behind UTC all year, so the
    // check holds in summer and winter.
    EXPECT_TRUE(zone->offsetShown(0).startsWith(QString::fromUtf8("UTC\u2212")));
    zone->choose("America/New_York");
    EXPECT_EQ(zone->chosen(), "America/New_York");
    host.dismiss();
    settle();

    // The third argument is the last heartbeat, judged against a clock at 09:30 on 2 March. "old
    // desk" was last heard on 27 February and is offline; "studio" was heard at 09:29, one minute
    // ago, and is online.
    auto offline = computer("r1", "old desk", "2026-02-27T10:00:00Z");
    auto online = computer("r2", "studio", "2026-03-02T09:29:00Z");
    // The second flag alone tells the two agents apart: set, the chip reads "Done"; not set, it
    // reads "Waiting". Both rows come from the online computer, as the offline one is given no
    // agents here.
    online.executors = std::vector<ExecutorStatus>{{Executor::claudeCode, true, true}, {Executor::codex, true, false}};
    // seed() puts the list into the model directly, so no request has to be answered and settle()
    // is enough for the page to follow.
    runners->seed(ComputersState{std::vector<Runner>{offline, online}, {}});
    settle();
    auto* computers = view->computers();
    using Part = ComputerRow::Part;
    ASSERT_EQ(computers->rowCount(), 2);
    EXPECT_EQ(computers->row(0)->text(Part::chip), "Offline");
    EXPECT_EQ(computers->row(0)->text(Part::line), "Linux · offline since 27 Feb 10:00");
    EXPECT_EQ(computers->row(1)->text(Part::chip), "Online");
    EXPECT_EQ(view->executors()->rowCount(), 2);
    EXPECT_EQ(view->executors()->chip(0)->label(), "Done");
    EXPECT_EQ(view->executors()->chip(1)->label(), "Waiting");
    // The clock moves to 09:35, which makes the heartbeat of 09:29 six minutes old. No new list
    // arrives: retime() alone has to work out the chip again from the time.
    now += std::chrono::seconds(300);
    computers->retime();
    EXPECT_EQ(computers->row(1)->text(Part::chip), "Offline");

    // A longer list arriving while the page is shown gets the room its rows need.
    runners->seed(ComputersState{std::vector<Runner>{offline, online, computer("r3", "build box", std::nullopt)}, {}});
    settle();
    ASSERT_EQ(computers->rowCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // One pixel of slack for rounding in the layout. A row squeezed into the space of the
        // shorter list would fall well below its size hint.
        EXPECT_GE(computers->row(i)->height(), computers->row(i)->sizeHint().height() - 1);
    }
}

// A runner that does nothing. start() drops its callback, so no end is ever reported, and stop()
// says at once that it has stopped, so taking the host down has nothing to wait for.
struct IdleStart final : RunnerStart {
    void start(std::function<void(End)>) override {}
    bool stop(std::chrono::milliseconds) override { return true; }
    bool isBusy() const override { return false; }
    std::optional<std::chrono::system_clock::time_point> lastHeartbeat() const override { return std::nullopt; }
};

// Reads as switched off whatever is called, so connecting leaves the login settings of the machine
// running the test untouched.
struct NoLoginItem final : LoginItem {
    bool enabled() const override { return false; }
    void enable() override {}
    void disable() override {}
};

// "Connect a computer", then "Connect this computer" on the connect screen: once the computer is
// connected the page comes back, listing it.
TEST_F(SettingsViewTest, AComputerConnectedFromTheConnectScreenBringsThePageBack) {
    // The store, the log and, further down, the login item are declared before the objects that
    // use them, and so outlive them.
    MemorySecretStore secrets;
    test::QuietLog log;
    RunnerHost::Services hostPieces{{queue, pool}, secrets, log};
    hostPieces.probe = [](std::stop_token) { return std::vector<ExecutorStatus>{{Executor::claudeCode, true, true}}; };
    hostPieces.machineName = [] { return std::string("desk"); };
    // Pairing ignores the code and stores credentials for runner "r2". The list answered further
    // down holds the same id, so the computer listed is the one just connected.
    hostPieces.pair = [](const std::string&, const std::string&, const CredentialStore& store) {
        store.save({"http://127.0.0.1:9", "r2", "t2"});
    };
    hostPieces.makeStart = [](const Credentials&) { return std::make_unique<IdleStart>(); };
    auto runnerHost = RunnerHost::create(hostPieces);
    NoLoginItem login;
    auto connectModel = ConnectModel::create({queue, pool}, runnerHost, runners, login, [] {});
    auto pieces = services();
    // The function holds its own reference to the model, so the model lives as long as the page
    // can still open the screen. Both callbacks are moved into the view: one leads back, the other
    // reports the connection.
    pieces.connectScreen = [connectModel](std::function<void()> onBack, std::function<void()> onConnected,
                                          QWidget* parent) -> QWidget* {
        return new ConnectThisComputerView(connectModel, "desk", "Debian GNU/Linux 12", std::move(onBack), parent,
                                           std::move(onConnected));
    };
    // A second page beside the fixture's, because the connect hook has to be in place before the
    // page is built. It is local and goes before its parent window does.
    SettingsView settingsPage(std::move(pieces), page.context, &window);
    settingsPage.resize(1280, 800);
    settingsPage.show();
    finishCalls();

    test::named<QAbstractButton>(settingsPage, "Connect a computer")->click();
    finishCalls();
    ASSERT_TRUE(settingsPage.connecting());
    transport->answer("POST /v1/runner/pairing-codes", 200,
                      R"({"code":"AB2CD3","expiresAt":"2026-01-01T00:10:00Z","status":"open"})");
    // Takes the place of the fixture's empty list. It has to be set before the click, since the
    // list is loaded again as part of connecting.
    transport->answer("GET /v1/runners", 200,
                      R"({"runners":[{"id":"r2","machineName":"desk","platform":"linux","pairedAt":"2026-01-01T00:00:00Z"}]})");
    auto* connect = test::named<QAbstractButton>(settingsPage, "Connect this computer");
    ASSERT_NE(connect, nullptr);
    connect->click();
    finishCalls();
    EXPECT_TRUE(connectModel->isConnected());
    EXPECT_FALSE(settingsPage.connecting()) << "the page shows again";
    EXPECT_EQ(settingsPage.computers()->rowCount(), 1);
    // The test lets go of its own handles first, then runs whatever is still queued while the
    // store, the log and the login item exist.
    connectModel.reset();
    runnerHost.reset();
    finishCalls();
}

// A screen reader counts the settings page's children, then the connect screen takes the page's
// place (its scroll bar goes with it) before the reader asks for the last one it counted.
TEST_F(SettingsViewTest, ChildrenCountedBeforeTheConnectScreenAreAskedForAfter) {
    auto pieces = services();
    // Both callbacks are ignored, as this test never leaves the screen. A content 3000 high in a
    // page of 800 makes sure that the scroll area needs its vertical bar.
    pieces.connectScreen = [](std::function<void()>, std::function<void()>, QWidget* parent) -> QWidget* {
        auto* screen = new QScrollArea(parent);
        auto* tall = new QWidget;
        tall->setMinimumHeight(3000);
        screen->setWidget(tall);
        return screen;
    };
    SettingsView connecting(std::move(pieces), page.context, &window);
    connecting.resize(1280, 800);
    connecting.show();
    // The fixture's page has the same size in the same window; this one is brought in front of it.
    connecting.raise();
    settle();
    // Only direct children are searched, so a scroll area deeper in the page cannot be taken by
    // mistake. From here on the name page means this widget and hides the fixture's member.
    auto* page = connecting.findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(page, nullptr);
    // The same interface object is used before and after the switch, as a screen reader would keep
    // it.
    auto* reader = QAccessible::queryAccessibleInterface(page);
    ASSERT_NE(reader, nullptr);
    const int counted = reader->childCount();
    ASSERT_EQ(counted, 2); // the viewport and the scroll bar

    auto* connect = test::named<QAbstractButton>(connecting, "Connect a computer");
    ASSERT_NE(connect, nullptr);
    QTest::mouseClick(connect, Qt::LeftButton);
    settle();
    // The page is hidden but not deleted, so the reader's interface still has a living widget
    // behind it.
    ASSERT_FALSE(page->isVisible());
    EXPECT_EQ(reader->childCount(), 1);
    // Runs to the old count of 2. Index 0 must still give the viewport, and lead back to 0 when
    // asked by child; index 1 is now past the end and must give null.
    for (int index = 0; index < counted; ++index) {
        SCOPED_TRACE(index);
        auto* child = reader->child(index);
        if (index < reader->childCount()) {
            ASSERT_NE(child, nullptr);
            EXPECT_EQ(child->object(), page->viewport());
            EXPECT_EQ(reader->indexOfChild(child), index);
        } else {
            EXPECT_EQ(child, nullptr);
        }
    }

    // The connect screen's own scroll area: its bar is counted while it is shown.
    auto* screen = connecting.findChildren<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly).value(1);
    // value(1) gives null when there is only one scroll area, where indexing would go out of
    // range.
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->isVisible());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(screen)->childCount(), 2);
}

// This computer has no push service: the switches say what it does itself.
TEST_F(SettingsViewTest, TheNotificationSwitchesSayWhatThisComputerDoes) {
    // Both sentences are matched word for word, so a change of the page's wording has to be made
    // here too.
    for (const char* detail : {"Notify here with Approve and Reject while Tessaront runs",
                               "Notify here after 30 minutes without a heartbeat"}) {
        SCOPED_TRACE(detail);
        EXPECT_NE(test::named<QLabel>(*view, detail), nullptr);
    }
}

// Connect in the sign-in methods sheet, as on the sign-in screen: a sign-in this build cannot make
// says so at once, and one that waits for the browser can be given up.
TEST_F(SettingsViewTest, TheMethodsSheetsConnectSaysNotSetUpAtOnceAndCanBeCancelled) {
    BrowserAuth session;
    AccountSheetServices account{user, session, AuthStep::create({queue, pool})};
    // Built without the sheet host and shown as a window of its own, because isVisible() is false
    // for a widget whose window is not shown.
    MethodsSheet sheet(account, [] {}, [] {});
    sheet.show();
    settle();
    // Hidden until a Connect waits, so found by its name alone.
    QAbstractButton* cancel = nullptr;
    for (auto* button : sheet.findChildren<QAbstractButton*>())
        if (button->accessibleName() == "Cancel")
            cancel = button;
    ASSERT_NE(cancel, nullptr);
    EXPECT_FALSE(cancel->isVisible());

    // Rows have a fixed order: 0 is Apple, 1 is Google and 2 is the password. Google is turned
    // down by canConnect() before anything reaches the pool, and the other rows stay usable.
    sheet.rowButton(1)->click(); // Google
    EXPECT_EQ(sheet.errorLine()->text(), "Sign in with Google is not set up in this build.");
    EXPECT_EQ(pool.pending(), 0u);
    EXPECT_TRUE(sheet.rowButton(0)->isEnabled());

    // The call now sits in the pool, which is what keeps the sheet busy. The earlier message about
    // Google goes as soon as the new attempt starts.
    sheet.rowButton(0)->click(); // Apple: the browser sign-in waits
    EXPECT_FALSE(sheet.errorLine()->isVisible());
    EXPECT_FALSE(sheet.rowButton(0)->isEnabled());
    ASSERT_TRUE(cancel->isVisible());
    EXPECT_TRUE(cancel->isEnabled());
    // The press comes before the pool has run. finishCalls() then ends work that is already
    // cancelled, and the sheet has to return to rest without a message.
    cancel->click();
    finishCalls();
    EXPECT_FALSE(sheet.step().state().busy());
    EXPECT_FALSE(cancel->isVisible());
    EXPECT_FALSE(sheet.errorLine()->isVisible()) << "a sign-in given up says nothing";
    EXPECT_TRUE(sheet.rowButton(0)->isEnabled());
    EXPECT_TRUE(session.calls.empty()) << "given up before it reached the session";
}

// By keyboard alone: a filter typed, Down into the list, Return saves the zone in view.
TEST_F(SettingsViewTest, TheZoneSheetChoosesByFilterDownAndReturn) {
    ASSERT_TRUE(view->open(SettingsSheet::zone));
    settle();
    auto* zone = shown<ZoneSheet>();
    ASSERT_TRUE(zone);
    auto* search = zone->searchField()->editor();
    search->setFocus();
    // Lower case on purpose: the filter must ignore case. At least two zones have to match,
    // because the test goes on to the second row.
    QTest::keyClicks(search, "america/n");
    ASSERT_GE(zone->listed().size(), 2u);
    const auto second = zone->listed()[1];
    QTest::keyClick(search, Qt::Key_Down);
    EXPECT_TRUE(zone->row(0)->hasFocus());
    // Down, Up and Down again end on the second row, so both directions are walked before the
    // choice is made.
    QTest::keyClick(zone->row(0), Qt::Key_Down);
    QTest::keyClick(zone->row(1), Qt::Key_Up);
    QTest::keyClick(zone->row(0), Qt::Key_Down);
    ASSERT_TRUE(zone->row(1)->hasFocus());
    QTest::keyClick(zone->row(1), Qt::Key_Return);
    finishCalls();
    EXPECT_FALSE(host.showing()) << "saved: the sheet closed";
    auto routes = transport->sent();
    ASSERT_FALSE(routes.empty());
    EXPECT_EQ(routes.back().route, "PUT /v1/account");
    // The zone is read from the list before it is chosen, so the test does not depend on which
    // zones the system's time zone data holds.
    EXPECT_NE(routes.back().body.find("\"timeZone\":\"" + second + "\""), std::string::npos) << routes.back().body;
}

// Return in the email sheet: first it sends the link, then, once the link is sent, it is Done.
TEST_F(SettingsViewTest, ReturnInTheEmailSheetSendsTheLinkAndThenClosesIt) {
    ASSERT_TRUE(view->open(SettingsSheet::email));
    settle();
    auto* sheet = shown<EmailSheet>();
    ASSERT_TRUE(sheet);
    type(sheet->field()->editor(), QStringLiteral("new@example.org"));
    QTest::keyClick(sheet->field()->editor(), Qt::Key_Return);
    finishCalls();
    ASSERT_TRUE(sheet->sentNote()->isVisibleTo(sheet));
    ASSERT_TRUE(host.showing());
    // The first Return went to the field, this one goes to the dialog. It has to work as Done and
    // must not send the link again.
    QTest::keyClick(host.dialog(), Qt::Key_Return);
    settle();
    EXPECT_FALSE(host.showing());
}

// A failed write of the export is the page's message until the next settings call, whose own
// failure then shows in its place and whose success clears the line.
TEST_F(SettingsViewTest, AFailedExportSaysSoUntilTheNextSettingsCall) {
    auto pieces = services();
    // A file where the export's folder would be: the write cannot succeed.
    test::TemporaryFolder folder;
    std::ofstream(folder.path() / "blocker") << "a file";
    // The path leads through "blocker", which is a plain file, so no file can be created below it.
    pieces.chooseExportFile = [&folder](QWidget*, const QString&) -> std::optional<std::filesystem::path> {
        return folder.path() / "blocker" / "tessaront-export.json";
    };
    SettingsView settingsPage(std::move(pieces), page.context, &window);
    settingsPage.resize(1280, 800);
    settingsPage.show();
    finishCalls();
    // The download itself succeeds, so the message can only come from the write.
    transport->answer("GET /v1/account/export", 200, "{}");
    // Shared by both halves of the test. An ASSERT that fails in here leaves only this function,
    // and the test goes on after it.
    auto exportFails = [&] {
        settingsPage.exportData();
        finishCalls();
        ASSERT_TRUE(settingsPage.message()->isVisibleTo(&settingsPage));
        EXPECT_TRUE(settingsPage.message()->text().startsWith("The export was not saved."))
            << settingsPage.message()->text().toStdString();
    };
    exportFails();
    settingsPage.notifications()->toggle(1)->click(); // saved
    finishCalls();
    EXPECT_FALSE(settingsPage.message()->isVisibleTo(&settingsPage));

    exportFails();
    // Set after the second failed export, so that only the save meets the 503. Its words must take
    // the place of the export's message, not be added to it.
    transport->answer("PUT /v1/account", 503);
    settingsPage.notifications()->toggle(1)->click();
    finishCalls();
    EXPECT_EQ(settingsPage.message()->text(), "Tessaront is not answering. Try again.");
}

TEST_F(SettingsViewTest, TheAccountSheetsCheckFirstAndAreBusyWhileTheSessionWorks) {
    RecordingAuth session;
    // Each sheet gets a step of its own, so a busy state cannot pass from one block to the next.
    // The session and the user are shared, which is why later blocks clear the calls first.
    auto account = [&] { return AccountSheetServices{user, session, AuthStep::create({queue, pool})}; };
    {
        SCOPED_TRACE("email");
        int closes = 0;
        EmailSheet sheet(account(), [&] { ++closes; });
        auto* field = sheet.field()->editor();
        // Differs from the account's address only in case and must count as the same. The check is
        // made in the sheet, so the session sees no call.
        type(field, QStringLiteral("ADA@example.org"));
        sheet.primaryButton()->click();
        EXPECT_EQ(sheet.errorLine()->text(), "This is already your email.");
        EXPECT_TRUE(session.calls.empty());
        type(field, QStringLiteral("  new@example.org "));
        sheet.primaryButton()->click();
        EXPECT_FALSE(sheet.primaryButton()->isEnabled());
        EXPECT_FALSE(sheet.field()->isEnabled());
        EXPECT_FALSE(sheet.errorLine()->isVisibleTo(&sheet));
        finishCalls();
        ASSERT_EQ(session.calls, std::vector<std::string>{"email   new@example.org "}); // as typed: the session trims
        EXPECT_TRUE(sheet.sentNote()->isVisibleTo(&sheet));
        EXPECT_EQ(sheet.primaryButton()->text(), "Done"); // the only button
        EXPECT_TRUE(sheet.primaryButton()->isEnabled());
        EXPECT_FALSE(sheet.cancelButton()->isVisibleTo(&sheet));
        // A sent link does not close the sheet by itself. The note has to stay until the person
        // presses Done.
        EXPECT_EQ(closes, 0);
        sheet.primaryButton()->click();
        EXPECT_EQ(closes, 1);
        EXPECT_EQ(session.calls.size(), 1u) << "Done sends nothing";
    }
    {
        SCOPED_TRACE("methods");
        session.calls.clear();
        user.set(SignedInUser{"u1", "ada@example.org", {"google.com", "password"}});
        int passwords = 0;
        // The first function is what the password row calls. It is counted, because that row hands
        // over to another sheet and makes no session call.
        MethodsSheet sheet(account(), [&] { ++passwords; }, [] {});
        EXPECT_EQ(sheet.rowDetail(1)->text(), "ada@example.org · Connected");
        EXPECT_TRUE(sheet.rowButton(1)->isEnabled()); // two methods: Google may go
        // The text of the thrown error is shown as it stands, so it has to be written for the
        // person reading it.
        session.outcome = [] { throw SignInError("Keep at least one way to sign in."); };
        sheet.rowButton(1)->click();
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(sheet.rowButton(i)->isEnabled()); // one operation at a time, the password row too
        EXPECT_TRUE(sheet.doneButton()->isEnabled());
        finishCalls();
        EXPECT_EQ(session.calls, std::vector<std::string>{"remove google.com"});
        EXPECT_EQ(sheet.errorLine()->text(), "Keep at least one way to sign in.");
        sheet.rowButton(2)->click();
        EXPECT_EQ(passwords, 1);
        // Success again for the block below, which uses the same session and expects its save to
        // go through.
        session.outcome = [] {};
    }
    {
        SCOPED_TRACE("password");
        session.calls.clear();
        int closes = 0;
        PasswordSheet sheet(account(), [&] { ++closes; });
        // Both rules are broken at once: 7 characters, and a second entry that differs. The length
        // is checked first, so only its message shows.
        sheet.passwordField()->setText("1234567");
        sheet.againField()->setText("different");
        sheet.saveButton()->click();
        EXPECT_EQ(sheet.errorLine()->text(), "Use at least 8 characters.");
        // Ten characters with the two spaces, so the length passes and the comparison with
        // "different" is reached.
        sheet.passwordField()->setText(" 12345678 ");
        sheet.saveButton()->click();
        EXPECT_EQ(sheet.errorLine()->text(), "The passwords do not match.");
        sheet.againField()->setText(" 12345678 ");
        sheet.saveButton()->click();
        EXPECT_FALSE(sheet.saveButton()->isEnabled());
        finishCalls();
        EXPECT_EQ(session.calls, std::vector<std::string>{"password  12345678 "}); // sent with its spaces
        // Unlike the email sheet, this one closes itself once the call has succeeded.
        EXPECT_EQ(closes, 1);
    }
}

}
}
