// The kit's base: the manual main queue and its delayed posts, observable values, the thread
// pool with its long lane, a scope of work posting results back and called off, and cancellation.
#include "TessarontKit/frame/Cancellation.h"
#include "TessarontKit/frame/Observable.h"
#include "TessarontKit/frame/ThreadPool.h"
#include "TessarontKit/frame/WorkScope.h"
#include "tests/support/ManualMainQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tessaront {
namespace {

using namespace std::chrono_literals;
using test::ManualMainQueue;

TEST(ManualMainQueue, RunsPostsInOrderOnlyWhenDrainedAndDelayedOnesWhenDue) {
    ManualMainQueue queue;
    std::vector<std::string> ran;
    // The later post is made first, so "soon" before "late" can only come from the due times, not
    // from the order of posting.
    queue.postAfter(100ms, [&] { ran.push_back("late"); });
    queue.postAfter(50ms, [&] { ran.push_back("soon"); });
    queue.post([&] {
        ran.push_back("first");
        // A task posted by a running task joins the same drain. The queue held one ready task when
        // drain began, yet drain returns 2.
        queue.post([&] { ran.push_back("posted while draining"); });
    });
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(queue.drain(), 2u);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "posted while draining"}));
    // At 49 ms the 50 ms post must still wait. One more millisecond brings the time to exactly 50,
    // so a post runs at its due time and not only after it.
    queue.advance(49ms);
    EXPECT_EQ(ran.size(), 2u);
    queue.advance(1ms);
    EXPECT_EQ(ran.back(), "soon");
    queue.advance(1h);
    EXPECT_EQ(ran.back(), "late");
    EXPECT_EQ(queue.pending(), 0u);
}

TEST(ManualMainQueue, ACancelledDelayedPostNeverRuns) {
    ManualMainQueue queue;
    int ran = 0;
    auto handle = queue.postAfter(10ms, [&] { ++ran; });
    // The two tasks add different amounts so the total tells which of them ran: 10 is the kept one
    // alone, 1 the cancelled one alone, 11 both.
    auto kept = queue.postAfter(10ms, [&] { ran += 10; });
    EXPECT_EQ(queue.pending(), 2u);
    handle.cancel();
    EXPECT_EQ(queue.pending(), 1u);
    queue.advance(10ms);
    EXPECT_EQ(ran, 10);
    kept.cancel(); // after it ran: nothing happens
    // This handle was already cancelled above. Cancelling it again must change nothing, so the
    // count stays at 0.
    handle.cancel();
    EXPECT_EQ(queue.pending(), 0u);
}

TEST(ManualMainQueue, ACancelFromAnEarlierTaskOfTheSameDrainStopsALaterDueOne) {
    ManualMainQueue queue;
    int ran = 0;
    // Declared before the first post because that task captures it by reference. It gets its real
    // handle on the second post, before advance lets either task run.
    PostHandle second;
    queue.postAfter(5ms, [&] { second.cancel(); });
    second = queue.postAfter(5ms, [&] { ++ran; });
    // Both tasks are due at the same moment, so one advance finds both ready. The first must still
    // be able to take the second out.
    queue.advance(5ms);
    EXPECT_EQ(ran, 0);
}

TEST(Observable, NotifiesOnlyOnARealChange) {
    Observable<std::optional<std::string>> value;
    int calls = 0;
    auto subscription = value.observe([&] { ++calls; });
    // The value starts out empty, so setting it empty is no change. The three calls counted at the
    // end are empty to "a", "a" to "b" and "b" back to empty.
    EXPECT_FALSE(value.set(std::nullopt));
    EXPECT_TRUE(value.set("a"));
    EXPECT_FALSE(value.set("a"));
    EXPECT_TRUE(value.set("b"));
    EXPECT_TRUE(value.set(std::nullopt));
    EXPECT_EQ(calls, 3);
}

TEST(Observable, ASubscriptionEndsOnDestructionAndMayOutliveTheValue) {
    int calls = 0;
    // Declared outside the block so that it is still alive when the value inside the block is
    // destroyed.
    Subscription outliving;
    {
        Observable<int> value;
        {
            // This subscription ends at the inner brace, which is why set(2) leaves calls at 1.
            auto subscription = value.observe([&] { ++calls; });
            value.set(1);
        }
        value.set(2);
        EXPECT_EQ(calls, 1);
        outliving = value.observe([&] { ++calls; });
        value.set(3);
        EXPECT_EQ(calls, 2);
    }
    outliving.reset(); // the value is gone: nothing to unsubscribe from
}

TEST(Observable, AnObserverMayEndItsOwnOrAnothersSubscriptionWhileNotified) {
    Observable<int> value;
    std::vector<std::string> heard;
    Subscription second;
    // The first set ends both subscriptions from inside the notification. The second observer was
    // still waiting its turn, so it must hear neither 1 nor 2, and the first must not hear 2.
    Subscription first = value.observe([&] {
        heard.push_back("first");
        second.reset();
        first.reset();
    });
    second = value.observe([&] { heard.push_back("second"); });
    value.set(1);
    value.set(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"first"}));
}

// Waits (real time, bounded) until flag is set by another thread.
bool waitFor(const std::atomic<bool>& flag) {
    // The deadline turns a flag that is never set into a failed check instead of a test that
    // hangs.
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!flag && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    // Reads the flag once more, so one set just as the time ran out still counts.
    return flag;
}

