// RunnerLoop: the runner's main loop. Each tick sends a heartbeat, lists the tools of connections
// that wait for them and claims jobs while fewer than four run; each job runs on a thread of its
// own that reports progress, runs the job and posts its result.
#pragma once

#include "foundation/net/RetryPolicy.h"
#include "foundation/time/MonotonicClock.h"
#include "TessarontRunner/loop/StepReporter.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace tessaront {

class JSON;
class JobRunning;
class RunnerAPI;
class RunnerLog;
struct ConnectorDiscovery;
struct ExecutorStatus;
struct Job;
struct PendingConnector;

class RunnerLoop {
public:
    // How one tick ended.
    enum class Tick { paused, idle, ran, full };
    // How the loop's own thread ended.
    enum class End { stopped, refused };

    static constexpr std::size_t maxConcurrentJobs = 4;
    // The most claims of one tick: a cloud whose jobs all end at once cannot keep a tick (and
    // its heartbeat) from ending.
    static constexpr std::size_t maxClaimsPerTick = 2 * maxConcurrentJobs;
    // The rest between ticks the application uses.
    static constexpr auto defaultInterval = std::chrono::seconds(15);

    // Lists the tools of one waiting connection; reports every failure inside its answer.
    using Discover = std::function<ConnectorDiscovery(const PendingConnector&, std::stop_token)>;
    // The agent tools' status for the heartbeat; never fails.
    using ExecutorStatuses = std::function<std::vector<ExecutorStatus>(std::stop_token)>;

    struct Timing {
        MonotonicClock::Duration progressGap = StepReporter::defaultGap;
        // How a result post is tried again after a transport failure, a time-out or a 5xx
        // answer, so that a short outage of the cloud does not lose a job's result.
        RetryPolicy resultRetry;
        // The longest a tick's discovery round takes, its CPU work included; the connections it did
        // not reach wait for the next tick. Heartbeats are never further apart than this, the
        // heartbeat's own time and the rest between ticks.
        MonotonicClock::Duration discoveryLimit = std::chrono::seconds(60);
        // Rests, gaps and pauses are measured on it; it must outlive the loop.
        MonotonicClock* clock = &MonotonicClock::steady();
    };

    // api, executor and log are borrowed and must outlive the loop. discover and executors may
    // be empty: no discovery rounds, no executor list in the heartbeat.
    RunnerLoop(RunnerAPI& api, JobRunning& executor, std::string version, std::string platform, Discover discover,
               ExecutorStatuses executors, RunnerLog& log, Timing timing);
    // With the application's timing on the steady clock.
    RunnerLoop(RunnerAPI& api, JobRunning& executor, std::string version, std::string platform, Discover discover,
               ExecutorStatuses executors, RunnerLog& log);
    // Ends the loop's thread and every job (see stop()), without a bound.
    ~RunnerLoop();
    RunnerLoop(const RunnerLoop&) = delete;
    RunnerLoop& operator=(const RunnerLoop&) = delete;

    // Whether any job runs.
    bool isBusy() const;
    std::size_t jobCount() const;
    // Job threads that have ended and are not joined yet; tests watch that they stay few.
    std::size_t unjoinedJobs() const;

    // One tick: heartbeat, discovery round, claims. Throws what the heartbeat, a claim or the
    // discovery round's RunnerAPIError::unauthorized threw.
    Tick tick(std::stop_token stop);
    // Waits until every job has ended, cancelling none.
    void waitForJobs();
    // Cancels every job and waits until all have ended (their results are still posted).
    void stopAll();
    // Lists the tools of every waiting connection and posts them, within the discovery limit:
    // once it has passed, the connection being read is stopped and not reported, and it and those
    // not reached come first in the next round. A connection that alone took the whole round is
    // reported as too slow instead. Throws only RunnerAPIError::unauthorized; other failures are
    // logged and end the round.
    void discoverConnectors(std::stop_token stop);

    // The main loop on the calling thread: ticks, resting interval between ticks but for a tick
    // that claimed a job with a slot still free or during which a job ended; a job that ends
    // wakes a rest. Returns once stop is requested, throws RunnerAPIError::unauthorized; every
    // job is stopped first either way.
    void run(std::stop_token stop, MonotonicClock::Duration interval);

    // Runs run() on a thread of the loop's own. onEnd is called on that thread when run() is
    // over: refused when the cloud refused the runner (HTTP 401), stopped otherwise.
    void start(MonotonicClock::Duration interval, std::function<void(End)> onEnd);
    // Ends the loop's thread: cancels it (which stops every job) and waits until limit has passed
    // on the clock. Result posts still under way then are abandoned and the thread is joined.
    // Returns whether everything had ended within limit. Safe to call when not started.
    bool stop(MonotonicClock::Duration limit);

private:
    struct Slot;

    void startJob(const Job& job);
    void runJob(std::stop_token stop, const Job& job, std::int64_t number);
    void postResult(const std::string& jobId, const JSON& result);
    void finished(std::int64_t number);
    void joinFinished();
    void logFailure(std::string_view prefix, std::string_view text);

    RunnerAPI& m_api;
    JobRunning& m_executor;
    const std::string m_version;
    const std::string m_platform;
    const Discover m_discover;
    const ExecutorStatuses m_executors;
    RunnerLog& m_log;
    const Timing m_timing;

    mutable std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::map<std::int64_t, std::unique_ptr<Slot>> m_jobs;
    std::vector<std::unique_ptr<Slot>> m_finished; // ended, not yet joined
    std::int64_t m_nextJob = 0;
    std::int64_t m_ended = 0;
    // Connections the last discovery round did not finish, read first in the next.
    std::vector<std::string> m_discoveryBacklog;
    bool m_runEnded = false;

    // Stopped only when a bounded stop gives up on work that outlives cancellation.
    std::stop_source m_abandon;
    std::jthread m_thread;
};

}
