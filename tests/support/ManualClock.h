// A MonotonicClock that only moves when a test moves it, and tells the test when every thread
// that waits on it has settled.
#pragma once

#include "foundation/time/MonotonicClock.h"

#include <chrono>
#include <memory>

namespace tessaront::test {

class ManualClock final : public MonotonicClock {
public:
    ManualClock();
    ~ManualClock() override;
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    TimePoint now() const override;
    bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable_any& condition,
                   std::stop_token stop, TimePoint deadline, const std::function<bool()>& ready) override;

    // Moves the clock forward and wakes every waiter so it looks at the new time.
    void advance(Duration step);

    // Waits (real time, at most limit) until every thread that has waited on this clock and
    // still lives is parked in a wait whose deadline is still ahead, and at least parked threads
    // are. After advance() this is the moment the woken threads have done whatever the new time
    // asked of them and wait again (or have ended); parked covers threads that may not have
    // waited on the clock yet. Returns false at the limit: some such thread is busy or blocked
    // elsewhere.
    bool settle(std::size_t parked = 0, std::chrono::milliseconds limit = std::chrono::seconds(10));

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};

}
