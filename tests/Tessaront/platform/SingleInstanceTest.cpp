// The single instance: a later start's arguments reach the running one, also after an instance
// that ended left its socket or a file behind; the folder is $XDG_RUNTIME_DIR only when it is
// private, else one of our own; a hand-over is read as it arrives, never past 64 KiB, and one
// whose lengths do not fit its bytes delivers nothing; an idle connection is closed; and another
// user's folder, file, socket or connection (a real second user, nobody, through setpriv) is never
// used, connected to or removed.
#include "Tessaront/platform/SingleInstance.h"
#include "tests/support/OffscreenApplication.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/Requirements.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>

namespace tessaront {
namespace {

using namespace std::chrono_literals;
using Start = SingleInstance::Start;

constexpr uid_t nobody = 65534;

// Runs the event loop until done() holds or limit passes; whether it held.
bool spinUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 15s) {
    QDeadlineTimer deadline(limit);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// A connected raw client of the socket at path (blocking); -1 when it cannot connect.
int connectTo(const std::filesystem::path& path) {
    int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

// A socket file at path that nobody listens on, as an instance that was killed leaves it.
void leaveDeadSocket(const std::filesystem::path& path) {
    int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(descriptor);
}

QByteArray bytes(std::initializer_list<unsigned char> values) {
    QByteArray result;
    for (auto value : values)
        result.append(char(value));
    return result;
}

class SingleInstanceTest : public testing::Test {
protected:
    void SetUp() override { test::offscreenApplication(); }

    std::filesystem::path socketPath() const { return m_folder.path() / "tessaront.socket"; }

    // This folder's running instance, whose received arguments collect in m_received.
    std::unique_ptr<SingleInstance> running() {
        auto instance = std::make_unique<SingleInstance>(m_folder.path());
        EXPECT_EQ(instance->start({}), Start::running);
        EXPECT_TRUE(instance->listening());
        instance->onReceived([this](const QStringList& arguments) { m_received.push_back(arguments); });
        return instance;
    }

    // A later start hands arguments over, and the running instance gets exactly them.
    void handOver(const QStringList& arguments) {
        SingleInstance later(m_folder.path());
        ASSERT_EQ(later.start(arguments), Start::handedOver);
        EXPECT_FALSE(later.listening());
        auto before = m_received.size();
        ASSERT_TRUE(spinUntil([&] { return m_received.size() > before; }));
        EXPECT_EQ(m_received.size(), before + 1);
        EXPECT_EQ(m_received.back(), arguments);
    }

    test::TemporaryFolder m_folder;
    std::vector<QStringList> m_received;
};

TEST_F(SingleInstanceTest, ALaterStartHandsItsArgumentsToTheRunningOne) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> leave;
    } cases[] = {
        {"nothing at the path", [](const std::filesystem::path&) {}},
        {"a socket an ended instance left", leaveDeadSocket},
        {"a plain file of ours", [](const std::filesystem::path& path) { std::ofstream(path) << "left over"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.leave(socketPath());
        m_received.clear();
        {
            auto instance = running();
            handOver({"org.valdimor.tessaront://auth?state=x&id_token=y", QString::fromUtf8("zwölf")});
            handOver({}); // a plain second start: the window shows
            // A hand-over of exactly the largest size still arrives whole.
            handOver({QString(qsizetype(SingleInstance::largestHandOver - 8), QChar('a'))});
            EXPECT_FALSE(SingleInstance::handOverMessage({QString(qsizetype(SingleInstance::largestHandOver - 7), QChar('a'))}));
        }
        // The instance that ended took its socket along and freed the lock.
        EXPECT_FALSE(std::filesystem::exists(socketPath()));
    }
}

TEST_F(SingleInstanceTest, MessagesWhoseLengthsDoNotFitTheirBytesDeliverNothing) {
    auto instance = running();
    struct Case {
        const char* name;
        QByteArray message;
    } cases[] = {
        {"a count of FF FF FF FF", bytes({0xFF, 0xFF, 0xFF, 0xFF})},
        {"a count of FF FF FF FF before some bytes", bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1, 'x'})},
        {"an argument's length of FF FF FF FF", bytes({0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c'})},
        {"an argument's length one past the end", bytes({0, 0, 0, 1, 0, 0, 0, 4, 'a', 'b', 'c'})},
        {"more arguments counted than sent", bytes({0, 0, 0, 2, 0, 0, 0, 1, 'a'})},
        {"bytes after the last argument", bytes({0, 0, 0, 1, 0, 0, 0, 1, 'a', 'b'})},
        {"half a count", bytes({0, 0})},
        {"nothing at all", QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SingleInstance::readHandOver(c.message), std::nullopt);
        int client = connectTo(socketPath());
        ASSERT_GE(client, 0);
        ASSERT_EQ(::send(client, c.message.constData(), std::size_t(c.message.size()), MSG_NOSIGNAL), c.message.size());
        ::close(client);
    }
    // The running instance goes on; only the sound hand-over after them arrives.
    handOver({"org.valdimor.tessaront://after"});
    EXPECT_EQ(m_received.size(), 1u);
}

TEST_F(SingleInstanceTest, AnOversizedHandOverIsCutOffAsItArrives) {
    auto instance = running();
    // A connection that goes on sending: the instance closes it soon after 64 KiB, and keeps
    // nothing of it.
    constexpr std::size_t offered = 32 * 1024 * 1024;
    std::size_t sent = 0;
    int failure = 0;
    bool finished = false;
    std::thread sender([&] {
        int client = connectTo(socketPath());
        if (client < 0) {
            failure = errno;
        } else {
            timeval limit{20, 0};
            ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
            std::string chunk(64 * 1024, '\x7f');
            while (sent < offered) {
                auto written = ::send(client, chunk.data(), chunk.size(), MSG_NOSIGNAL);
                if (written < 0) {
                    failure = errno;
                    break;
                }
                sent += std::size_t(written);
            }
            ::close(client);
        }
        QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { finished = true; });
    });
    bool ended = spinUntil([&] { return finished; }, 60s);
    sender.join();
    ASSERT_TRUE(ended);
    EXPECT_TRUE(failure == EPIPE || failure == ECONNRESET) << "the send ended with errno " << failure;
    EXPECT_LT(sent, 4u * 1024 * 1024);
    EXPECT_TRUE(m_received.empty());
    handOver({"org.valdimor.tessaront://after"});
}

TEST_F(SingleInstanceTest, AConnectionThatStaysOpenIsClosed) {
    auto instance = running();
    int client = connectTo(socketPath());
    ASSERT_GE(client, 0);
    ASSERT_EQ(::send(client, "\0\0\0", 3, MSG_NOSIGNAL), 3);
    auto closed = [&] {
        char byte;
        auto got = ::recv(client, &byte, 1, MSG_DONTWAIT);
        return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    };
    EXPECT_TRUE(spinUntil(closed, SingleInstance::handOverLimit + 10s));
    ::close(client);
    EXPECT_TRUE(m_received.empty());
}

// The folder: $XDG_RUNTIME_DIR only when it is this user's and private; else our own under the
// temporary folder, made 0700 (or tightened to it).
TEST(SingleInstanceFolder, RuntimeFolderOnlyWhenPrivateElseOurOwn) {
    test::TemporaryFolder root;
    auto fallback = root.path() / "tmp" / ("tessaront-" + std::to_string(::geteuid()));
    auto privateFolder = root.path() / "private";
    auto open = root.path() / "open";
    std::filesystem::create_directories(root.path() / "tmp");
    std::filesystem::create_directory(privateFolder);
    std::filesystem::permissions(privateFolder, std::filesystem::perms::owner_all);
    std::filesystem::create_directory(open);
    std::filesystem::permissions(open, std::filesystem::perms(0755));
    std::filesystem::create_directory_symlink(privateFolder, root.path() / "link");

    auto* savedRuntime = std::getenv("XDG_RUNTIME_DIR");
    std::optional<std::string> runtime = savedRuntime ? std::optional<std::string>(savedRuntime) : std::nullopt;
    auto* savedTemporary = std::getenv("TMPDIR");
    std::optional<std::string> temporary = savedTemporary ? std::optional<std::string>(savedTemporary) : std::nullopt;
    ::setenv("TMPDIR", (root.path() / "tmp").c_str(), 1);

    struct Case {
        const char* name;
        std::optional<std::string> runtime;
        std::filesystem::path expected;
    } cases[] = {
        {"private", privateFolder.string(), privateFolder},
        {"open to others", open.string(), fallback},
        {"a link to a private folder", (root.path() / "link").string(), fallback},
        {"relative", "run/user", fallback},
        {"missing", (root.path() / "missing").string(), fallback},
        {"unset", std::nullopt, fallback},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.runtime)
            ::setenv("XDG_RUNTIME_DIR", c.runtime->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        EXPECT_EQ(SingleInstance::folderForThisUser(), c.expected);
        EXPECT_TRUE(SingleInstance::isPrivateFolder(c.expected));
    }
    // Our own fallback folder that someone opened to others is closed again.
    std::filesystem::permissions(fallback, std::filesystem::perms(0755));
    EXPECT_EQ(SingleInstance::folderForThisUser(), fallback);
    EXPECT_TRUE(SingleInstance::isPrivateFolder(fallback));

    if (runtime)
        ::setenv("XDG_RUNTIME_DIR", runtime->c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
    if (temporary)
        ::setenv("TMPDIR", temporary->c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

// The other user is nobody, a real second uid: python3 under setpriv makes its folder, file or
// socket, listens and reports every connection, or connects to ours.
constexpr const char* otherUser = R"(
import os, select, socket, sys
mode, path = sys.argv[1], sys.argv[2]
if mode == "send":
    client = socket.socket(socket.AF_UNIX)
    client.connect(path)
    client.sendall(bytes.fromhex(sys.argv[3]))
    client.close()
    print("sent", flush=True)
    sys.exit(0)
server = socket.socket(socket.AF_UNIX)
server.bind(path)
server.listen(8)
print("ready", flush=True)
while True:
    ready, _, _ = select.select([server, sys.stdin], [], [])
    # A connection still waiting is reported before the end, whichever came first.
    if server not in ready:
        print("end", flush=True)
        sys.exit(0)
    connection, _ = server.accept()
    connection.settimeout(5)
    got = b""
    try:
        while True:
            chunk = connection.recv(65536)
            if not chunk:
                break
            got += chunk
    except OSError:
        pass
    print("connection with %d bytes" % len(got), flush=True)
)";

class SingleInstanceOtherUserTest : public SingleInstanceTest {
protected:
    void SetUp() override {
        SingleInstanceTest::SetUp();
        if (::geteuid() != 0)
            return test::missingRequirement("root is needed to play a second user (nobody)");
        for (const char* tool : {"/usr/bin/setpriv", "/usr/bin/python3"})
            if (::access(tool, X_OK) != 0)
                return test::missingRequirement(std::string(tool) + " is missing");
        // Like /tmp: everyone may make entries, only their owner may remove them.
        std::filesystem::create_directory(m_shared.path() / "tmp");
        ASSERT_EQ(::chmod((m_shared.path() / "tmp").c_str(), 01777), 0);
        ASSERT_EQ(::chmod(m_shared.path().c_str(), 0755), 0);
    }

    std::unique_ptr<test::PeerProcess> asOtherUser(std::vector<std::string> arguments) {
        ChildSpec spec;
        spec.executable = "/usr/bin/setpriv";
        spec.arguments = {"--reuid=65534", "--regid=65534", "--clear-groups", "--", "/usr/bin/python3", "-c", otherUser};
        spec.arguments.insert(spec.arguments.end(), arguments.begin(), arguments.end());
        spec.workingDirectory = "/";
        spec.environment = {{"PATH", "/usr/bin:/bin"}};
        return std::make_unique<test::PeerProcess>(spec, 5s);
    }

    // The other user's server at path, ready.
    std::unique_ptr<test::PeerProcess> otherListener(const std::filesystem::path& path) {
        auto listener = asOtherUser({"listen", path.string()});
        listener->waitForLine("ready", 30s);
        return listener;
    }

    // What the other user's server saw, once told to end.
    static std::string seen(test::PeerProcess& listener) {
        listener.child().closeInput();
        listener.waitForLine("end", 30s);
        return listener.printed();
    }

    std::filesystem::path sharedTemporary() const { return m_shared.path() / "tmp"; }

    test::TemporaryFolder m_shared;
};

// What another user made first at our fallback folder's path is neither used nor removed, and
// the application runs (before: with a socket there it exited at start; with a file there it ran
// without a server and a later start handed the Apple callback to whoever listened there).
TEST_F(SingleInstanceOtherUserTest, AnotherUsersFallbackFolderIsNeitherUsedNorRemoved) {
    auto fallback = sharedTemporary() / ("tessaront-" + std::to_string(::geteuid()));
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("TMPDIR", sharedTemporary().c_str(), 1);

    // A plain file of the other user's.
    std::ofstream(fallback) << "the other user's";
    ASSERT_EQ(::chown(fallback.c_str(), nobody, nobody), 0);
    EXPECT_EQ(SingleInstance::folderForThisUser(), std::nullopt);
    {
        SingleInstance alone(SingleInstance::folderForThisUser());
        EXPECT_EQ(alone.start({"org.valdimor.tessaront://auth?id_token=secret"}), Start::running);
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(fallback));
    std::filesystem::remove(fallback);

    // A folder of the other user's with its socket at our socket's name.
    std::filesystem::create_directory(fallback);
    ASSERT_EQ(::chown(fallback.c_str(), nobody, nobody), 0);
    ASSERT_EQ(::chmod(fallback.c_str(), 0700), 0);
    auto listener = otherListener(fallback / "tessaront.socket");
    EXPECT_EQ(SingleInstance::folderForThisUser(), std::nullopt);
    {
        SingleInstance first(SingleInstance::folderForThisUser());
        EXPECT_EQ(first.start({}), Start::running);
        SingleInstance second(SingleInstance::folderForThisUser());
        EXPECT_EQ(second.start({"org.valdimor.tessaront://auth?id_token=secret"}), Start::running);
    }
    EXPECT_EQ(seen(*listener).find("connection"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_socket(fallback / "tessaront.socket"));
}

// Another user's socket in our own folder (only root could put it there) is left alone and never
// handed anything; nor is our own socket file when another user listens on it.
TEST_F(SingleInstanceOtherUserTest, AnotherUsersSocketInOurFolderIsNeverHandedAnything) {
    auto ours = m_shared.path() / "ours";
    std::filesystem::create_directory(ours);
    ASSERT_EQ(::chmod(ours.c_str(), 0777), 0);
    auto path = ours / "tessaront.socket";
    auto listener = otherListener(path);
    ASSERT_EQ(::chmod(ours.c_str(), 0700), 0);

    {
        SingleInstance first(ours);
        EXPECT_EQ(first.start({}), Start::running);
        EXPECT_FALSE(first.listening());
        SingleInstance second(ours);
        EXPECT_EQ(second.start({"org.valdimor.tessaront://auth?id_token=secret"}), Start::unreachable);
    }
    EXPECT_TRUE(std::filesystem::is_socket(path));

    // The socket file made ours, but the other user still listens behind it: the client asks
    // the peer who it is (SO_PEERCRED) and sends nothing.
    ASSERT_EQ(::chown(path.c_str(), ::geteuid(), ::getegid()), 0);
    int held = ::open((ours / "tessaront.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0); // as a running instance holds it
    {
        SingleInstance later(ours);
        EXPECT_EQ(later.start({"org.valdimor.tessaront://auth?id_token=secret"}), Start::unreachable);
    }
    ::close(held);
    // One connection only (the socket file of the other user's was not even connected to), and
    // nothing sent on it.
    auto report = seen(*listener);
    auto first = report.find("connection with");
    EXPECT_NE(first, std::string::npos) << report;
    EXPECT_EQ(report.find("connection with", first + 1), std::string::npos) << report;
    EXPECT_NE(report.find("connection with 0 bytes"), std::string::npos) << report;
}

// A connection of another user's to our socket is closed unread (SO_PEERCRED).
TEST_F(SingleInstanceOtherUserTest, AnotherUsersConnectionIsRefused) {
    auto ours = m_shared.path() / "ours";
    std::filesystem::create_directory(ours);
    SingleInstance::Start part;
    auto instance = std::make_unique<SingleInstance>(ours);
    part = instance->start({});
    ASSERT_EQ(part, Start::running);
    instance->onReceived([this](const QStringList& arguments) { m_received.push_back(arguments); });
    // Opened up only so that the other user can reach the socket at all.
    ASSERT_EQ(::chmod(ours.c_str(), 0711), 0);
    ASSERT_EQ(::chmod((ours / "tessaront.socket").c_str(), 0777), 0);
    auto message = SingleInstance::handOverMessage({"org.valdimor.tessaront://from-another-user"})->toHex().toStdString();
    auto sender = asOtherUser({"send", (ours / "tessaront.socket").string(), message});
    sender->waitForLine("sent", 30s);
    ASSERT_EQ(::chmod(ours.c_str(), 0700), 0);
    // Ours, after it, arrives; the other user's never did.
    SingleInstance later(ours);
    ASSERT_EQ(later.start({"org.valdimor.tessaront://ours"}), Start::handedOver);
    ASSERT_TRUE(spinUntil([&] { return !m_received.empty(); }));
    EXPECT_EQ(m_received, std::vector<QStringList>{QStringList{"org.valdimor.tessaront://ours"}});
}

}
}
