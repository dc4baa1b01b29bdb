#include "Tessaront/platform/SingleInstance.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QTimer>
#include <QtEndian>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

namespace tessaront {

namespace {

// The three entries of the instance's folder: the socket, the lock the running instance holds
// for its life, and the lock a start holds while it decides (so two starts take turns and a
// start never finds the instance taken but not yet listening).
constexpr const char* socketName = "tessaront.socket";
constexpr const char* instanceLockName = "tessaront.lock";
constexpr const char* startLockName = "tessaront.start.lock";
constexpr std::size_t earlyHandOvers = 16;

void warn(const std::string& text) { qWarning("Tessaront: %s", text.c_str()); }

bool ownedPrivately(const struct stat& info) {
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// The socket's path must fit an AF_UNIX address.
bool socketPathFits(const std::filesystem::path& folder) {
    return (folder / socketName).native().size() < sizeof(sockaddr_un::sun_path);
}

std::filesystem::path temporaryRoot() {
    const char* folder = std::getenv("TMPDIR");
    if (folder && folder[0] == '/')
        return folder;
    return "/tmp";
}

// Our own fallback folder: made 0700, or tightened to it when it is ours; another user's
// (or a link, or a file) is left as it is and not used.
bool makePrivateFolder(const std::filesystem::path& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat info {};
    bool ours = ::fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
                ((info.st_mode & 077) == 0 || ::fchmod(descriptor, 0700) == 0);
    ::close(descriptor);
    return ours;
}

// A lock file of ours in the instance's folder, open for flock; -1 when it cannot be.
int openLock(const std::filesystem::path& file) {
    return ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool lockNow(int descriptor, int operation) {
    int result;
    do
        result = ::flock(descriptor, operation);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

// Whether the process at the other end of a connected local socket runs as this user.
bool peerIsThisUser(qintptr descriptor) {
    struct ucred peer {};
    socklen_t size = sizeof peer;
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer)
        return false;
    return peer.uid == ::geteuid();
}

// Whether path is a socket that this user owns (lstat: a link is no socket).
bool isOwnSocket(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == ::geteuid();
}

void appendLength(QByteArray& message, quint32 length) {
    char bytes[4];
    qToBigEndian(length, bytes);
    message.append(bytes, 4);
}

// The big-endian length at offset, which the caller made sure is present.
quint32 lengthAt(const QByteArray& message, qsizetype offset) {
    return qFromBigEndian<quint32>(message.constData() + offset);
}

}

std::optional<std::filesystem::path> SingleInstance::folderForThisUser() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
        std::filesystem::path folder(runtime);
        if (isPrivateFolder(folder) && socketPathFits(folder))
            return folder;
        warn("XDG_RUNTIME_DIR is not a folder of this user's that only this user can open; using a folder of our own.");
    }
    auto folder = temporaryRoot() / ("tessaront-" + std::to_string(::geteuid()));
    if (makePrivateFolder(folder) && socketPathFits(folder))
        return folder;
    warn(folder.string() + " is not a private folder of this user's; this start runs alone.");
    return std::nullopt;
}

bool SingleInstance::isPrivateFolder(const std::filesystem::path& folder) {
    struct stat info {};
    return ::lstat(folder.c_str(), &info) == 0 && ownedPrivately(info);
}

// A hand-over: the count of arguments, then each as its length and its UTF-8 bytes; every number
// is four bytes, big-endian.
std::optional<QByteArray> SingleInstance::handOverMessage(const QStringList& arguments) {
    QByteArray message;
    appendLength(message, quint32(arguments.size()));
    for (const auto& argument : arguments) {
        auto bytes = argument.toUtf8();
        if (std::size_t(message.size()) + 4 + std::size_t(bytes.size()) > largestHandOver)
            return std::nullopt;
        appendLength(message, quint32(bytes.size()));
        message.append(bytes);
    }
    return message;
}

std::optional<QStringList> SingleInstance::readHandOver(const QByteArray& message) {
    if (message.size() < 4)
        return std::nullopt;
    auto count = lengthAt(message, 0);
    qsizetype offset = 4;
    // Each argument takes at least its length's four bytes.
    if (count > quint32((message.size() - offset) / 4))
        return std::nullopt;
    QStringList arguments;
    for (quint32 index = 0; index < count; ++index) {
        if (message.size() - offset < 4)
            return std::nullopt;
        auto length = lengthAt(message, offset);
        offset += 4;
        if (length > quint64(message.size() - offset))
            return std::nullopt;
        arguments.append(QString::fromUtf8(message.constData() + offset, qsizetype(length)));
        offset += qsizetype(length);
    }
    if (offset != message.size())
        return std::nullopt;
    return arguments;
}

SingleInstance::SingleInstance(std::optional<std::filesystem::path> folder) : m_folder(std::move(folder)) {
    QObject::connect(&m_server, &QLocalServer::newConnection, &m_server, [this] { accept(); });
}

SingleInstance::~SingleInstance() {
    // The socket goes before the lock, so a start that takes the lock never meets our socket.
    m_server.close();
    if (m_instanceLock >= 0)
        ::close(m_instanceLock);
}

std::optional<std::filesystem::path> SingleInstance::socketPath() const {
    if (!m_folder)
        return std::nullopt;
    return *m_folder / socketName;
}

SingleInstance::Start SingleInstance::start(const QStringList& arguments, std::chrono::milliseconds limit) {
    if (!m_folder)
        return Start::running;
    int startLock = openLock(*m_folder / startLockName);
    if (startLock < 0 || !lockNow(startLock, LOCK_EX)) {
        warn("The lock in " + m_folder->string() + " cannot be taken; this start runs alone.");
        if (startLock >= 0)
            ::close(startLock);
        return Start::running;
    }
    Start part = Start::running;
    int instanceLock = openLock(*m_folder / instanceLockName);
    if (instanceLock >= 0 && lockNow(instanceLock, LOCK_EX | LOCK_NB)) {
        m_instanceLock = instanceLock;
        listen();
    } else if (instanceLock >= 0 && errno == EWOULDBLOCK) {
        ::close(instanceLock);
        part = handOver(arguments, limit) ? Start::handedOver : Start::unreachable;
    } else {
        warn("The lock in " + m_folder->string() + " cannot be taken; this start runs alone.");
        if (instanceLock >= 0)
            ::close(instanceLock);
    }
    ::close(startLock);
    return part;
}

void SingleInstance::listen() {
    auto path = *socketPath();
    // We hold the instance's lock, so whatever lies at the path was left by an instance that
    // ended: ours is removed, another user's is left alone (and later starts cannot reach us).
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) {
        if (info.st_uid != ::geteuid() || S_ISDIR(info.st_mode)) {
            warn(path.string() + " belongs to someone else; later starts cannot hand over to this one.");
            return;
        }
        if (::unlink(path.c_str()) != 0) {
            warn(path.string() + " cannot be removed; later starts cannot hand over to this one.");
            return;
        }
    }
    if (!m_server.listen(QString::fromStdString(path.string())))
        warn("Cannot listen on " + path.string() + ": " + m_server.errorString().toStdString());
}

