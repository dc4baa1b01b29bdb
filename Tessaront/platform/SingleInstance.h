// SingleInstance: one running application per user. The first start listens on a local socket;
// a later start hands its arguments (a URL of the application's scheme) to it and exits.
#pragma once

#include <QLocalServer>
#include <QString>
#include <QStringList>

#include <functional>

namespace tessaront {

class SingleInstance {
public:
    // The socket's name for this user.
    static QString socketName();
    // Hands arguments to a running instance; true when one took them (then this start exits).
    static bool handOver(const QStringList& arguments, int timeoutMs = 2000);

    // Listens for later starts; received gets each argument list, on the GUI thread.
    explicit SingleInstance(std::function<void(const QStringList&)> received);
    bool listening() const { return m_server.isListening(); }

private:
    QLocalServer m_server;
    std::function<void(const QStringList&)> m_received;
};

}
