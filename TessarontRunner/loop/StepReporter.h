// StepReporter: passes a job's progress steps on to the cloud at most once per gap, keeping only
// the newest step while it waits and never repeating the step it passed on last.
#pragma once

#include "foundation/time/MonotonicClock.h"
#include "contracts/ActivityRecords.h"

#include <condition_variable>
#include <deque>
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

    // Sends run on a thread of the reporter, one after another, outside its lock.
    StepReporter(MonotonicClock::Duration gap, Send send, MonotonicClock& clock = MonotonicClock::steady());
    // Drops a waiting step, stops a send under way through its token and joins the thread.
    ~StepReporter();
    StepReporter(const StepReporter&) = delete;
    StepReporter& operator=(const StepReporter&) = delete;

    // Passes step on at once when a gap has passed since the last hand-over and no wait is armed;
    // else keeps it as the one waiting step (replacing an earlier one) until the gap has passed.
    // A step equal to the last one handed over is dropped and clears the waiting step. Never
    // blocks on the network and never throws; any thread.
    void report(const JobStep& step) noexcept;
    // Drops the waiting step and every later one. Hand-overs already made are still sent. Any
    // thread, any number of times.
    void stop() noexcept;
    // Stops, then waits until the steps already handed over have been sent, so that nothing of
    // this job reaches the cloud after what the caller sends next. When giveUp is (or becomes)
    // requested, sends under way are cancelled and the rest dropped instead of waited for.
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
    std::optional<JobStep> m_pending;
    std::optional<MonotonicClock::TimePoint> m_due; // the armed wait
    bool m_dueChanged = false;
    bool m_stopped = false;
    std::deque<JobStep> m_outbox; // handed over, not yet sent
    bool m_sending = false;

    std::jthread m_worker;
};

}