// Work that says it started, waits (at most 20 s) for its stop, and tells whether it saw it.
auto untilStopped(std::atomic<bool>& started, std::atomic<bool>& sawStop) {
    // Both flags are captured by reference and written from another thread. They must be atomic
    // and outlive the work, so the tests declare them outside the block that ends the scope.
    return [&started, &sawStop](const CancellationToken& token) {
        started = true;
        std::mutex mutex;
        std::condition_variable_any wake;
        std::unique_lock lock(mutex);
        // The predicate is always false, so a stray wake-up does not end the wait. Only a stop
        // request or the 20 seconds do.
        wake.wait_for(lock, token.stopToken(), 20s, [] { return false; });
        // After a plain timeout the token is not cancelled and this stays false, so a stop that
        // never came can be told from one that did.
        sawStop = token.isCancelled();
    };
}

TEST(ThreadPool, RunsWorkElsewhereAndTheScopePostsTheResultToTheMainQueue) {
    ManualMainQueue queue;
    ThreadPool pool;
    WorkScope scope(queue, pool);
    std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<bool> ranElsewhere = false;
    std::vector<std::string> results;
    scope.run([&](const CancellationToken&) {
        // Written on the pool's thread, hence atomic. The results list needs no lock, because it
        // is touched only by completions, which run on the main thread.
        ranElsewhere = std::this_thread::get_id() != mainThread;
        return std::string("value");
    }, [&](Outcome<std::string> outcome) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        results.push_back(outcome.get());
    });
    scope.run([](const CancellationToken&) -> int { throw std::runtime_error("broken"); }, [&](Outcome<int> outcome) {
        try {
            // get() throws the work's exception again here on the main thread, so the completion
            // handles it with an ordinary catch.
            outcome.get();
        } catch (const std::runtime_error& error) {
            results.push_back(error.what());
        }
    });
    ASSERT_TRUE(queue.runUntil([&] { return results.size() == 2; }));
    EXPECT_TRUE(ranElsewhere);
    // The two pieces of work may end in either order. Sorting makes the comparison independent of
    // which came first.
    std::sort(results.begin(), results.end());
    EXPECT_EQ(results, (std::vector<std::string>{"broken", "value"}));
}

TEST(ThreadPool, AScopeCalledOffWhileItsWorkRunsStopsItAndHearsNothing) {
    ManualMainQueue queue;
    ThreadPool pool;
    std::atomic<bool> started = false;
    std::atomic<bool> sawStop = false;
    bool delivered = false;
    {
        WorkScope scope(queue, pool);
        scope.run(untilStopped(started, sawStop), [&](Outcome<void>) { delivered = true; });
        // Without this wait the scope could end before the work began, and the test would not
        // cover stopping work that is running.
        ASSERT_TRUE(waitFor(started));
    } // the screen went away while the call was under way
    // The work ends on its own thread, so sawStop is read only once the pool is idle. The drain
    // after it gives a stray completion its chance to run before delivered is checked.
    ASSERT_TRUE(pool.waitIdle(10s));
    queue.drain();
    EXPECT_TRUE(sawStop);
    EXPECT_FALSE(delivered);
}

TEST(ThreadPool, DestroyingThePoolStopsRunningWork) {
    ManualMainQueue queue;
    std::atomic<bool> started = false;
    std::atomic<bool> sawStop = false;
    for (auto lane : {Lane::brief, Lane::longWait}) {
        SCOPED_TRACE(lane == Lane::brief ? "brief" : "long");
        // Cleared for each lane. A flag left true by the first pass would satisfy the second at
        // once.
        started = sawStop = false;
        {
            ThreadPool pool(1);
            WorkScope scope(queue, pool);
            scope.run(untilStopped(started, sawStop), [](Outcome<void>) {}, lane);
            ASSERT_TRUE(waitFor(started));
        }
        // Read straight after the block with no further wait, so leaving the block must not return
        // before the running work has ended.
        EXPECT_TRUE(sawStop);
        queue.drain();
    }
}

TEST(ThreadPool, LongWaitsNeverHoldThePoolsThreads) {
    ManualMainQueue queue;
    // With a single thread, a long wait that occupied it would leave the brief call nowhere to
    // run, and waitFor would give up after 10 seconds.
    ThreadPool pool(1);
    WorkScope scope(queue, pool);
    std::atomic<bool> release = false;
    std::atomic<bool> briefRan = false;
    scope.run([&](const CancellationToken& token) {
        // The work spins until released. It also looks at its token, so calling off the scope can
        // end it when release is never set.
        while (!release && !token.isCancelled())
            std::this_thread::yield();
    }, [](Outcome<void>) {}, Lane::longWait);
    scope.run([&](const CancellationToken&) { briefRan = true; }, [](Outcome<void>) {});
    EXPECT_TRUE(waitFor(briefRan)); // the browser sign-in still waits; the brief call went through
    release = true;
    ASSERT_TRUE(pool.waitIdle(10s));
    queue.drain();
}

TEST(Cancellation, ATokenThrowsItsOwnCancelledErrorOnceCancelled) {
    CancellationSource source;
    auto token = source.token();
    EXPECT_NO_THROW(token.throwIfCancelled());
    source.cancel();
    EXPECT_TRUE(token.isCancelled());
    EXPECT_THROW(token.throwIfCancelled(), CancelledError);
    // A default token belongs to no source and reads as not cancelled.
    EXPECT_FALSE(CancellationToken().isCancelled());
}

}
}
