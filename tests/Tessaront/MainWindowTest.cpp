// The main window: its size and minimum, the sign-in screen while nobody is signed in, closing
// that only hides it, Quit from its menu running the one quit path, the work that waits for its
// first screen, and the computers loaded when the main view appears and whenever the window
// becomes active again.
#include "Tessaront/MainWindow.h"
#include "TessarontKit/account/AccountServiceConfig.h"
#include "TessarontKit/composition/AppServices.h"
#include "TessarontKit/computers/LoginItem.h"
#include "TessarontKit/frame/ThreadPool.h"
#include "TessarontRunner/loop/RunnerLog.h"
#include "tests/support/ManualMainQueue.h"
#include "tests/support/MemorySecretStore.h"
#include "tests/support/OffscreenApplication.h"
#include "tests/support/QuietLog.h"
#include "tests/support/RouteTransport.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace tessaront {
namespace {

struct NoLoginItem final : LoginItem {
    bool enabled() const override { return false; }
    void enable() override {}
    void disable() override {}
};

// The service graph a main window is built on: signed out and without sign-in set up, or with
// sign-in set up and a session kept from an earlier run, which restoring signs in without a
// request.
struct Graph {
    explicit Graph(bool keptSession) {
        std::optional<AccountServiceConfig> config;
        if (keptSession) {
            config = AccountServiceConfig::fromText(R"({"apiKey":"test-key","projectId":"tessaront-test"})");
            EXPECT_TRUE(config);
            secrets.write(FirebaseSession::secretService, "tessaront-test",
                          R"({"refreshToken":"kept","uid":"user-1","email":"ada@example.com","providers":["password"]})");
        }
        AppServices::Platform platform{queue, secrets, transport, nullptr, nullptr, config, "http://127.0.0.1:9"};
        platform.pool = &pool;
        platform.runnerLog = &log;
        platform.loginItem = &item;
        services = std::make_unique<AppServices>(std::move(platform));
    }
    ~Graph() {
        services.reset();
        pool.waitIdle(std::chrono::seconds(10));
        queue.drain();
    }

    test::ManualMainQueue queue;
    ThreadPool pool;
    MemorySecretStore secrets;
    test::QuietLog log;
    NoLoginItem item;
    std::shared_ptr<test::RouteTransport> transport = std::make_shared<test::RouteTransport>();
    std::unique_ptr<AppServices> services;
};

TEST(MainWindow, SignInWhileSignedOutAndCloseOnlyHides) {
    test::offscreenApplication();
    Graph graph(false);
    int quits = 0;
    {
        MainWindow window(*graph.services, [&] { ++quits; });
        EXPECT_EQ(window.size(), QSize(1280, 800));
        EXPECT_EQ(window.minimumSize(), QSize(960, 600));
        EXPECT_EQ(window.windowTitle(), "Tessaront");
        EXPECT_EQ(window.content(), WindowContent::signIn);
        window.show();
        QApplication::processEvents();
        bool hasEmail = false;
        for (auto* input : window.findChildren<QLineEdit*>())
            hasEmail = hasEmail || input->accessibleName() == "Email";
        EXPECT_TRUE(hasEmail);

        EXPECT_FALSE(window.close()); // refused: only hidden
        EXPECT_FALSE(window.isVisible());

        QAction* quit = nullptr;
        for (auto* menu : window.menuBar()->findChildren<QMenu*>())
            for (auto* action : menu->actions())
                if (action->text() == "&Quit")
                    quit = action;
        ASSERT_NE(quit, nullptr);
        quit->trigger();
        EXPECT_EQ(quits, 1);
    }
}

// Counts the paints of the widgets of a main window's current page, as the application's event
// filters see them, and gives the work that waits for the first screen, which notes how many
// there had been when it ran.
struct PagePaints : QObject {
    explicit PagePaints(QMainWindow& window) : window(window) { qApp->installEventFilter(this); }
    ~PagePaints() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* stack = qobject_cast<QStackedWidget*>(window.centralWidget());
        auto* page = stack ? stack->currentWidget() : nullptr;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && page && widget && (widget == page || page->isAncestorOf(widget)))
            ++count;
        return false;
    }
    std::function<void()> work() {
        return [this] {
            ++runs;
            atRun = count;
        };
    }

    QMainWindow& window;
    int count = 0;
    int runs = 0;
    int atRun = -1;
};

