// Test label: screens
// The connect screen's widget: one press starts one connection, the button alone is disabled
// while it runs (the login switch stays usable), the step label without a back action, the back
// button with one, and an accessible name on every control.
#include "TessarontKit/app/ThreadPool.h"
#include "TessarontKit/computers/ConnectModel.h"
#include "TessarontKit/computers/LoginItem.h"
#include "TessarontKit/screens/computers/ConnectThisComputerView.h"
#include "TessarontRunner/loop/RunnerLog.h"
#include "tests/support/ManualMainQueue.h"
#include "tests/support/MemorySecretStore.h"
#include "tests/support/OffscreenApplication.h"
#include "tests/support/QuietLog.h"
#include "tests/support/RouteTransport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace tessaront {
namespace {

using namespace std::chrono_literals;

// Presses the real connect view offscreen, so a click goes through the model to a scripted
// transport and the outcome comes back over a queue that the test runs by hand. The fixture gives
// the runner host, the runners model and the connect model the same queue and worker pool, and
// each test builds its own view on that connect model. Holding the transport freezes a connection
// halfway, which lets a test look at the busy state before it releases the answer and runs the
// queue until the model is idle.
struct SwitchItem final : LoginItem {
    bool on = false;
    bool enabled() const override { return on; }
    void enable() override { on = true; }
    void disable() override { on = false; }
};

template <typename Widget>
Widget* named(QWidget& root, const QString& name) {
    // Only a visible match counts, so the view must be shown and its events processed before a
    // lookup. A null result means either no such name or a hidden widget.
    for (auto* widget : root.findChildren<Widget*>())
        if (widget->accessibleName() == name && widget->isVisible())
            return widget;
    return nullptr;
}

class ConnectViewTest : public ::testing::Test {
protected:
    ConnectViewTest() {
        // The pairing request fails with 500, so a connection ends at its first request and the
        // button comes back for another try.
        transport->answer("POST /v1/runner/pairing-codes", 500);
        host = RunnerHost::create(RunnerHost::Services{WorkContext{queue, worker}, secrets, log});
        model = ConnectModel::create(WorkContext{queue, worker}, host, runners, item, [] {});
    }
    ~ConnectViewTest() override {
        // A test that stops early may leave the transport held. Releasing it first lets the worker
        // finish instead of using up the ten seconds below.
        transport->release();
        model.reset();
        host.reset(); // what is still posted finds no host and starts nothing more
        // Workers can post to the queue and drained work can start workers again, hence wait,
        // drain, wait, all while the queue and the pool still exist.
        worker.waitIdle(10s);
        queue.drain();
        worker.waitIdle(10s);
    }

    QApplication& app = test::offscreenApplication();
    std::shared_ptr<test::RouteTransport> transport = std::make_shared<test::RouteTransport>();
    test::ManualMainQueue queue;
    ThreadPool worker{2};
    MemorySecretStore secrets;
    test::QuietLog log;
    SwitchItem item;
    std::shared_ptr<RunnersModel> runners = RunnersModel::create(
        RunnerRepository(ApiClient("http://127.0.0.1:9", transport, [](TokenRefresh, const CancellationToken&) { return std::optional<std::string>("id"); })),
        WorkContext{queue, worker}, [] {});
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
    // Held before the click, so the answer cannot arrive while the busy state is being checked.
    transport->hold();
    QTest::mouseClick(connect, Qt::LeftButton);
    // The queue has not been run since the first click, so the second one must be stopped by what
    // that click changed at once. The single route checked below proves it.
    QTest::mouseClick(connect, Qt::LeftButton);
    ASSERT_TRUE(transport->waitForRequests(1));
    EXPECT_EQ(connect->accessibleName(), "Connecting…");
    EXPECT_FALSE(connect->isEnabled());
    auto* toggle = named<QAbstractButton>(view, "Open Tessaront at login");
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isEnabled());
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(item.on);
    EXPECT_TRUE(toggle->isChecked());

    transport->release();
    ASSERT_TRUE(queue.runUntil([&] { return !model->state().busy; }));
    EXPECT_EQ(transport->routes(), std::vector<std::string>{"POST /v1/runner/pairing-codes"});
    EXPECT_TRUE(connect->isEnabled());
    EXPECT_EQ(connect->accessibleName(), "Connect this computer");
    for (auto* control : view.findChildren<QAbstractButton*>())
        EXPECT_FALSE(control->accessibleName().isEmpty());
}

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

}
}
