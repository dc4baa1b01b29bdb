// One runner start of the application against the loopback fake cloud: it notes when the cloud
// answered its heartbeat, which is how the screens know this computer is online.
#include "TessarontKit/hosting/LoopRunnerStart.h"
#include "TessarontRunner/agents/ExecutorChecks.h"
#include "TessarontRunner/loop/RunnerLog.h"
#include "foundation/net/HTTPClient.h"
#include "tests/support/FakeCloud.h"
#include "tests/support/MemorySecretStore.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tessaront {
namespace {

using namespace std::chrono_literals;

class QuietLog final : public RunnerLog {
public:
    void write(std::string_view) noexcept override {}
};

TEST(LoopRunnerStartTest, NotesWhenTheCloudLastAnsweredAHeartbeat) {
    test::FakeCloud cloud;
    cloud.addRunner("r1", "runner-token");
    test::TemporaryFolder folder;
    HTTPClient client;
    CachedExecutorChecks checks(std::chrono::minutes(1), [](std::stop_token) { return std::vector<ExecutorStatus>{}; });
    QuietLog log;
    MemorySecretStore secrets;
    auto makeStart = RunnerComposition::loopStarts(
        {client, checks, log, secrets, "1.0.0", folder.path() / "roles", folder.path() / "work"});
    auto start = makeStart({cloud.url(), "r1", "runner-token"});
    EXPECT_EQ(start->lastHeartbeat(), std::nullopt);

    auto before = std::chrono::system_clock::now();
    std::mutex mutex;
    std::condition_variable ended;
    bool over = false;
    start->start([&](RunnerStart::End) {
        std::lock_guard lock(mutex);
        over = true;
        ended.notify_all();
    });
    ASSERT_TRUE(cloud.waitUntil([](const auto& now) { return now.heartbeats.contains("r1"); }));
    // The answer reaches the runner a moment after the cloud counted the call.
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!start->lastHeartbeat() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    auto noted = start->lastHeartbeat();
    ASSERT_TRUE(noted);
    EXPECT_GE(*noted, before);
    EXPECT_LE(*noted, std::chrono::system_clock::now());

    EXPECT_TRUE(start->stop(10s));
    std::unique_lock lock(mutex);
    EXPECT_TRUE(ended.wait_for(lock, 10s, [&] { return over; }));
}

}
}
