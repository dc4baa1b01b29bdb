// FreedesktopNotifier: desktop notifications through the freedesktop notification server on the
// session bus. It follows who owns org.freedesktop.Notifications and what that server can do, maps
// the server's notification ids to the caller's, and reports an action or a closing only when the
// signal comes from the current owner and names a notification this process created there; any
// other sender, or an id of an earlier server, is ignored. Where the server hands over an
// activation token with an action, it is left where the window's next activation reads it.
#pragma once

#include "TessarontKit/inbox/Notifier.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <set>

class QDBusMessage;
class QDBusServiceWatcher;

namespace tessaront {

class FreedesktopNotifier final : public QObject, public Notifier {
    Q_OBJECT

public:
    static constexpr const char* service = "org.freedesktop.Notifications";
    static constexpr const char* path = "/org/freedesktop/Notifications";
    static constexpr const char* interface = "org.freedesktop.Notifications";

    // bus: where the server is looked for (the session bus in the application).
    explicit FreedesktopNotifier(QDBusConnection bus, QObject* parent = nullptr);
    // On no bus until attached: shows nothing meanwhile, as while a server has not yet said what
    // it can do.
    explicit FreedesktopNotifier(QObject* parent = nullptr);
    ~FreedesktopNotifier() override;

    // Looks for the server on bus from now on (once, on a notifier made without one).
    void attach(QDBusConnection bus);

    bool available() const override;
    void show(const DesktopNotification& notification) override;
    void listen(Listener listener) override;
    void close(std::uint64_t id) override;

    // The unique bus name of the server now owning the name; empty when none does.
    const QString& owner() const { return m_owner; }

    // The text as body markup shows it literally: &, <, >, ' and " as entities.
    static QString escapeMarkup(const QString& text);

private Q_SLOTS:
    // The bus's signals, each with its sender.
    void actionInvoked(const QDBusMessage& signal);
    void notificationClosed(const QDBusMessage& signal);
    void activationToken(const QDBusMessage& signal);

private:
    void ownerChanged(const QString& newOwner);
    void askCapabilities();
    void closeOnServer(std::uint32_t serverId);
    void notificationReplied(const QDBusMessage& reply, std::uint64_t id, std::uint64_t generation);
    // Our id of the server's notification, when the signal comes from the current owner and the
    // id was given to this process by it.
    std::optional<std::uint64_t> ours(const QDBusMessage& signal) const;

    QDBusConnection m_bus;
    QDBusServiceWatcher* m_watcher = nullptr;
    Listener m_listener;
    QString m_owner;
    bool m_actions = false;
    bool m_bodyMarkup = false;
    // Moves with every change of owner: replies asked of an earlier server are dropped.
    std::uint64_t m_generation = 0;
    std::map<std::uint32_t, std::uint64_t> m_ids; // the server's id -> ours, for the current owner
    std::map<std::uint32_t, QString> m_tokens;    // activation tokens waiting for their action
    std::set<std::uint64_t> m_closeOnArrival;     // ours, closed before the server named its id
};

}
