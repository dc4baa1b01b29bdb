#include "TessarontRunner/agents/ExecutorChecks.h"

#include "tests/support/ManualClock.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <thread>

namespace tessaront {
namespace {

using namespace std::chrono_literals;
using test::ManualClock;
using test::TemporaryFolder;

void writeFile(const std::filesystem::path& path, const std::string& text, mode_t mode) {
    std::ofstream(path, std::ios::binary) << text;
    ::chmod(path.c_str(), mode);
}

ExecutorStatus status(const Executor& executor, bool installed, bool signedIn) {
    ExecutorStatus result;
    result.executor = executor;
    result.installed = installed;
    result.signedIn = signedIn;
    return result;
}

// A folder of fake agent tools that is the whole PATH of the probes.
class FakeTools : public ::testing::Test {
protected:
    void tool(const std::string& name, const std::string& body, mode_t mode = 0755) {
        writeFile(folder.path() / name, "#!/bin/sh\n" + body, mode);
    }

    ExecutorChecks::ProbeSettings settings() const {
        ExecutorChecks::ProbeSettings settings;
        settings.directory = folder.path();
        settings.environment = Environment{{"PATH", folder.path().string() + ":/usr/bin:/bin"}};
        settings.timeLimit = 300ms;
        settings.timings.killDelay = 300ms;
        settings.timings.readerWait = 300ms;
        return settings;
    }

