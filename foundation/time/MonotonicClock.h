// MonotonicClock: the clock that every wait, rest and gap of the runner is measured on, so that
// tests can replace it with one they move by hand.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>

namespace tessaront {

// A monotonic clock together with the one way of waiting on it.
class MonotonicClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Duration = std::chrono::steady_clock::duration;

    // A deadline that never comes.
    static constexpr TimePoint never = TimePoint::max();

    virtual ~MonotonicClock() = default;

    virtual TimePoint now() const = 0;

    // Waits on condition (lock held on entry and on return) until ready() holds, stop is
    // requested or deadline has come on this clock. Returns ready() as last seen.
    virtual bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable_any& condition,
                           std::stop_token stop, TimePoint deadline, const std::function<bool()>& ready) = 0;

    // The system's steady clock.
    static MonotonicClock& steady();
};

// Deadline after a pause, saturating instead of overflowing.
MonotonicClock::TimePoint deadlineAfter(const MonotonicClock& clock, MonotonicClock::Duration pause);

}
