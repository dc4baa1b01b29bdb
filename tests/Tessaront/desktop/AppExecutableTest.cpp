// The real tessaront executable on the offscreen platform, with a home, folders and temporary
// folder of its own: a second start hands its URL to the running one and exits, closing nothing;
// SIGTERM ends the process within 15 seconds, cleanly; starts at the same moment leave one running.
#include "tests/support/FileWait.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace tessaront {
namespace {

using namespace std::chrono_literals;

const std::filesystem::path executable = std::filesystem::path(TESSARONT_BINARY_DIR) / "bin" / "tessaront";

class Process {
public:
    Process(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
        std::vector<char*> argv, envp;
        for (const auto& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        for (const auto& entry : environment)
            envp.push_back(const_cast<char*>(entry.c_str()));
        envp.push_back(nullptr);
        if (::posix_spawn(&m_pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        m_pidfd = m_pid > 0 ? int(::syscall(SYS_pidfd_open, m_pid, 0)) : -1;
    }
    ~Process() {
        if (m_pid > 0 && !m_status) {
            ::kill(m_pid, SIGKILL);
            waitFor(10s);
        }
        if (m_pidfd >= 0)
            ::close(m_pidfd);
    }
    bool started() const { return m_pid > 0 && m_pidfd >= 0; }
    void signal(int number) { ::kill(m_pid, number); }
    // The exit status once it ended within limit; none while it runs.
    std::optional<int> waitFor(std::chrono::milliseconds limit) {
        if (m_status)
            return m_status;
        pollfd ready{m_pidfd, POLLIN, 0};
        if (::poll(&ready, 1, int(limit.count())) <= 0)
            return std::nullopt;
        int status = 0;
        if (::waitpid(m_pid, &status, 0) != m_pid)
            return std::nullopt;
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return m_status;
    }

private:
    pid_t m_pid = -1;
    int m_pidfd = -1;
    std::optional<int> m_status;
};

// The environment of the application with a home of its own, whose runtime folder is its tmp/.
std::vector<std::string> environmentIn(const std::filesystem::path& home) {
    auto temporary = home / "tmp";
    std::filesystem::create_directories(temporary);
    std::filesystem::permissions(temporary, std::filesystem::perms::owner_all);
    std::vector<std::string> environment = {
        "HOME=" + home.string(),
        "TMPDIR=" + temporary.string(),
        "XDG_CONFIG_HOME=" + (home / "config").string(),
        "XDG_STATE_HOME=" + (home / "state").string(),
        "XDG_RUNTIME_DIR=" + temporary.string(),
        "PATH=/usr/bin:/bin",
        "QT_QPA_PLATFORM=offscreen",
        "ASAN_OPTIONS=detect_leaks=0",
    };
    if (const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        environment.push_back(std::string("DBUS_SESSION_BUS_ADDRESS=") + bus);
    return environment;
}

TEST(AppExecutable, SecondStartHandsOverAndSigtermEndsWithinTheLimit) {
    ASSERT_TRUE(std::filesystem::exists(executable));
    test::TemporaryFolder home;
    auto temporary = home.path() / "tmp";
    auto environment = environmentIn(home.path());

    Process first({executable.string()}, environment);
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(test::waitForFile(temporary, "tessaront.socket", 30s));

    Process second({executable.string(), "org.valdimor.tessaront:/apple-callback?state=x"}, environment);
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.waitFor(15s), 0);
    EXPECT_EQ(first.waitFor(0ms), std::nullopt); // still running

    auto sent = std::chrono::steady_clock::now();
    first.signal(SIGTERM);
    auto status = first.waitFor(20s);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - sent, 15s);
}

// Starts at the same moment take turns under the instance's lock: one runs, every other hands
// over to it and exits (before, two that both found nobody listening both ran, the later one
// taking the socket's name).
TEST(AppExecutable, StartsAtTheSameTimeLeaveOneRunning) {
    ASSERT_TRUE(std::filesystem::exists(executable));
    test::TemporaryFolder home;
    auto environment = environmentIn(home.path());
    constexpr int count = 6;
    std::vector<std::unique_ptr<Process>> starts;
    for (int index = 0; index < count; ++index) {
        starts.push_back(std::make_unique<Process>(std::vector<std::string>{executable.string()}, environment));
        ASSERT_TRUE(starts.back()->started());
    }
    std::vector<std::optional<int>> statuses(count);
    auto deadline = std::chrono::steady_clock::now() + 60s;
    auto ended = [&] { return std::count_if(statuses.begin(), statuses.end(), [](const auto& s) { return s.has_value(); }); };
    while (ended() < count - 1 && std::chrono::steady_clock::now() < deadline)
        for (int index = 0; index < count; ++index)
            if (!statuses[index])
                statuses[index] = starts[index]->waitFor(50ms);
    ASSERT_EQ(ended(), count - 1) << "more than one start runs as the instance";
    for (int index = 0; index < count; ++index) {
        if (!statuses[index]) {
            EXPECT_EQ(starts[index]->waitFor(0ms), std::nullopt);
            starts[index]->signal(SIGTERM);
            EXPECT_EQ(starts[index]->waitFor(20s), 0);
        } else {
            EXPECT_EQ(*statuses[index], 0) << "a start that found the instance did not hand over";
        }
    }
}

}
}
