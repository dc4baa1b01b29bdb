#include "Tessaront/platform/SingleInstance.h"

#include <QDataStream>
#include <QLocalSocket>

#include <unistd.h>

namespace tessaront {

namespace {

constexpr qint64 largestMessage = 64 * 1024;

}

QString SingleInstance::socketName() { return QStringLiteral("tessaront-%1").arg(::getuid()); }

bool SingleInstance::handOver(const QStringList& arguments, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(socketName());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray message;
    QDataStream stream(&message, QIODevice::WriteOnly);
    stream << arguments;
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    return true;
}

SingleInstance::SingleInstance(std::function<void(const QStringList&)> received) : m_received(std::move(received)) {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(socketName())) {
        // A socket left by an instance that died: nobody answered handOver, so take its place.
        QLocalServer::removeServer(socketName());
        m_server.listen(socketName());
    }
    QObject::connect(&m_server, &QLocalServer::newConnection, &m_server, [this] {
        while (auto* socket = m_server.nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, [this, socket] {
                auto message = socket->readAll();
                socket->deleteLater();
                if (message.size() > largestMessage)
                    return;
                QDataStream stream(message);
                QStringList arguments;
                stream >> arguments;
                if (stream.status() == QDataStream::Ok && m_received)
                    m_received(arguments);
            });
        }
    });
}

}