    TemporaryFolder folder;
};

TEST_F(FakeTools, ProbesGiveTheExitCodeOrNothingWhenMissing) {
    struct Case {
        const char* name;
        std::optional<std::string> body;
        mode_t mode;
        std::optional<int32_t> expected;
    };
    const Case cases[] = {
        {"signed in", "exit 0\n", 0755, 0},
        {"signed out", "exit 1\n", 0755, 1},
        {"another code", "exit 3\n", 0755, 3},
        {"ended by a signal", "kill -TERM $$\n", 0755, 1},
        {"not on the PATH", std::nullopt, 0755, std::nullopt},
        {"not executable", "exit 0\n", 0644, std::nullopt},
        {"a hang ignoring SIGINT is stopped", "trap '' INT\nwhile :; do sleep 1; done\n", 0755, 1},
        {"a hang that exits 0 when stopped", "trap 'exit 0' INT\nwhile :; do sleep 1; done\n", 0755, 0},
        {"runs in the given folder with empty input",
         "if read line; then exit 5; fi\n[ \"$PWD\" = \"" + folder.path().string() + "\" ] || exit 6\nexit 0\n", 0755,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(folder.path() / "claude");
        if (c.body)
            tool("claude", *c.body, c.mode);
        EXPECT_EQ(ExecutorChecks::probe("claude", {"auth", "status"}, settings()), c.expected);
    }
}

// Stopping the runner while a status command hangs: the command is stopped at once (no waiting
// for its 15 s limit), SIGKILLed 10 s later when it ignores SIGINT (within the runner's 15 s stop
// bound), the next tool is not probed, and the cut-short answer is not kept.
TEST_F(FakeTools, AStopDuringAHungStatusCommandEndsTheRead) {
    struct Case {
        const char* name;
        const char* body;
        bool ignoresInterrupt;
    };
    const Case cases[] = {
        {"ends at its SIGINT", "echo ready > \"$0.fifo\"\nexec sleep 1000\n", false},
        {"ignores SIGINT", "trap '' INT\necho ready > \"$0.fifo\"\nwhile :; do sleep 1; done\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tool("claude", c.body);
        tool("codex", "touch \"$0.started\"\nexit 0\n");
        auto fifo = folder.path() / "claude.fifo";
        std::filesystem::remove(fifo);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        int ready = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(ready, 0);

        ManualClock clock;
        auto probeSettings = settings();
        probeSettings.timeLimit = 15s;
        probeSettings.timings = ProcessTimings{};
        probeSettings.timings.clock = &clock;
        CachedExecutorChecks checks(
            600s,
            [&](std::stop_token stop) {
                return ExecutorChecks::probeExecutors(
                    [&](const std::string& command, const std::vector<std::string>& arguments, std::stop_token probeStop) {
                        return ExecutorChecks::probe(command, arguments, probeSettings, probeStop);
                    },
                    stop);
            },
            clock);

        std::mutex mutex;
        std::condition_variable_any changed;
        std::optional<std::vector<ExecutorStatus>> answer;
        std::stop_source stop;
        std::jthread heartbeat([&] {
            auto statuses = checks.statuses(stop.get_token());
            std::lock_guard lock(mutex);
            answer = statuses;
            changed.notify_all();
        });
        auto waitAnswer = [&] {
            std::unique_lock lock(mutex);
            return changed.wait_for(lock, 10s, [&] { return answer.has_value(); });
        };
        // The command is under way (its trap set); the probe waits for a time limit that this
        // clock never reaches by itself.
        pollfd poll{ready, POLLIN, 0};
        ASSERT_EQ(::poll(&poll, 1, 10000), 1);
        ::close(ready);
        ASSERT_TRUE(clock.settle(1));
        stop.request_stop();
        if (c.ignoresInterrupt) {
            ASSERT_TRUE(clock.settle(1));
            clock.advance(10s - 1ns);
            ASSERT_TRUE(clock.settle(1));
            {
                std::lock_guard lock(mutex);
                EXPECT_FALSE(answer.has_value());
            }
            clock.advance(1ns);
        }
        bool ended = waitAnswer();
        if (!ended)
            clock.advance(1h); // lets the hung probe run out, so the test ends
        ASSERT_TRUE(ended) << "the stop did not end the probe";
        EXPECT_EQ(*answer, (std::vector{status(Executor::claudeCode, true, false), status(Executor::codex, false, false)}));
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "codex.started"));

        tool("claude", "exit 0\n");
        EXPECT_EQ(checks.statuses(),
                  (std::vector{status(Executor::claudeCode, true, true), status(Executor::codex, true, true)}));
        std::filesystem::remove(folder.path() / "codex.started");
    }
}

TEST_F(FakeTools, AToolThatCannotStartCountsAsInstalled) {
    writeFile(folder.path() / "codex", "\x7f" "ELF but nothing a loader takes", 0755);
    EXPECT_EQ(ExecutorChecks::probe("codex", {"login", "status"}, settings()), 1);
}

TEST_F(FakeTools, ReportsBothToolsWithTheirOwnStatusCommands) {
    tool("claude", "[ \"$*\" = 'auth status' ] && exit 0\nexit 2\n");
    tool("codex", "[ \"$*\" = 'login status' ] && exit 1\nexit 0\n");
    auto probe = [this](const std::string& command, const std::vector<std::string>& arguments, std::stop_token stop) {
        return ExecutorChecks::probe(command, arguments, settings(), stop);
    };
    EXPECT_EQ(ExecutorChecks::probeExecutors(probe),
              (std::vector{status(Executor::claudeCode, true, true), status(Executor::codex, true, false)}));
}

TEST(ExecutorChecks, MapsCodesToStatusesInTableOrder) {
    struct Case {
        const char* name;
        std::optional<int32_t> claude;
        std::optional<int32_t> codex;
        std::vector<ExecutorStatus> expected;
    };
    const Case cases[] = {
        {"neither installed", std::nullopt, std::nullopt,
         {status(Executor::claudeCode, false, false), status(Executor::codex, false, false)}},
        {"signed out and signed in", 1, 0,
         {status(Executor::claudeCode, true, false), status(Executor::codex, true, true)}},
        {"any code but 0 is signed out", 0, 127,
         {status(Executor::claudeCode, true, true), status(Executor::codex, true, false)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> calls;
        auto statuses = ExecutorChecks::probeExecutors(
            [&](const std::string& command, const std::vector<std::string>& arguments, std::stop_token) {
                std::string call = command;
                for (const auto& argument : arguments)
                    call += " " + argument;
                calls.push_back(call);
                return command == "claude" ? c.claude : c.codex;
            });
        EXPECT_EQ(statuses, c.expected);
        EXPECT_EQ(calls, (std::vector<std::string>{"claude auth status", "codex login status"}));
    }
}

TEST(ExecutorChecks, HostSettingsAreTheProductionOnes) {
    EXPECT_EQ(ExecutorChecks::ProbeSettings{}.timeLimit, 15s);
    EXPECT_EQ(CachedExecutorChecks::hostTimeToLive, 600s);
    auto current = ExecutorChecks::ProbeSettings::current();
    EXPECT_EQ(current.directory, homeFolder());
    EXPECT_FALSE(current.environment.has_value());
}

// A read that counts its calls and moves the clock while it runs.
struct CountingRead {
    ManualClock clock;
    int calls = 0;
    std::chrono::seconds readTakes{0};

    CachedExecutorChecks cache(std::chrono::seconds ttl) {
        return CachedExecutorChecks(
            ttl,
            [this](std::stop_token) {
                ++calls;
                clock.advance(readTakes);
                return std::vector{status(Executor::codex, true, calls % 2 == 0)};
            },
            clock);
    }
};

TEST(CachedExecutorChecks, ReadsAgainOnlyOnceTheAnswerIsAsOldAsTheTimeToLive) {
    CountingRead read;
    read.readTakes = 20s;
    auto checks = read.cache(600s);
    auto first = checks.statuses();
    EXPECT_EQ(read.calls, 1);
    // The answer's age counts from the end of the read that made it.
    read.clock.advance(599s);
    EXPECT_EQ(checks.statuses(), first);
    EXPECT_EQ(read.calls, 1);
    read.clock.advance(1s);
    EXPECT_NE(checks.statuses(), first);
    EXPECT_EQ(read.calls, 2);
    EXPECT_EQ(checks.statuses(), checks.statuses());
    EXPECT_EQ(read.calls, 2);
}

TEST(CachedExecutorChecks, OfTwoStaleCallsTheLaterToFinishIsKept) {
    std::mutex mutex;
    std::condition_variable_any changed;
    int started = 0;
    bool secondDone = false;
    auto deadline = std::chrono::steady_clock::now() + 10s;
    CachedExecutorChecks checks(600s, [&](std::stop_token) {
        std::unique_lock lock(mutex);
        int call = ++started;
        changed.notify_all();
        if (call == 1) {
            // The first read outlasts the second.
            changed.wait_until(lock, deadline, [&] { return secondDone; });
            return std::vector{status(Executor::claudeCode, true, true)};
        }
        return std::vector{status(Executor::claudeCode, false, false)};
    });

    std::vector<ExecutorStatus> firstAnswer;
    std::jthread first([&] { firstAnswer = checks.statuses(); });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_until(lock, deadline, [&] { return started == 1; }));
    }
    auto secondAnswer = checks.statuses();
    {
        std::lock_guard lock(mutex);
        secondDone = true;
    }
    changed.notify_all();
    first.join();

    EXPECT_EQ(started, 2);
    EXPECT_EQ(secondAnswer, std::vector{status(Executor::claudeCode, false, false)});
    EXPECT_EQ(firstAnswer, std::vector{status(Executor::claudeCode, true, true)});
    EXPECT_EQ(checks.statuses(), firstAnswer);
}

}
}
