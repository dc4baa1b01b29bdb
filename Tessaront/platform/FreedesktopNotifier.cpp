#include "Tessaront/platform/FreedesktopNotifier.h"

#include "Tessaront/platform/AppIcon.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace tessaront {

namespace {

QString text(const std::string& value) { return QString::fromUtf8(value.data(), qsizetype(value.size())); }

}

namespace notifier_detail {

// The answer to one Notify call. It comes back through the connection's own queue of signals
// and replies, so a signal the server sent after answering is never looked at before the answer;
// a pending-call watcher would hand it over one event later.
class NotifyReply : public QObject {
    Q_OBJECT

public:
    NotifyReply(std::function<void(const QDBusMessage&)> done, QObject* parent)
        : QObject(parent), m_done(std::move(done)) {}

public Q_SLOTS:
    void replied(const QDBusMessage& reply) {
        m_done(reply);
        deleteLater();
    }
    void failed(const QDBusError&, const QDBusMessage& reply) {
        m_done(reply);
        deleteLater();
    }

private:
    std::function<void(const QDBusMessage&)> m_done;
};

}

FreedesktopNotifier::FreedesktopNotifier(QDBusConnection bus, QObject* parent) : FreedesktopNotifier(parent) {
    attach(std::move(bus));
}

FreedesktopNotifier::FreedesktopNotifier(QObject* parent) : QObject(parent), m_bus(QString()) {}

void FreedesktopNotifier::attach(QDBusConnection bus) {
    m_bus = std::move(bus);
    if (!m_bus.isConnected())
        return;
    // Every sender's signals come here; which of them count is decided against the owner.
    m_bus.connect(QString(), path, interface, "ActionInvoked", this, SLOT(actionInvoked(QDBusMessage)));
    m_bus.connect(QString(), path, interface, "NotificationClosed", this, SLOT(notificationClosed(QDBusMessage)));
    m_bus.connect(QString(), path, interface, "ActivationToken", this, SLOT(activationToken(QDBusMessage)));
    m_watcher = new QDBusServiceWatcher(service, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) { ownerChanged(newOwner); });
    // Asking the name itself also starts a server that the bus activates on demand.
    askCapabilities();
}

FreedesktopNotifier::~FreedesktopNotifier() = default;

bool FreedesktopNotifier::available() const { return !m_owner.isEmpty() && m_actions; }

void FreedesktopNotifier::listen(Listener listener) { m_listener = std::move(listener); }

QString FreedesktopNotifier::escapeMarkup(const QString& text) {
    QString escaped = text.toHtmlEscaped(); // &, <, > and "
    escaped.replace('\'', "&#39;");
    return escaped;
}

void FreedesktopNotifier::ownerChanged(const QString& newOwner) {
    ++m_generation;
    m_owner = newOwner;
    m_actions = false;
    m_bodyMarkup = false;
    // The ids of an earlier server mean nothing to the next one, which may hand them out again.
    m_ids.clear();
    m_tokens.clear();
    m_closeOnArrival.clear();
    if (!newOwner.isEmpty())
        askCapabilities();
}

void FreedesktopNotifier::askCapabilities() {
    auto call = QDBusMessage::createMethodCall(service, path, interface, "GetCapabilities");
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    auto generation = m_generation;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, generation](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        QDBusPendingReply<QStringList> reply = *done;
        if (generation != m_generation || reply.isError())
            return;
        // The reply's sender is the server that owns the name now.
        m_owner = reply.reply().service();
        auto capabilities = reply.value();
        m_actions = capabilities.contains("actions");
        m_bodyMarkup = capabilities.contains("body-markup");
    });
}

