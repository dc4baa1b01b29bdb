// Closing the main window where no tray shows Tessaront tells the person once that it keeps
// running: as a freedesktop notification when a server on the bus takes it (a fake one on a bus
// of the test's own), else as a dialog (no bus, or nobody answering there); never with a tray,
// never a second time, also not in a later run.
#include "Tessaront/platform/CloseNotice.h"
#include "TessarontKit/mainview/MainViewText.h"
#include "TessarontKit/frame/UserDefaults.h"
#include "tests/support/OffscreenApplication.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/PrivateSessionBus.h"
#include "tests/support/Requirements.h"
#include "tests/support/TemporaryFolder.h"

#include <QCloseEvent>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMessageBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <functional>

namespace tessaront {
namespace {

using namespace std::chrono_literals;

// Runs the event loop until done holds or the limit passes.
bool processEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A call to the bus itself and its answer, then the events it let in.
void roundTrip(QDBusConnection& connection) {
    connection.call(QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                   "org.freedesktop.DBus", "GetId"));
    QCoreApplication::processEvents();
}

std::vector<QMessageBox*> shownDialogs() {
    std::vector<QMessageBox*> dialogs;
    for (auto* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            dialogs.push_back(box);
    return dialogs;
}

// Shows the window and closes it as the window manager would; the window hides itself, as the
// main window does.
class Window : public QWidget {
protected:
    void closeEvent(QCloseEvent* event) override {
        hide();
        event->ignore();
    }
};

void showAndClose(Window& window) {
    window.show();
    window.close();
}

QDBusConnection noBus() { return QDBusConnection(QStringLiteral("tessaront-no-bus")); }

TEST(CloseNotice, ADialogOnceWhereNoTrayAndNoNotificationServer) {
    test::offscreenApplication();
    struct Case {
        const char* name;
        bool tray;
        bool toldBefore;
        bool dialog;
    } cases[] = {
        {"no tray, never told", false, false, true},
        {"a tray shows the application", true, false, false},
        {"told in an earlier run", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TemporaryFolder folder;
        auto defaults = folder.path() / "defaults.json";
        if (c.toldBefore)
            UserDefaults(defaults).set(std::string(CloseNotice::toldKey), JSON(true));
        Window window;
        CloseNotice notice(window, {[&] { return c.tray; }, noBus, defaults});
        showAndClose(window);
        QCoreApplication::processEvents();
        auto dialogs = shownDialogs();
        ASSERT_EQ(dialogs.size(), c.dialog ? 1u : 0u);
        if (!c.dialog)
            continue;
        EXPECT_EQ(dialogs[0]->windowTitle(), MainViewText::closeNoticeTitle.data());
        EXPECT_EQ(dialogs[0]->text(), MainViewText::closeNoticeBody.data());
        EXPECT_TRUE(UserDefaults(defaults).boolValue(CloseNotice::toldKey));
        dialogs[0]->accept();
        QCoreApplication::processEvents();

        // Closed again, in this run or the next: nothing more.
        showAndClose(window);
        QCoreApplication::processEvents();
        EXPECT_TRUE(shownDialogs().empty());
        Window later;
        CloseNotice next(later, {[] { return false; }, noBus, defaults});
        showAndClose(later);
        QCoreApplication::processEvents();
        EXPECT_TRUE(shownDialogs().empty());
    }
}

// org.freedesktop.Notifications on the test's bus: takes every Notify and answers with an id.
class FakeNotifications : public QDBusVirtualObject {
public:
    std::vector<QList<QVariant>> calls;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QLatin1String("Notify"))
            return false;
        calls.push_back(message.arguments());
        connection.send(message.createReply(QVariant::fromValue(uint(calls.size()))));
        return true;
    }
};

TEST(CloseNotice, ANotificationWhereAServerTakesItElseTheDialog) {
    test::offscreenApplication();
    if (auto missing = test::PrivateSessionBus::missing())
        return test::missingRequirement(*missing);
    test::TemporaryFolder folder;
    // A bus that starts nothing: a notification daemon installed on the machine never answers.
    test::PrivateSessionBus bus;
    auto address = std::optional<std::string>(bus.address());

    auto client = QDBusConnection::connectToBus(QString::fromStdString(*address), "tessaront-close-notice-client");
    ASSERT_TRUE(client.isConnected());
    {
        // Nobody takes it on this bus: the dialog says it.
        Window window;
        CloseNotice notice(window, {[] { return false; }, [&] { return client; }, folder.path() / "first.json"});
        showAndClose(window);
        EXPECT_TRUE(processEventsUntil([] { return shownDialogs().size() == 1; }));
        for (auto* dialog : shownDialogs())
            dialog->accept();
        QCoreApplication::processEvents();
    }

    auto server = QDBusConnection::connectToBus(QString::fromStdString(*address), "tessaront-close-notice-server");
    FakeNotifications notifications;
    ASSERT_TRUE(server.registerVirtualObject("/org/freedesktop/Notifications", &notifications));
    ASSERT_TRUE(server.registerService("org.freedesktop.Notifications"));
    {
        Window window;
        CloseNotice notice(window, {[] { return false; }, [&] { return client; }, folder.path() / "second.json"});
        showAndClose(window);
        ASSERT_TRUE(processEventsUntil([&] { return !notifications.calls.empty(); }));
        // A later round trip on the same connection comes back after the reply: once it has,
        // the reply has been handled, and no fallback dialog shows.
        roundTrip(client);
        EXPECT_TRUE(shownDialogs().empty());
        const auto& arguments = notifications.calls[0];
        ASSERT_EQ(arguments.size(), 8);
        EXPECT_EQ(arguments[0].toString(), "Tessaront");
        EXPECT_EQ(arguments[2].toString(), "tessaront");
        EXPECT_EQ(arguments[3].toString(), MainViewText::closeNoticeTitle.data());
        EXPECT_EQ(arguments[4].toString(), MainViewText::closeNoticeBody.data());
        EXPECT_EQ(qdbus_cast<QVariantMap>(arguments[6]).value("desktop-entry").toString(), "tessaront");

        showAndClose(window);
        roundTrip(client);
        EXPECT_EQ(notifications.calls.size(), 1u);
    }
    server.unregisterObject("/org/freedesktop/Notifications");
    QDBusConnection::disconnectFromBus("tessaront-close-notice-server");
    QDBusConnection::disconnectFromBus("tessaront-close-notice-client");
}

}
}
