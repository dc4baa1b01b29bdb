// The launcher badge as the LauncherEntry signal, as dbus-monitor sees it on the session bus:
// the count and its visibility, and hidden at 0.
#include "Tessaront/platform/LauncherBadge.h"
#include "tests/support/Requirements.h"

#include <QCoreApplication>
#include <QDBusConnection>

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace tessaront {
namespace {

using namespace std::chrono_literals;

// dbus-monitor watching the badge's signals; its output is read with a deadline.
class Monitor {
public:
    Monitor() {
        int ends[2];
        if (::pipe(ends) != 0)
            return;
        // If fork fails, m_pid stays -1: the parent path still runs, and the first read finds the
        // pipe already at its end.
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(ends[1], STDOUT_FILENO);
            ::close(ends[0]);
            ::close(ends[1]);
            ::execlp("dbus-monitor", "dbus-monitor", "--session",
                     "type='signal',interface='com.canonical.Unity.LauncherEntry'", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ends[1]);
        // The parent's write end is closed by now, so only the child holds one: when dbus-monitor
        // ends, read returns 0 and waitFor fails at once instead of using up its limit.
        m_out = ends[0];
    }
    ~Monitor() {
        // The check matters: kill with -1 would signal every process this user may signal.
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0)
            ::close(m_out);
    }
    // Reads until the output holds text or limit has passed.
    bool waitFor(const std::string& text, std::chrono::milliseconds limit) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        // The search covers everything kept since the last forget, so a text split over two reads
        // is still found, and one already read returns without waiting.
        while (m_seen.find(text) == std::string::npos) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            // This also keeps a negative timeout from poll, which would then wait without end.
            if (left <= 0ms)
                return false;
            pollfd ready{m_out, POLLIN, 0};
            // A timeout or an interrupted poll goes round again, and the deadline decides. With
            // m_out at -1 poll ignores the entry, so the wait simply runs out.
            if (::poll(&ready, 1, int(left.count())) <= 0)
                continue;
            char buffer[4096];
            auto count = ::read(m_out, buffer, sizeof buffer);
            if (count <= 0)
                return false;
            m_seen.append(buffer, std::size_t(count));
        }
        return true;
    }
    const std::string& seen() const { return m_seen; }
    void forget() { m_seen.clear(); }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_seen;
};

TEST(LauncherBadge, SignalCarriesTheCount) {
    // QCoreApplication keeps references to argc and argv, so they must outlive it.
    static int argc = 1;
    static char name[] = "LauncherBadgeTest";
    static char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    if (!QDBusConnection::sessionBus().isConnected() || std::system("command -v dbus-monitor >/dev/null") != 0)
        return test::missingRequirement("a D-Bus session bus and dbus-monitor");

    Monitor monitor;
    // It is listening once it reports its own name (dbus-monitor prints NameAcquired first).
    ASSERT_TRUE(monitor.waitFor("NameAcquired", 10s)) << monitor.seen();
    monitor.forget();
    ASSERT_TRUE(LauncherBadge::show(12));
    ASSERT_TRUE(monitor.waitFor("member=Update", 10s)) << monitor.seen();
    ASSERT_TRUE(monitor.waitFor("count-visible", 10s)) << monitor.seen();
    ASSERT_TRUE(monitor.waitFor("boolean true", 10s)) << monitor.seen();
    // These two checks read nothing more: they rely on the address and count being printed before
    // the boolean.
    EXPECT_NE(monitor.seen().find("application://tessaront.desktop"), std::string::npos);
    EXPECT_NE(monitor.seen().find("int64 12"), std::string::npos) << monitor.seen();

    // Without this, text of the first signal could still satisfy the checks for the second.
    monitor.forget();
    ASSERT_TRUE(LauncherBadge::show(0));
    ASSERT_TRUE(monitor.waitFor("boolean false", 10s)) << monitor.seen();
    EXPECT_NE(monitor.seen().find("int64 0"), std::string::npos) << monitor.seen();
}

}
}
