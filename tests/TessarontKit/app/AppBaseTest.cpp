// Test label: account
// The kit's base: the manual main queue and its delayed posts, observable values, the worker
// that posts results back to a weakly held owner, and cancellation.
#include "TessarontKit/app/Cancellation.h"
#include "TessarontKit/app/Observable.h"
#include "TessarontKit/app/Worker.h"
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

// Checks the base that models are built on. The manual queue holds posts until it is drained and
// has its own clock, so its delayed posts are tested by advance() without real waiting. The worker
// runs a call on another thread and posts the outcome to the queue for an owner it holds weakly.
// Its tests use real threads, so they wait with runUntil(), waitIdle() or a flag before they
// check. Observable values and cancellation need neither queue nor thread.
TEST(ManualMainQueue, RunsPostsInOrderOnlyWhenDrainedAndDelayedOnesWhenDue) {
    ManualMainQueue queue;
    std::vector<std::string> ran;
    // The returned handle is dropped here and the task still runs later: letting go of a handle
    // does not cancel the post.
    queue.postAfter(100ms, [&] { ran.push_back("late"); });
    queue.postAfter(50ms, [&] { ran.push_back("soon"); });
    queue.post([&] {
        ran.push_back("first");
        queue.post([&] { ran.push_back("posted while draining"); });
    });
    EXPECT_TRUE(ran.empty());
    // The count includes the task posted during the drain, and the two delayed posts stay behind
    // because no time has passed.
    EXPECT_EQ(queue.drain(), 2u);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "posted while draining"}));
    queue.advance(49ms);
    EXPECT_EQ(ran.size(), 2u);
    // 49 ms and 1 ms add up to exactly 50, and a post whose time is just reached counts as due.
    // "late" was posted first but waits for its 100 ms.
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
    auto kept = queue.postAfter(10ms, [&] { ran += 10; });
    EXPECT_EQ(queue.pending(), 2u);
    handle.cancel();
    EXPECT_EQ(queue.pending(), 1u);
    queue.advance(10ms);
    // The two tasks add different amounts, so 10 says which one ran: with the cancelled one it
    // would be 11.
    EXPECT_EQ(ran, 10);
    kept.cancel(); // after it ran: nothing happens
    handle.cancel();
    EXPECT_EQ(queue.pending(), 0u);
}

TEST(ManualMainQueue, ACancelFromAnEarlierTaskOfTheSameDrainStopsALaterDueOne) {
    ManualMainQueue queue;
    int ran = 0;
    PostHandle second;
    // Both posts are due at the same moment and run in the order posted. The cancel therefore has
    // to be looked at when a task's turn comes, not when the due ones are gathered.
    queue.postAfter(5ms, [&] { second.cancel(); });
    second = queue.postAfter(5ms, [&] { ++ran; });
    queue.advance(5ms);
    EXPECT_EQ(ran, 0);
}

TEST(Observable, NotifiesOnlyOnARealChange) {
    Observable<std::optional<std::string>> value;
    int calls = 0;
    auto subscription = value.observe([&] { ++calls; });
    EXPECT_FALSE(value.set(std::nullopt));
    EXPECT_TRUE(value.set("a"));
    EXPECT_FALSE(value.set("a"));
    EXPECT_TRUE(value.set("b"));
    EXPECT_TRUE(value.set(std::nullopt));
    // Five sets but three changes: the first nullopt equals the initial value, and the second "a"
    // equals the first.
    EXPECT_EQ(calls, 3);
}

