// The freedesktop notifier against a real notification server (python3-dbusmock's notification
// daemon) on a session bus of the test's own: available only while a server that shows actions
// owns the name; Notify carries the actions, the sound and a body escaped for a server that reads
// markup; an action or a closing counts only from the name's current owner and only for an id
// this process was given there (another sender, the server's other notifications and an earlier
// server's ids are ignored); the activation token is left for the window.
#include "Tessaront/platform/FreedesktopNotifier.h"
#include "tests/support/NotificationServer.h"
#include "tests/support/PrivateSessionBus.h"
#include "tests/support/Requirements.h"

#include <QCoreApplication>
#include <QDBusConnection>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessaront {
namespace {

using namespace std::chrono_literals;
using test::NotificationServer;

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "FreedesktopNotifierTest";
    static char* argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

// Runs the event loop until done holds or limit passes.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

struct Event {
    std::uint64_t id;
    std::string action; // empty: closed

    friend bool operator==(const Event&, const Event&) = default;
};

std::ostream& operator<<(std::ostream& out, const Event& event) {
    return out << event.id << ":" << (event.action.empty() ? "closed" : event.action);
}

DesktopNotification escalationNotification(std::uint64_t id) {
    DesktopNotification notification;
    notification.id = id;
    notification.title = "Developer · Shop <main> & co";
    notification.body = "Ship the \"fix\" to <b>all</b> users?";
    notification.actions = {{"default", "Open"}, {"APPROVE", "Approve"}, {"REJECT", "Reject"}, {"OPEN", "Open in Tessaront"}};
    notification.soundName = "message-new-instant";
    return notification;
}

class FreedesktopNotifierTest : public testing::Test {
protected:
    void SetUp() override {
        application();
        if (auto missing = test::PrivateSessionBus::missing())
            return test::missingRequirement(*missing);
        if (auto missing = NotificationServer::missing())
            return test::missingRequirement(*missing);
        m_bus = std::make_unique<test::PrivateSessionBus>();
        auto name = QString("notifier-%1").arg(++connections);
        m_connection = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(QString::fromStdString(m_bus->address()), name));
        ASSERT_TRUE(m_connection->isConnected());
    }

    void TearDown() override {
        m_notifier.reset();
        if (m_connection) {
            auto name = m_connection->name();
            m_connection.reset();
            QDBusConnection::disconnectFromBus(name);
        }
    }

    std::unique_ptr<NotificationServer> startServer(const std::string& capabilities) {
        return std::make_unique<NotificationServer>(m_bus->environment(), capabilities, m_bus->folder());
    }

    FreedesktopNotifier& notifier() {
        if (!m_notifier) {
            m_notifier = std::make_unique<FreedesktopNotifier>(*m_connection);
            m_notifier->listen({[this](std::uint64_t id, const std::string& action) { events.push_back({id, action}); },
                                [this](std::uint64_t id) { events.push_back({id, ""}); }});
        }
        return *m_notifier;
    }

    // Shows notification and waits until the server took it; the server's id for it.
    void showAndWait(NotificationServer& server, const DesktopNotification& notification) {
        auto before = server.calls().size();
        notifier().show(notification);
        ASSERT_TRUE(waitUntil([&] { return server.calls().size() > before; })) << server.report();
    }

    inline static int connections = 0;
    std::unique_ptr<test::PrivateSessionBus> m_bus;
    std::unique_ptr<QDBusConnection> m_connection;
    std::unique_ptr<FreedesktopNotifier> m_notifier;
    std::vector<Event> events;
};

TEST_F(FreedesktopNotifierTest, AvailableOnlyWhileAServerThatShowsActionsOwnsTheName) {
    EXPECT_FALSE(notifier().available());
    // A server comes; the notifier follows the name's owner.
    auto server = startServer("actions body sound");
    ASSERT_TRUE(waitUntil([&] { return notifier().available(); })) << server->report();
    EXPECT_TRUE(notifier().owner().startsWith(':')) << notifier().owner().toStdString();
    server->stop();
    ASSERT_TRUE(waitUntil([&] { return !notifier().available(); }));
    EXPECT_TRUE(notifier().owner().isEmpty());

    // A server without action buttons counts as none: an Approve nobody can press is no use.
    auto plain = startServer("body body-markup");
    EXPECT_TRUE(waitUntil([&] { return !notifier().owner().isEmpty(); }));
    plain->notifyOwn();
    QCoreApplication::processEvents();
    EXPECT_FALSE(notifier().available());
    notifier().show(escalationNotification(1));
    EXPECT_EQ(plain->calls().size(), 1u); // only the test's own
}

