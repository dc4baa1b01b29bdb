/*
 * Waits on the system's steady clock through a condition variable, and turns pauses into deadlines
 * that stop at never, the value the wait treats as having no deadline.
 */
#include "foundation/time/MonotonicClock.h"

namespace tessaront {

namespace {

class SteadyClock final : public MonotonicClock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }

    bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable_any& condition,
                   std::stop_token stop, TimePoint deadline, const std::function<bool()>& ready) override
    {
        // A wait to the far end of the clock would overflow the system's time conversion.
        if (deadline == never)
            return condition.wait(lock, stop, ready);
        return condition.wait_until(lock, stop, deadline, ready);
    }
};

}

MonotonicClock& MonotonicClock::steady()
{
    static SteadyClock clock;
    return clock;
}

MonotonicClock::TimePoint deadlineAfter(const MonotonicClock& clock, MonotonicClock::Duration pause)
{
    auto now = clock.now();
    if (pause <= MonotonicClock::Duration::zero())
        return now;
    // Compares with the room left before never, because now + pause could overflow before any
    // check of the sum.
    if (pause >= MonotonicClock::never - now)
        return MonotonicClock::never;
    return now + pause;
}

}
