#include "foundation/net/RetryPolicy.h"

#include "foundation/net/HTTPClient.h"
#include "tests/support/ManualClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace tessaront {
namespace {

using namespace std::chrono_literals;
using test::ManualClock;

// An answer with a status, as a caller's own error would carry it.
class StatusError : public Error {
public:
    explicit StatusError(long status) : Error("HTTP " + std::to_string(status)), m_status(status) {}
    long status() const { return m_status; }
    std::string_view typeName() const noexcept override { return "StatusError"; }

private:
    long m_status;
};

bool worthRetrying(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const StatusError& error) {
        return mayPassStatus(error.status());
    } catch (const HTTPError& error) {
        return mayPass(error);
    } catch (...) {
        return false;
    }
}

using Failure = std::function<void()>;

Failure status(long code) { return [code] { throw StatusError(code); }; }
Failure transport(HTTPError::Kind kind) { return [kind] { throw HTTPError(kind, "no answer"); }; }

TEST(RetryPolicyTest, OnlyFailuresThatMayPassAreTriedAgain)
{
    struct Case {
        const char* name;
        Failure failure;
        int failures;  // before the call succeeds
        int calls;     // made in all
        bool succeeds;
    };
    const std::vector<Case> cases = {
        {"a success is one call", status(500), 0, 1, true},
        {"a 500 passes on the second try", status(500), 1, 2, true},
        {"a 503 three times, then success on the last try", status(503), 3, 4, true},
        {"a 502 four times gives up after four tries", status(502), 4, 4, false},
        {"a transport failure is tried again", transport(HTTPError::Kind::transport), 2, 3, true},
        {"a time-out is tried again", transport(HTTPError::Kind::timedOut), 1, 2, true},
        {"401 is never tried again", status(401), 1, 1, false},
        {"404 is never tried again", status(404), 1, 1, false},
        {"429 is never tried again", status(429), 1, 1, false},
        {"a cancel is never tried again", transport(HTTPError::Kind::cancelled), 1, 1, false},
        {"a refused URL is never tried again", transport(HTTPError::Kind::refusedURL), 1, 1, false},
        {"a body past its cap is never tried again", transport(HTTPError::Kind::bodyTooLarge), 1, 1, false},
        {"a failure of another kind is never tried again", [] { throw std::bad_alloc(); }, 1, 1, false},
    };
    ManualClock clock;
    const RetryPolicy noPauses{4, 0s};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        bool succeeded = true;
        try {
            noPauses.run(
                [&] {
                    if (++calls <= c.failures)
                        c.failure();
                },
                worthRetrying, clock, {});
        } catch (...) {
            succeeded = false;
        }
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(succeeded, c.succeeds);
    }
}

// Runs the policy on a thread of its own with a call that always fails with a 500.
struct Attempts {
    explicit Attempts(ManualClock& clock, RetryPolicy policy = {})
        : thread([this, &clock, policy](std::stop_token stop) {
              try {
                  policy.run([this] { ++calls; throw StatusError(500); }, worthRetrying, clock, stop);
              } catch (const StatusError&) {
                  gaveUp = true;
              }
          })
    {
    }

    std::atomic<int> calls = 0;
    std::atomic<bool> gaveUp = false;
    std::jthread thread;
};

TEST(RetryPolicyTest, PausesOfTwoFourAndEightSecondsOnTheClock)
{
    ManualClock clock;
    Attempts attempts(clock);
    for (auto pause : {2s, 4s, 8s}) {
        ASSERT_TRUE(clock.settle(1));
        int before = attempts.calls;
        clock.advance(pause - 1ms);
        ASSERT_TRUE(clock.settle(1));
        EXPECT_EQ(attempts.calls, before) << "tried again before the pause was over";
        clock.advance(1ms);
        ASSERT_TRUE(clock.settle());
        EXPECT_EQ(attempts.calls, before + 1);
    }
    attempts.thread.join();
    EXPECT_EQ(attempts.calls, 4);
    EXPECT_TRUE(attempts.gaveUp);
}

TEST(RetryPolicyTest, AStopEndsAPauseAndPassesTheLastFailureOn)
{
    ManualClock clock;
    Attempts attempts(clock);
    ASSERT_TRUE(clock.settle(1));
    ASSERT_EQ(attempts.calls, 1);
    attempts.thread.request_stop();
    attempts.thread.join();
    EXPECT_EQ(attempts.calls, 1);
    EXPECT_TRUE(attempts.gaveUp);
}

TEST(RetryPolicyTest, ACallUnderAStopThatFailsIsNotTriedAgain)
{
    ManualClock clock;
    std::stop_source stop;
    stop.request_stop();
    int calls = 0;
    EXPECT_THROW(RetryPolicy{}.run([&] { ++calls; throw StatusError(503); }, worthRetrying, clock, stop.get_token()),
                 StatusError);
    EXPECT_EQ(calls, 1);
}

}
}
