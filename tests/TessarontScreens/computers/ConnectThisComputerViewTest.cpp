// The connect screen's widget: one press starts one connection, the button alone is disabled
// while it runs (the login switch stays usable), the step label without a back action, the back
// button with one, and an accessible name on every control; built once, so a change of the
// status keeps the rows, the focus and the scroll position; the keyboard focus shown on every
// Tab stop.
#include "TessarontKit/frame/ThreadPool.h"
#include "TessarontKit/computers/ConnectModel.h"
#include "TessarontKit/computers/LoginItem.h"
#include "TessarontScreens/computers/ConnectThisComputerView.h"
#include "TessarontRunner/loop/RunnerLog.h"
#include "tests/support/ManualMainQueue.h"
#include "tests/support/MemorySecretStore.h"
#include "tests/support/OffscreenApplication.h"
#include "tests/support/QuietLog.h"
#include "tests/support/RouteTransport.h"
#include "tests/support/ModelHarness.h"
#include "tests/support/WidgetChecks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace tessaront {
namespace {

using namespace std::chrono_literals;

// Keeps the login setting in memory, so a press on the switch changes nothing on the machine that
// runs the tests, and a test can read the result straight from the flag.
struct SwitchItem final : LoginItem {
    bool on = false;
    bool enabled() const override { return on; }
    void enable() override { on = true; }
    void disable() override { on = false; }
};

using test::named;

// Runs the model against a real thread pool and a transport with set answers. Results come back
// through the manual queue, so nothing reaches the model on the test's thread until a test runs
// that queue.
class ConnectViewTest : public ::testing::Test {
protected:
    ConnectViewTest() {
        // The failing answer ends an attempt at its first request: the model stops being busy, and
        // the button gets its first label back without a whole pairing having to be played
        // through.
        transport->answer("POST /v1/runner/pairing-codes", 500);
        host = RunnerHost::create(RunnerHost::Services{WorkContext{queue, worker}, secrets, log});
        model = ConnectModel::create(WorkContext{queue, worker}, host, runners, item, [] {});
    }
    // The order matters. Releasing the transport first lets a worker stuck in a held request
    // finish; otherwise the wait below would use up its ten seconds. Draining can hand the pool
    // new work, hence the second wait.
    ~ConnectViewTest() override {
        transport->release();
        model.reset();
        host.reset(); // what is still posted finds no host and starts nothing more
        worker.waitIdle(10s);
        queue.drain();
        worker.waitIdle(10s);
    }

    QApplication& app = test::offscreenApplication();
    // Shared with the API client below; the test keeps its own pointer so that it can hold,
    // release and count requests.
    std::shared_ptr<test::RouteTransport> transport = std::make_shared<test::RouteTransport>();
    test::ManualMainQueue queue;
    ThreadPool worker{2};
    MemorySecretStore secrets;
    test::QuietLog log;
    SwitchItem item;
    std::shared_ptr<ComputersModel> runners = ComputersModel::create(
        ComputerRepository(ApiClient("http://127.0.0.1:9", transport, [](TokenRefresh, const CancellationToken&) { return std::optional<std::string>("id"); })),
        WorkContext{queue, worker}, [] {});
    // Declared after the queue, the pool and the stores they are built from, so the host and the
    // model are also destroyed before them.
    std::shared_ptr<RunnerHost> host;
    std::shared_ptr<ConnectModel> model;
};

TEST_F(ConnectViewTest, OnePressOneConnectionAndOnlyTheButtonIsBusy) {
    ConnectThisComputerView view(model, "desk", "Debian GNU/Linux 12");
    view.resize(1280, 800);
    view.show();
    QApplication::processEvents();
    EXPECT_NE(named<QLabel>(view, "STEP 2 OF 2"), nullptr);
    auto* connect = named<QAbstractButton>(view, "Connect this computer");
    ASSERT_NE(connect, nullptr);
    // Held before the first press, so that the request is still unanswered while the busy state is
    // checked.
    transport->hold();
    QTest::mouseClick(connect, Qt::LeftButton);
    QTest::mouseClick(connect, Qt::LeftButton);
    // The request is made on a worker thread, so the test waits for it to arrive before it looks
    // at the button.
    ASSERT_TRUE(transport->waitForRequests(1));
    // The same button object changes its name while busy, which is why the pointer is kept and not
    // looked up again by the old name.
    EXPECT_EQ(connect->accessibleName(), "Connecting…");
    EXPECT_FALSE(connect->isEnabled());
    auto* toggle = named<QAbstractButton>(view, "Open Tessaront at login");
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isEnabled());
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(item.on);
    EXPECT_TRUE(toggle->isChecked());

    transport->release();
    // The end of the attempt is posted to the queue; running it here is what lets busy become
    // false.
    ASSERT_TRUE(queue.runUntil([&] { return !model->state().busy; }));
    // The whole list is compared: a connection started by the second press, or another request
    // after the failure, would add an entry.
    EXPECT_EQ(transport->routes(), std::vector<std::string>{"POST /v1/runner/pairing-codes"});
    EXPECT_TRUE(connect->isEnabled());
    EXPECT_EQ(connect->accessibleName(), "Connect this computer");
    for (auto* control : view.findChildren<QAbstractButton*>())
        EXPECT_FALSE(control->accessibleName().isEmpty());
}

