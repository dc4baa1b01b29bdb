// The computer watcher on a manual queue: the first successful look only records the computers,
// a computer listed later means connected (a removal does not), a failed look says so in the
// family's words until a look succeeds, a signed-out answer signs out, the looks stop when the
// showing that started them ends, and connected is told only after it has shown a moment.
#include "TessarontKit/computers/ComputerWatcher.h"
#include "tests/support/ModelHarness.h"
#include "tests/support/RouteTransport.h"

#include <gtest/gtest.h>

namespace tessaront {
namespace {

using namespace std::chrono_literals;

std::string listOf(std::initializer_list<const char*> ids) {
    std::string body = R"({"runners":[)";
    bool first = true;
    for (const char* id : ids) {
        if (!first)
            body += ",";
        first = false;
        body += std::string(R"({"id":")") + id + R"(","machineName":"m","platform":"linux","pairedAt":"2026-01-01T00:00:00Z"})";
    }
    return body + "]}";
}

class ComputerWatcherTest : public testing::Test, protected test::ModelHarness {
protected:
    ComputerWatcherTest() {
        watcher = ComputerWatcher::create(
            ComputerRepository(ApiClient("http://127.0.0.1:9", transport,
                                       [this](TokenRefresh, const CancellationToken&) { return token; })),
            {queue, pool}, [this] { ++signedOut; });
    }
    void look() {
        watcher->check();
        pool.runAll();
        queue.drain();
    }
    // Runs the calls and completions that are due after waiting for so long.
    void wait(std::chrono::milliseconds delay) {
        queue.advance(delay);
        pool.runAll();
        queue.drain();
    }

    std::shared_ptr<test::RouteTransport> transport = std::make_shared<test::RouteTransport>();
    std::optional<std::string> token = "t";
    int signedOut = 0;
    std::shared_ptr<ComputerWatcher> watcher;
};

TEST_F(ComputerWatcherTest, OnlyAComputerListedAfterTheFirstLookCounts) {
    transport->answer("GET /v1/runners", 200, listOf({"r1", "r2"}));
    look();
    EXPECT_FALSE(watcher->state().connected);
    transport->answer("GET /v1/runners", 200, listOf({"r1"})); // one removed: still waiting
    look();
    EXPECT_FALSE(watcher->state().connected);
    transport->answer("GET /v1/runners", 200, listOf({"r1", "r3"}));
    look();
    EXPECT_TRUE(watcher->state().connected);
    transport->answer("GET /v1/runners", 200, listOf({"r1"}));
    look();
    EXPECT_TRUE(watcher->state().connected); // it stays
}

TEST_F(ComputerWatcherTest, FailedLooksSaySoUntilOneSucceeds) {
    struct Case {
        const char* name;
        long status;
        std::optional<std::string> error;
    } cases[] = {{"service error", 503, std::string(ComputerWatcher::notAnswering)},
                 {"refused", 400, std::string(ComputerWatcher::notAnswering)},
                 {"success", 200, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        transport->answer("GET /v1/runners", c.status, c.status == 200 ? listOf({"r1"}) : "");
        look();
        EXPECT_EQ(watcher->state().work.error, c.error);
    }
    EXPECT_TRUE(watcher->state().known); // a failed first look recorded nothing; the success did
    {
        SCOPED_TRACE("no answer at all");
        auto offline = ComputerWatcher::create(
            ComputerRepository(ApiClient("http://127.0.0.1:1", std::make_shared<HTTPClientTransport>(),
                                       [](TokenRefresh, const CancellationToken&) { return std::optional<std::string>("t"); })),
            {queue, pool}, [] {});
        offline->check();
        pool.runAll();
        queue.drain();
        EXPECT_EQ(offline->state().work.error, std::string(ComputerWatcher::noConnection));
    }
    token.reset();
    look();
    EXPECT_EQ(signedOut, 1);
}

TEST_F(ComputerWatcherTest, WatchingLooksEveryThreeSecondsUntilConnectedOrCalledOff) {
    transport->answer("GET /v1/runners", 200, listOf({"r1"}));
    CancellationSource showing;
    int connected = 0;
    watcher->watch(showing.token(), [&] { ++connected; });
    wait(0s);
    wait(3s);
    EXPECT_EQ(transport->routes().size(), 2u);
    transport->answer("GET /v1/runners", 200, listOf({"r1", "r2"}));
    wait(3s);
    EXPECT_TRUE(watcher->state().connected);
    EXPECT_EQ(connected, 0) << "connected shows a moment first";
    queue.advance(ComputerWatcher::settleBeforeConnected);
    EXPECT_EQ(connected, 1);
    queue.advance(30s);
    pool.runAll();
    EXPECT_EQ(transport->routes().size(), 3u); // connected: no more looks

    auto again = ComputerWatcher::create(ComputerRepository(ApiClient("http://127.0.0.1:9", transport,
                                                                    [](TokenRefresh, const CancellationToken&) {
                                                                        return std::optional<std::string>("t");
                                                                    })),
                                         {queue, pool}, [] {});
    CancellationSource second;
    again->watch(second.token(), [] {});
    pool.runAll();
    queue.drain();
    second.cancel(); // the screen went away
    queue.advance(30s);
    pool.runAll();
    EXPECT_EQ(transport->routes().size(), 4u);
}

TEST_F(ComputerWatcherTest, AScreenGoneWhileConnectedShowsHearsNothing) {
    transport->answer("GET /v1/runners", 200, listOf({"r1"}));
    CancellationSource showing;
    int connected = 0;
    watcher->watch(showing.token(), [&] { ++connected; });
    wait(0s);
    transport->answer("GET /v1/runners", 200, listOf({"r1", "r2"}));
    wait(ComputerWatcher::period);
    ASSERT_TRUE(watcher->state().connected);
    showing.cancel(); // left within the pause
    queue.advance(ComputerWatcher::settleBeforeConnected);
    EXPECT_EQ(connected, 0);
}

}
}
