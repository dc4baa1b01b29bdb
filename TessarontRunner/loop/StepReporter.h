// StepReporter: passes a job's progress steps on to the cloud at most once per gap, keeping only
// the newest step while it waits and never repeating the step it passed on last.
#pragma once

#include "foundation/time/MonotonicClock.h"
#include "contracts/ActivityRecords.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

namespace tessaront {

class StepReporter {
public:
    enum class Outcome { ok, gone };
    // Hands one step to the cloud: ok when taken, gone when the cloud no longer knows the job. It
    // may throw; that step is then lost and the reporter goes on. The token is stopped when the
    // reporter is destroyed.
    using Send = std::function<Outcome(const JobStep& step, std::stop_token stop)>;

    // The gap of every job.
    static constexpr auto defaultGap = std::chrono::seconds(10);

    // Sends run on a thread of the reporter, one at a time, outside its lock. While one is under
    // way the newest step waits in its place; there is never a queue of steps.
    StepReporter(MonotonicClock::Duration gap, Send send, MonotonicClock& clock = MonotonicClock::steady());
    // Drops a waiting step, stops a send under way through its token and joins the thread.
    ~StepReporter();
    StepReporter(const StepReporter&) = delete;
    StepReporter& operator=(const StepReporter&) = delete;

    // Passes step on at once when a gap has passed since the last hand-over and no send is under
    // way; else keeps it as the one waiting step (replacing an earlier one) until the gap has
    // passed and the send under way is done.
    // A step equal to the last one handed over is dropped and clears the waiting step. Never
    // blocks on the network and never throws; any thread.
    void report(const JobStep& step) noexcept;
    // Drops the waiting step and every later one. Hand-overs already made are still sent. Any
    // thread, any number of times.
    void stop() noexcept;
    // Stops, then waits for the send under way, if any (it ends by its own time limit), so that
    // nothing of this job reaches the cloud after what the caller sends next. A waiting step is
    // dropped, never sent. When giveUp is (or becomes) requested, the send under way is
    // cancelled instead of waited for.
    void stopAndWait(std::stop_token giveUp) noexcept;

    // Whether two steps count as the same: equal kinds, and both without a target or with
    // canonically equivalent targets.
    static bool sameStep(const JobStep& a, const JobStep& b);

private:
    void handOver(const JobStep& step, MonotonicClock::TimePoint at);
    void work(std::stop_token stop);

    MonotonicClock::Duration m_gap;
    Send m_send;
    MonotonicClock& m_clock;

    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::optional<JobStep> m_last;
    std::optional<MonotonicClock::TimePoint> m_lastAt;
    std::optional<JobStep> m_pending; // the one step waiting for the gap or the sender
    std::optional<JobStep> m_handed;  // handed over, the worker is about to send it
    std::uint64_t m_changes = 0;      // wakes the worker
    bool m_stopped = false;
    bool m_sending = false;

    std::jthread m_worker;
};

}