void FreedesktopNotifier::show(const DesktopNotification& notification) {
    if (!available())
        return;
    QStringList actions;
    for (const auto& action : notification.actions)
        actions << text(action.key) << text(action.label);
    QVariantMap hints;
    // Who sent it: the desktop groups notifications by the entry and shows its name and icon.
    hints.insert("desktop-entry", QString::fromUtf8(AppIcon::name));
    if (!notification.soundName.empty())
        hints.insert("sound-name", text(notification.soundName));
    // The summary is plain text to every server; the body is markup to those that say so.
    auto body = text(notification.body);
    if (m_bodyMarkup)
        body = escapeMarkup(body);
    // Sent to the owner itself, so that a server replacing it meanwhile never gets it.
    auto call = QDBusMessage::createMethodCall(m_owner, path, interface, "Notify");
    call << QStringLiteral("Tessaront") << quint32(0) << AppIcon::notificationIcon() << text(notification.title) << body
         << actions << hints << qint32(-1);
    auto id = notification.id;
    auto generation = m_generation;
    auto* reply = new notifier_detail::NotifyReply(
        [this, id, generation](const QDBusMessage& answer) { notificationReplied(answer, id, generation); }, this);
    if (!m_bus.callWithCallback(call, reply, SLOT(replied(QDBusMessage)), SLOT(failed(QDBusError, QDBusMessage))))
        delete reply;
}

void FreedesktopNotifier::notificationReplied(const QDBusMessage& reply, std::uint64_t id, std::uint64_t generation) {
    if (generation != m_generation || reply.type() != QDBusMessage::ReplyMessage || reply.service() != m_owner)
        return;
    auto arguments = reply.arguments();
    if (arguments.size() != 1)
        return;
    bool isNumber = false;
    auto serverId = arguments.front().toUInt(&isNumber);
    if (!isNumber || serverId == 0)
        return;
    if (m_closeOnArrival.erase(id)) {
        closeOnServer(serverId);
        return;
    }
    m_ids[serverId] = id;
}

void FreedesktopNotifier::close(std::uint64_t id) {
    for (auto entry = m_ids.begin(); entry != m_ids.end(); ++entry) {
        if (entry->second != id)
            continue;
        auto serverId = entry->first;
        m_ids.erase(entry);
        m_tokens.erase(serverId);
        closeOnServer(serverId);
        return;
    }
    // Not named by the server yet: its reply may still come. Ids are never reused, so one that
    // never arrives costs one entry.
    if (!m_owner.isEmpty())
        m_closeOnArrival.insert(id);
}

void FreedesktopNotifier::closeOnServer(std::uint32_t serverId) {
    auto call = QDBusMessage::createMethodCall(m_owner, path, interface, "CloseNotification");
    call << quint32(serverId);
    m_bus.asyncCall(call);
}

std::optional<std::uint64_t> FreedesktopNotifier::ours(const QDBusMessage& signal) const {
    if (m_owner.isEmpty() || signal.service() != m_owner)
        return std::nullopt;
    auto arguments = signal.arguments();
    if (arguments.isEmpty())
        return std::nullopt;
    auto found = m_ids.find(arguments.front().toUInt());
    if (found == m_ids.end())
        return std::nullopt;
    return found->second;
}

void FreedesktopNotifier::actionInvoked(const QDBusMessage& signal) {
    auto id = ours(signal);
    auto arguments = signal.arguments();
    if (!id || arguments.size() != 2 || signal.signature() != "us")
        return;
    auto serverId = arguments.front().toUInt();
    // The window's next activation (the action may bring it forward) presents the token.
    if (auto token = m_tokens.find(serverId); token != m_tokens.end()) {
        qputenv("XDG_ACTIVATION_TOKEN", token->second.toUtf8());
        m_tokens.erase(token);
    }
    if (m_listener.action)
        m_listener.action(*id, arguments.back().toString().toStdString());
}

void FreedesktopNotifier::notificationClosed(const QDBusMessage& signal) {
    auto id = ours(signal);
    if (!id || signal.signature() != "uu")
        return;
    auto serverId = signal.arguments().front().toUInt();
    m_ids.erase(serverId);
    m_tokens.erase(serverId);
    if (m_listener.closed)
        m_listener.closed(*id);
}

void FreedesktopNotifier::activationToken(const QDBusMessage& signal) {
    auto id = ours(signal);
    if (!id || signal.signature() != "us")
        return;
    m_tokens[signal.arguments().front().toUInt()] = signal.arguments().back().toString();
}

}

#include "FreedesktopNotifier.moc"