// With a back action given, the label is absent and a "Settings" button takes its place; one click
// must run the action exactly once.
TEST_F(ConnectViewTest, BackActionReplacesTheStepLabel) {
    int back = 0;
    ConnectThisComputerView view(model, "desk", "Debian GNU/Linux 12", [&] { ++back; });
    view.resize(1280, 800);
    view.show();
    QApplication::processEvents();
    EXPECT_EQ(named<QLabel>(view, "STEP 2 OF 2"), nullptr);
    auto* settings = named<QAbstractButton>(view, "Settings");
    ASSERT_NE(settings, nullptr);
    settings->click();
    EXPECT_EQ(back, 1);
}

// A model over a host and a computers model whose work never runs, so the test sets the state.
class ConnectViewStateTest : public ::testing::Test, protected test::ModelHarness {
protected:
    ConnectViewStateTest() {
        host = RunnerHost::create(RunnerHost::Services{WorkContext{queue, pool}, secrets, log});
        model = ConnectModel::create(WorkContext{queue, pool}, host, runners, item, [] {});
    }

    // Builds the state the view draws its tool rows from. In each entry the first flag is
    // installed and the second signed in: true, false reads "Not signed in", and false, false
    // reads "Not installed".
    static ConnectState withTools(std::vector<ExecutorStatus> tools) {
        RunnerHost::Status status;
        status.machineName = "desk";
        status.executors = std::move(tools);
        ConnectState state;
        state.status = std::move(status);
        return state;
    }

    QApplication& app = test::offscreenApplication();
    MemorySecretStore secrets;
    test::QuietLog log;
    SwitchItem item;
    std::shared_ptr<ComputersModel> runners = ComputersModel::create(
        ComputerRepository(ApiClient("http://127.0.0.1:9", std::make_shared<test::RouteTransport>(),
                                   [](TokenRefresh, const CancellationToken&) { return std::optional<std::string>("id"); })),
        WorkContext{queue, pool}, [] {});
    std::shared_ptr<RunnerHost> host;
    std::shared_ptr<ConnectModel> model;
};

TEST_F(ConnectViewStateTest, AStatusChangeKeepsTheRowsTheFocusAndTheScrollPosition) {
    ConnectThisComputerView view(model, "desk", "Debian GNU/Linux 12", [] {});
    view.resize(700, 300); // shorter than the page: it scrolls
    view.show();
    // Without an active window no widget has the application's focus, and the focus check further
    // down would fail.
    QApplication::setActiveWindow(&view);
    QApplication::processEvents();
    EXPECT_NE(test::named<QLabel>(view, "Looking for Claude Code and Codex…"), nullptr);

    model->seed(withTools({{Executor::claudeCode, true, false}, {Executor::codex, false, false}}));
    QApplication::processEvents();
    EXPECT_EQ(test::named<QLabel>(view, "Looking for Claude Code and Codex…"), nullptr);
    // These pointers become null when their widget is deleted, so they tell a kept row from one
    // rebuilt with the same text.
    QPointer<QLabel> claude = test::named<QLabel>(view, "Not signed in. Run claude auth login in a terminal.");
    QPointer<QLabel> codex = test::named<QLabel>(view, "Not installed. Agents can use it once you install it.");
    ASSERT_NE(claude, nullptr);
    ASSERT_NE(codex, nullptr);
    QPointer<QWidget> claudeRow = claude->parentWidget();

    auto* toggle = test::named<QAbstractButton>(view, "Open Tessaront at login");
    ASSERT_NE(toggle, nullptr);
    toggle->setFocus(Qt::TabFocusReason);
    auto* scroll = view.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // With nothing to scroll, the position would stay 0 and the later comparison would prove
    // nothing.
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    auto scrolled = scroll->verticalScrollBar()->value();

    // Claude Code signs in; the codex row's text and the order stay.
    model->seed(withTools({{Executor::claudeCode, true, true}, {Executor::codex, false, false}}));
    // Deletions put off with deleteLater are carried out here, since processEvents alone may leave
    // them pending; a replaced row would otherwise still look alive.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    ASSERT_NE(claude, nullptr) << "the row's texts were rebuilt";
    ASSERT_NE(codex, nullptr);
    EXPECT_EQ(claude->text(), "Installed and signed in");
    EXPECT_EQ(claude->accessibleName(), "Installed and signed in");
    EXPECT_EQ(claude->parentWidget(), claudeRow.data());
    EXPECT_NE(test::named<QWidget>(view, "Ready"), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), toggle);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), scrolled);

    // A tool that is no longer listed loses its row; the other keeps its own.
    model->seed(withTools({{Executor::claudeCode, true, true}}));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Null because the label went with its row, not merely hidden.
    EXPECT_EQ(codex, nullptr);
    EXPECT_NE(claude, nullptr);
}

// The model has its status before the view is built, so a tool row is on the page; the expected
// names show that it adds no Tab stop. They are compared in sorted order, not in the order Tab
// visits them.
TEST_F(ConnectViewStateTest, EveryTabStopShowsTheKeyboardFocus) {
    model->seed(withTools({{Executor::claudeCode, true, true}}));
    ConnectThisComputerView view(model, "desk", "Debian GNU/Linux 12", [] {});
    view.resize(1280, 800);
    view.show();
    QApplication::setActiveWindow(&view);
    QApplication::processEvents();
    auto names = test::expectEveryTabStopShowsFocus(view, 40);
    EXPECT_EQ(names, (QStringList{"Connect this computer", "Open Tessaront at login", "Settings"}));
}

}
}