TEST_F(FreedesktopNotifierTest, NotifyCarriesTheActionsTheSoundAndABodyEscapedWhereMarkupIsRead) {
    struct Case {
        const char* name;
        const char* capabilities;
        std::string body;
    } cases[] = {
        {"a server reading markup", "actions body body-markup sound",
         "Ship the &quot;fix&quot; to &lt;b&gt;all&lt;/b&gt; users?"},
        {"a server showing plain text", "actions body sound", "Ship the \"fix\" to <b>all</b> users?"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        auto server = startServer(each.capabilities);
        m_notifier.reset();
        ASSERT_TRUE(waitUntil([&] { return notifier().available(); })) << server->report();
        showAndWait(*server, escalationNotification(1));
        auto calls = server->calls();
        ASSERT_EQ(calls.size(), 1u);
        const auto& call = calls.front();
        EXPECT_EQ(call.app, "Tessaront");
        EXPECT_EQ(call.replaces, 0u);
        // The summary is plain text to every server.
        EXPECT_EQ(call.summary, "Developer · Shop <main> & co");
        EXPECT_EQ(call.body, each.body);
        EXPECT_EQ(call.actions, (std::vector<std::string>{"default", "Open", "APPROVE", "Approve", "REJECT", "Reject",
                                                          "OPEN", "Open in Tessaront"}));
        EXPECT_EQ(call.hints.at("sound-name"), "message-new-instant");
        EXPECT_EQ(call.hints.at("desktop-entry"), "tessaront");
        server->stop();
        ASSERT_TRUE(waitUntil([&] { return !notifier().available(); }));
    }
}

TEST_F(FreedesktopNotifierTest, ActionsCountOnlyFromTheOwnerAndOnlyForItsIdsOfOurNotifications) {
    auto server = startServer("actions body");
    ASSERT_TRUE(waitUntil([&] { return notifier().available(); })) << server->report();
    // The server has shown two of somebody else's first, so its ids are not ours.
    EXPECT_EQ(server->notifyOwn(), 1u);
    EXPECT_EQ(server->notifyOwn(), 2u);
    showAndWait(*server, escalationNotification(7));
    const std::string serverId = "3";

    // Another sender, the server's own other notification, a wrong signature: nothing. Each is
    // routed before the next signal, so the one that counts comes after them all.
    server->emitForeign("ActionInvoked", "us", {serverId, "APPROVE"});
    server->emitForeign("ActivationToken", "us", {serverId, "foreign-token"});
    server->emitForeign("NotificationClosed", "uu", {serverId, "2"});
    server->emitAsServer("ActionInvoked", "us", {"1", "APPROVE"});
    server->emitAsServer("ActionInvoked", "us", {"7", "APPROVE"});
    server->emitAsServer("ActivationToken", "us", {serverId, "token-of-the-click"});
    server->emitAsServer("ActionInvoked", "us", {serverId, "APPROVE"});
    ASSERT_TRUE(waitUntil([&] { return !events.empty(); }));
    EXPECT_EQ(events, (std::vector<Event>{{7, "APPROVE"}}));
    EXPECT_EQ(qEnvironmentVariable("XDG_ACTIVATION_TOKEN").toStdString(), "token-of-the-click");

    server->emitAsServer("NotificationClosed", "uu", {serverId, "2"});
    ASSERT_TRUE(waitUntil([&] { return events.size() > 1; }));
    EXPECT_EQ(events.back(), (Event{7, ""}));
    // Once closed its id is no longer ours.
    server->emitAsServer("ActionInvoked", "us", {serverId, "REJECT"});
    server->emitAsServer("ActionInvoked", "us", {"1", "REJECT"});
    showAndWait(*server, escalationNotification(8));
    server->emitAsServer("ActionInvoked", "us", {"4", "OPEN"});
    ASSERT_TRUE(waitUntil([&] { return events.size() > 2; }));
    EXPECT_EQ(events, (std::vector<Event>{{7, "APPROVE"}, {7, ""}, {8, "OPEN"}}));
}

// A sign-out takes the notifications away: one the server has named at once, one still on its way
// as soon as its id arrives; one already closed asks nothing.
TEST_F(FreedesktopNotifierTest, CloseTakesAwayShownNotificationsAndOnesStillOnTheirWay) {
    auto server = startServer("actions body");
    ASSERT_TRUE(waitUntil([&] { return notifier().available(); })) << server->report();
    showAndWait(*server, escalationNotification(7));
    ASSERT_TRUE(waitUntil([&] {
        // The reply naming the server's id has been read once a signal for it counts.
        server->emitAsServer("ActionInvoked", "us", {"1", "OPEN"});
        return !events.empty();
    }));
    notifier().show(escalationNotification(8));
    notifier().close(8); // its id is not known yet
    notifier().close(7);
    notifier().close(9); // never shown
    ASSERT_TRUE(waitUntil([&] { return server->closes().size() >= 2; })) << server->report();
    auto closes = server->closes();
    std::ranges::sort(closes);
    EXPECT_EQ(closes, (std::vector<std::uint32_t>{1, 2}));
}

TEST_F(FreedesktopNotifierTest, ANewServerNeverAnswersForTheNotificationsOfTheOneBefore) {
    auto first = startServer("actions body");
    ASSERT_TRUE(waitUntil([&] { return notifier().available(); })) << first->report();
    showAndWait(*first, escalationNotification(1));
    auto firstOwner = notifier().owner();
    first->stop();
    ASSERT_TRUE(waitUntil([&] { return !notifier().available(); }));

    auto second = startServer("actions body");
    ASSERT_TRUE(waitUntil([&] { return notifier().available(); })) << second->report();
    EXPECT_NE(notifier().owner(), firstOwner);
    // The new server hands out id 1 again: the old notification's id means nothing now.
    second->emitAsServer("ActionInvoked", "us", {"1", "APPROVE"});
    showAndWait(*second, escalationNotification(2));
    second->emitAsServer("ActionInvoked", "us", {"1", "REJECT"});
    ASSERT_TRUE(waitUntil([&] { return !events.empty(); }));
    EXPECT_EQ(events, (std::vector<Event>{{2, "REJECT"}}));
}

}
}
