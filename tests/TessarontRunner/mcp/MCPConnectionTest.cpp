// The time limit both MCP transports run their operations under, on a clock the test moves.
#include "TessarontRunner/mcp/MCPConnection.h"

#include "tests/support/ManualClock.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace tessaront {
namespace {

using namespace std::chrono_literals;
using test::ManualClock;

// An operation that waits until its token is stopped, then ends as told.
struct StalledOperation {
    enum class Ending { returns, throwsCancelled };

    Ending ending = Ending::returns;
    std::mutex mutex;
    // The wait below takes a stop token, an overload that std::condition_variable_any has and
    // std::condition_variable lacks.
    std::condition_variable_any changed;
    bool started = false;

    void operator()(std::stop_token stop)
    {
        std::unique_lock lock(mutex);
        started = true;
        changed.notify_all();
        // The predicate stays false, so a notification cannot end this wait; a stop request does,
        // and the lock is held again afterwards.
        changed.wait(lock, stop, [] { return false; });
        if (ending == Ending::throwsCancelled)
            throw MCPFailure(std::string(MCPTools::cancelledText));
    }

    // The ten seconds are real time, so an operation that does not start makes the test fail
    // instead of hang.
    bool waitStarted()
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 10s, [&] { return started; });
    }
};

// The outcome of one runWithMCPTimeout on a thread of its own.
class TimedRun {
public:
    // The thread copies limit and stop, which end with the constructor, but refers to operation
    // and clock, so both must outlive the run.
    TimedRun(std::chrono::milliseconds limit, std::stop_token stop, StalledOperation& operation, ManualClock& clock)
        : m_thread([&, limit, stop] {
              std::string outcome = "returned";
              try {
                  runWithMCPTimeout(limit, stop, [&](std::stop_token inner) { operation(inner); }, clock);
              } catch (const MCPFailure& failure) {
                  outcome = failure.message();
              }
              std::lock_guard lock(m_mutex);
              m_outcome = outcome;
              m_changed.notify_all();
          })
    {
    }

    // Gives nullopt while the run is still going after the wait; a wait of 0ms just looks.
    std::optional<std::string> outcome(std::chrono::milliseconds wait = 10s)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, wait, [&] { return m_outcome.has_value(); });
        return m_outcome;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<std::string> m_outcome;
    // Declared last so that the mutex, the condition and the outcome exist before the thread
    // starts, and are destroyed after the jthread has joined.
    std::jthread m_thread;
};

TEST(MCPTimeLimit, TheLimitStopsTheOperationOnTheClockAndWinsOverItsReturn)
{
    ManualClock clock;
    StalledOperation operation;
    // An empty stop token can never be stopped, which leaves the limit as what ends this
    // operation.
    TimedRun run(20s, {}, operation, clock);
    ASSERT_TRUE(operation.waitStarted());
    ASSERT_TRUE(clock.settle(1));
    // One nanosecond short of the limit the run must still be pending; the next advance reaches
    // exactly 20 s.
    clock.advance(20s - 1ns);
    ASSERT_TRUE(clock.settle(1));
    EXPECT_EQ(run.outcome(0ms), std::nullopt);
    clock.advance(1ns);
    // The operation returned once stopped; the limit still decides.
    EXPECT_EQ(run.outcome(), std::string(MCPTools::timedOutText));
}

TEST(MCPTimeLimit, TheCallersStopPassesTheOperationsOwnFailure)
{
    ManualClock clock;
    StalledOperation operation;
    operation.ending = StalledOperation::Ending::throwsCancelled;
    std::stop_source caller;
    TimedRun run(20s, caller.get_token(), operation, clock);
    ASSERT_TRUE(operation.waitStarted());
    // The clock is not advanced in this test, so the limit cannot be what ends the run.
    caller.request_stop();
    EXPECT_EQ(run.outcome(), std::string(MCPTools::cancelledText));
}

TEST(MCPTimeLimit, AnOperationThatEndsInTimeGivesItsValue)
{
    ManualClock clock;
    EXPECT_EQ(withMCPTimeout(20s, {}, [](std::stop_token) { return 42; }, clock), 42);
    try {
        runWithMCPTimeout(20s, {}, [](std::stop_token) { throw MCPFailure("MCP error -1"); }, clock);
        ADD_FAILURE() << "no failure";
    } catch (const MCPFailure& failure) {
        EXPECT_EQ(failure.message(), "MCP error -1");
    }
}

}
}
