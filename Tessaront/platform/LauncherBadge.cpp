/*
 * Broadcasts the badge's count and visibility as one D-Bus signal, without waiting for a listener.
 */
#include "Tessaront/platform/LauncherBadge.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

namespace tessaront {

bool LauncherBadge::show(std::int64_t count) {
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    auto signal = QDBusMessage::createSignal(path, interface, "Update");
    QVariantMap properties;
    properties.insert("count", QVariant::fromValue<qint64>(count < 1 ? 0 : count));
    properties.insert("count-visible", count >= 1);
    signal << QString(appURI) << properties;
    // True means the signal was queued, not that a dock showed it.
    return bus.send(signal);
}

}
