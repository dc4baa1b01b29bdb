// SingleInstance: one running application per user. A start takes this user's instance under a
// lock and listens on a local socket in a folder only this user can open; a later start hands its
// arguments (a URL of the application's scheme) over that socket and exits. Another user's
// folder, socket or file is never used, connected to or removed, and a hand-over is read as it
// arrives, at most largestHandOver bytes of it.
#pragma once

#include <QLocalServer>
#include <QStringList>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace tessaront {

class SingleInstance {
public:
    // What this start is: the running instance (listening when it could), one whose arguments
    // the running instance took (it exits), or one that found an instance running and could not
    // hand its arguments over.
    enum class Start { running, handedOver, unreachable };

    // The most a hand-over may hold; a longer one is cut off and dropped.
    static constexpr std::size_t largestHandOver = 64 * 1024;
    // How long a connection may stay open before its hand-over is complete.
    static constexpr std::chrono::seconds handOverLimit{5};
    // At most this many hand-overs are read at once; a further connection is closed.
    static constexpr int simultaneousHandOvers = 8;

    // This user's folder for the socket and its locks: $XDG_RUNTIME_DIR when it is private to
    // this user, else <temporary folder>/tessaront-<uid> (made 0700), when that is; none when
    // neither is (someone else made the fallback first).
    static std::optional<std::filesystem::path> folderForThisUser();
    // Whether folder is a folder (not a link) that this user owns and nobody else may open.
    static bool isPrivateFolder(const std::filesystem::path& folder);
    // The message a hand-over of arguments sends; none when it is larger than largestHandOver.
    static std::optional<QByteArray> handOverMessage(const QStringList& arguments);
    // The arguments of a complete message; none unless every length in it fits the bytes present.
    static std::optional<QStringList> readHandOver(const QByteArray& message);

    // folder: where the socket and its locks live; without one a start runs alone.
    explicit SingleInstance(std::optional<std::filesystem::path> folder = folderForThisUser());
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Decides this start's part: the first start takes the instance and listens; one that finds
    // it taken hands arguments over within limit. Starts at the same time take turns.
    Start start(const QStringList& arguments, std::chrono::milliseconds limit = std::chrono::seconds(2));
    // Where the arguments of later starts go, on the GUI thread; those that came before are
    // given at once.
    void onReceived(std::function<void(const QStringList&)> received);

    bool listening() const { return m_server.isListening(); }
    std::optional<std::filesystem::path> socketPath() const;

private:
    void listen();
    bool handOver(const QStringList& arguments, std::chrono::milliseconds limit) const;
    void accept();
    void deliver(const QStringList& arguments);

    std::optional<std::filesystem::path> m_folder;
    int m_instanceLock = -1; // held while this process is the running instance
    QLocalServer m_server;
    int m_reading = 0;
    std::function<void(const QStringList&)> m_received;
    std::vector<QStringList> m_early;
};

}