TEST(Observable, ASubscriptionEndsOnDestructionAndMayOutliveTheValue) {
    int calls = 0;
    // Declared outside the block so that it is still there after the observable is destroyed.
    Subscription outliving;
    {
        Observable<int> value;
        {
            auto subscription = value.observe([&] { ++calls; });
            value.set(1);
        }
        // The inner subscription has ended with its scope, so this change is not counted.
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
    // Declared before the first observer because that callback captures it by reference; it gets
    // its value after the callback is made, but before set() runs it.
    Subscription second;
    Subscription first = value.observe([&] {
        heard.push_back("first");
        second.reset();
        // Ends the subscription whose callback is running at this moment, so notifying must
        // survive the removal of the observer it is calling.
        first.reset();
    });
    second = value.observe([&] { heard.push_back("second"); });
    value.set(1);
    value.set(2);
    // The second observer was ended within the same round and is skipped although its turn was
    // still to come; the second set() then finds no observer.
    EXPECT_EQ(heard, (std::vector<std::string>{"first"}));
}

struct Owner {
    std::vector<std::string> results;
};

TEST(Worker, PostsTheResultToTheOwnerOnTheMainQueue) {
    ManualMainQueue queue;
    auto owner = std::make_shared<Owner>();
    std::thread::id mainThread = std::this_thread::get_id();
    // Atomic because the worker's thread writes it and the test's thread reads it.
    std::atomic<bool> ranElsewhere = false;
    Worker worker(queue);
    worker.run(std::weak_ptr<Owner>(owner), [&](const CancellationToken&) {
        ranElsewhere = std::this_thread::get_id() != mainThread;
        return std::string("value");
    }, [&](Owner& o, Outcome<std::string> outcome) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        o.results.push_back(outcome.get());
    });
    // An exception in the work does not escape on the worker's thread. It travels in the Outcome
    // and is thrown again by get() on the main thread, where the owner can handle it.
    worker.run(std::weak_ptr<Owner>(owner), [](const CancellationToken&) -> int { throw std::runtime_error("broken"); },
               [](Owner& o, Outcome<int> outcome) {
                   try {
                       outcome.get();
                   } catch (const std::runtime_error& error) {
                       o.results.push_back(error.what());
                   }
               });
    ASSERT_TRUE(queue.runUntil([&] { return owner->results.size() == 2; }));
    EXPECT_TRUE(ranElsewhere);
    // The two jobs may finish in either order, so the results are sorted before they are compared.
    std::sort(owner->results.begin(), owner->results.end());
    EXPECT_EQ(owner->results, (std::vector<std::string>{"broken", "value"}));
}

TEST(Worker, AResultForAnOwnerThatIsGoneIsDropped) {
    ManualMainQueue queue;
    auto owner = std::make_shared<Owner>();
    std::mutex mutex;
    std::condition_variable release;
    bool released = false;
    bool delivered = false;
    Worker worker(queue);
    worker.run(std::weak_ptr<Owner>(owner), [&](const CancellationToken&) {
        std::unique_lock lock(mutex);
        // Keeps the job unfinished until the owner is gone; the ten-second limit keeps a failed
        // test from hanging.
        release.wait_for(lock, 10s, [&] { return released; });
    }, [&](Owner&, Outcome<void>) { delivered = true; });
    owner.reset(); // the screen closed while the call was under way
    {
        std::lock_guard lock(mutex);
        // Set under the lock the waiting job uses, so the change cannot slip in between its check
        // and its sleep and be missed.
        released = true;
    }
    release.notify_all();
    // Once the worker is idle the result has been posted or dropped, so after the drain an
    // undelivered result is final and not just late.
    ASSERT_TRUE(worker.waitIdle(10s));
    queue.drain();
    EXPECT_FALSE(delivered);
}

TEST(Worker, DestroyingTheWorkerCancelsRunningWork) {
    ManualMainQueue queue;
    auto owner = std::make_shared<Owner>();
    std::atomic<bool> started = false;
    std::atomic<bool> sawCancel = false;
    {
        Worker worker(queue, 1);
        worker.run(std::weak_ptr<Owner>(owner), [&](const CancellationToken& token) {
            started = true;
            std::mutex mutex;
            std::condition_variable_any wake;
            std::unique_lock lock(mutex);
            // The predicate is never true, so the wait ends on the stop request or after 20
            // seconds; sawCancel then tells which of the two it was.
            wake.wait_for(lock, token.stopToken(), 20s, [] { return false; });
            sawCancel = token.isCancelled();
            token.throwIfCancelled();
        }, [](Owner&, Outcome<void>) {});
        auto deadline = std::chrono::steady_clock::now() + 10s;
        // The block must not end before the job has started, or the worker might be destroyed with
        // the job still waiting to run and sawCancel would stay false.
        while (!started && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    }
    // Read after the block: the worker's destructor has to request the stop and also wait for the
    // job, which uses local variables of this test.
    EXPECT_TRUE(sawCancel);
}

TEST(Cancellation, ATokenThrowsItsOwnCancelledErrorOnceCancelled) {
    CancellationSource source;
    auto token = source.token();
    EXPECT_NO_THROW(token.throwIfCancelled());
    source.cancel();
    EXPECT_TRUE(token.isCancelled());
    EXPECT_THROW(token.throwIfCancelled(), CancelledError);
    // A token made without a source has nothing that could cancel it, so it can be passed where no
    // cancellation is wanted.
    EXPECT_FALSE(CancellationToken().isCancelled());
}

}
}