// What the first screen does not need (the tray, the notifications) waits until a screen of the
// window's own is painted: not the background it shows while the keyring is read, nor a paint
// asked before the display exposed the window or one that paints nothing; a window that is never
// exposed gets it at the limit.
TEST(MainWindow, TheWorkAfterTheFirstScreenWaitsForAScreenNotTheBackground) {
    test::offscreenApplication();
    auto restored = [](Graph& graph, const MainWindow& window) {
        ASSERT_TRUE(graph.pool.waitIdle(std::chrono::seconds(10)));
        graph.queue.drain();
        ASSERT_EQ(window.content(), WindowContent::mainView);
    };
    {
        // The keyring answers once the background is on screen.
        Graph graph(true);
        MainWindow window(*graph.services, [] {});
        graph.services->restoreSession();
        ASSERT_EQ(window.content(), WindowContent::restoring);
        PagePaints paints(window);
        window.afterFirstScreen(paints.work(), std::chrono::hours(1));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.repaint();
        QApplication::processEvents();
        EXPECT_EQ(paints.runs, 0) << "ran on the background";

        restored(graph, window);
        EXPECT_EQ(paints.runs, 0) << "ran while the main view was built, before it was painted";
        EXPECT_TRUE(QTest::qWaitFor([&] { return paints.runs > 0; }, 10000));
        window.repaint();
        QApplication::processEvents();
        EXPECT_EQ(paints.runs, 1);
        EXPECT_GT(paints.atRun, 0);
    }
    // A paint asked of the window that puts nothing on screen: asked before the display exposed
    // it (the keyring answered between the show and the exposure, so the main view is the first
    // screen), or while its page settles, which paints nothing (updates held here).
    struct Case {
        const char* name;
        bool exposedFirst;
    };
    for (const auto& c : {Case{"asked before the exposure", false}, Case{"asked while the page settles", true}}) {
        SCOPED_TRACE(c.name);
        Graph graph(true);
        MainWindow window(*graph.services, [] {});
        graph.services->restoreSession();
        PagePaints paints(window);
        window.afterFirstScreen(paints.work(), std::chrono::hours(1));
        window.show();
        if (c.exposedFirst) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            window.setUpdatesEnabled(false);
        } else {
            ASSERT_FALSE(window.windowHandle()->isExposed());
        }
        restored(graph, window);
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(&window, &request);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        EXPECT_EQ(paints.runs, 0) << "ran on a paint that put nothing on screen";
        window.setUpdatesEnabled(true);
        EXPECT_TRUE(QTest::qWaitFor([&] { return paints.runs > 0; }, 10000));
        EXPECT_EQ(paints.runs, 1);
        EXPECT_GT(paints.atRun, 0);
    }
    {
        Graph graph(false);
        MainWindow window(*graph.services, [] {});
        int runs = 0;
        window.afterFirstScreen([&] { ++runs; }, std::chrono::milliseconds(20));
        EXPECT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, 10000)) << "a window never shown never got it";
        EXPECT_EQ(runs, 1);
    }
}

TEST(MainWindow, TheComputersLoadWhenTheMainViewAppearsAndWhenTheWindowIsActiveAgain) {
    test::offscreenApplication();
    Graph graph(true);
    auto& services = *graph.services;
    auto& queue = graph.queue;
    auto& transport = graph.transport;
    transport->answer("POST /v1/token?key=test-key", 200,
                      R"({"id_token":"id-1","refresh_token":"kept","expires_in":"3600","user_id":"user-1"})");
    transport->answer("GET /v1/runners", 200,
                      R"({"runners":[{"id":"r1","machineName":"desk","platform":"linux","pairedAt":"2026-01-01T00:00:00Z"}]})");
    auto loads = [&] {
        auto routes = transport->routes();
        return std::count(routes.begin(), routes.end(), "GET /v1/runners");
    };
    {
        MainWindow window(services, [] {});
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        EXPECT_EQ(loads(), 0) << "the sign-in screen loaded computers";

        ASSERT_TRUE(services.session().restore());
        queue.drain();
        ASSERT_EQ(window.content(), WindowContent::mainView);
        // The runner host's follow of the user and the main view's appearance each load once.
        ASSERT_TRUE(queue.runUntil([&] { return loads() == 2 && !services.runners()->state().work.busy(); }));
        EXPECT_EQ(services.runners()->state().runners->size(), 1u);

        // Away to another window (no load), then back: one more load.
        QWidget other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        queue.drain();
        EXPECT_EQ(loads(), 2);
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ASSERT_TRUE(queue.runUntil([&] { return loads() == 3; }));
    }
}

}
}