bool SingleInstance::handOver(const QStringList& arguments, std::chrono::milliseconds limit) const {
    auto path = *socketPath();
    auto message = handOverMessage(arguments);
    if (!message || !isOwnSocket(path))
        return false;
    QDeadlineTimer deadline(limit);
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(path.string()));
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    // The socket file is ours, but the one listening on it must be too before anything is sent.
    if (!peerIsThisUser(socket.socketDescriptor())) {
        socket.abort();
        return false;
    }
    socket.write(*message);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            return false;
    socket.disconnectFromServer();
    return socket.state() == QLocalSocket::UnconnectedState ||
           socket.waitForDisconnected(int(deadline.remainingTime()));
}

void SingleInstance::accept() {
    while (auto* socket = m_server.nextPendingConnection()) {
        if (m_reading >= simultaneousHandOvers || !peerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_reading;
        QObject::connect(socket, &QObject::destroyed, &m_server, [this] { --m_reading; });
        // Qt reads no more than this ahead of us, and we keep one byte past the limit at most.
        socket->setReadBufferSize(qint64(largestHandOver));
        struct Reading {
            QByteArray message;
            bool refused = false;
        };
        auto reading = std::make_shared<Reading>();
        auto take = [socket, reading] {
            while (!reading->refused && socket->bytesAvailable() > 0) {
                auto room = qint64(largestHandOver) + 1 - reading->message.size();
                reading->message.append(socket->read(std::min(socket->bytesAvailable(), room)));
                if (std::size_t(reading->message.size()) > largestHandOver) {
                    reading->refused = true;
                    socket->abort();
                    socket->deleteLater();
                }
            }
        };
        QObject::connect(socket, &QLocalSocket::readyRead, socket, take);
        QObject::connect(socket, &QLocalSocket::disconnected, socket, [this, socket, reading, take] {
            take();
            socket->deleteLater();
            if (reading->refused)
                return;
            reading->refused = true; // delivered once
            if (auto arguments = readHandOver(reading->message))
                deliver(*arguments);
        });
        QTimer::singleShot(handOverLimit, socket, [socket, reading] {
            reading->refused = true;
            socket->abort();
            socket->deleteLater();
        });
        take();
    }
}

void SingleInstance::deliver(const QStringList& arguments) {
    if (m_received) {
        m_received(arguments);
        return;
    }
    if (m_early.size() < earlyHandOvers)
        m_early.push_back(arguments);
}

void SingleInstance::onReceived(std::function<void(const QStringList&)> received) {
    m_received = std::move(received);
    auto early = std::move(m_early);
    m_early.clear();
    for (const auto& arguments : early)
        deliver(arguments);
}

}
