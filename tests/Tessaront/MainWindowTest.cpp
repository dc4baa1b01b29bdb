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

// What the first screen does not need (the tray, the notifications) waits for a screen of the
// window's own to be painted, not for the background it shows while the keyring is read, nor for
// a paint asked before the display exposed the window, which puts nothing on screen; a window
// that is never exposed gets it at the limit.
TEST(MainWindow, TheWorkAfterTheFirstScreenWaitsForAScreenNotTheBackground) {
    test::offscreenApplication();
    {
        Graph graph(true);
        auto& services = *graph.services;
        MainWindow window(services, [] {});
        services.restoreSession();
        ASSERT_EQ(window.content(), WindowContent::restoring);
        int runs = 0;
        window.afterFirstScreen([&] { ++runs; }, std::chrono::hours(1));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.repaint();
        QApplication::processEvents();
        EXPECT_EQ(runs, 0) << "ran on the background";

        ASSERT_TRUE(graph.pool.waitIdle(std::chrono::seconds(10)));
        graph.queue.drain();
        ASSERT_EQ(window.content(), WindowContent::mainView);
        EXPECT_EQ(runs, 0) << "ran while the main view was built, before it was painted";
        EXPECT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, 10000));
        window.repaint();
        QApplication::processEvents();
        EXPECT_EQ(runs, 1);
    }
    {
        // The keyring answers between the show and the exposure: the main view is the first
        // screen, and the paint its layouts ask for comes before the window is on screen.
        Graph graph(true);
        auto& services = *graph.services;
        MainWindow window(services, [] {});
        services.restoreSession();
        int runs = 0;
        bool exposedAtRun = false;
        window.afterFirstScreen(
            [&] {
                ++runs;
                exposedAtRun = window.windowHandle()->isExposed();
            },
            std::chrono::hours(1));
        window.show();
        ASSERT_FALSE(window.windowHandle()->isExposed());
        ASSERT_TRUE(graph.pool.waitIdle(std::chrono::seconds(10)));
        graph.queue.drain();
        ASSERT_EQ(window.content(), WindowContent::mainView);
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(&window, &request);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        EXPECT_EQ(runs, 0) << "ran on a paint before the window was exposed";
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, 10000));
        EXPECT_EQ(runs, 1);
        EXPECT_TRUE(exposedAtRun);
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
