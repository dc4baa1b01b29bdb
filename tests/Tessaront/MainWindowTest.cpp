// Test label: screens
// The main window: its size and minimum, the sign-in screen while nobody is signed in, closing
// that only hides it, and Quit from its menu running the one quit path.
#include "Tessaront/MainWindow.h"
#include "TessarontKit/shell/AppServices.h"
#include "TessarontKit/computers/LoginItem.h"
#include "TessarontKit/computers/RunnerHost.h"
#include "TessarontRunner/loop/RunnerLog.h"
#include "tests/support/ManualMainQueue.h"
#include "tests/support/MemorySecretStore.h"
#include "tests/support/RouteTransport.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace tessaront {
namespace {

QApplication& application() {
    static int argc = 1;
    static char name[] = "MainWindowTest";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

struct QuietLog final : RunnerLog {
    void write(std::string_view) noexcept override {}
};

struct NoLoginItem final : LoginItem {
    bool enabled() const override { return false; }
    void enable() override {}
    void disable() override {}
};

TEST(MainWindow, SignInWhileSignedOutAndCloseOnlyHides) {
    application();
    test::ManualMainQueue queue;
    MemorySecretStore secrets;
    QuietLog log;
    NoLoginItem item;
    auto transport = std::make_shared<test::RouteTransport>();
    AppServices services(AppServices::Platform{queue, secrets, transport, nullptr, nullptr, std::nullopt, "http://127.0.0.1:9"});
    auto host = RunnerHost::create(RunnerHost::Services{queue, services.worker(), secrets, log});
    int quits = 0;
    {
        MainWindow window(services, host, item, [&] { ++quits; });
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
    host.reset();
    services.worker().waitIdle(std::chrono::seconds(10));
    queue.drain();
}

}
}
