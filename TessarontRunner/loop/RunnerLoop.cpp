#include "TessarontRunner/loop/RunnerLoop.h"

#include "foundation/ErrorText.h"
#include "foundation/json/JSON.h"
#include "foundation/net/HTTPClient.h"
#include "foundation/text/TextUnits.h"
#include "foundation/time/ISO8601.h"
#include "TessarontRunner/jobs/JobRunning.h"
#include "TessarontRunner/jobs/ResultBody.h"
#include "TessarontRunner/loop/RunnerAPI.h"
#include "TessarontRunner/loop/RunnerLog.h"
#include "contracts/Records.h"

#include <fmt/format.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace tessaront {

namespace {

// Whether a failed result post may succeed when tried again.
bool worthRetrying(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(std::move(failure));
    } catch (const RunnerAPIError& error) {
        return error.kind() == RunnerAPIError::Kind::http && mayPassStatus(error.status());
    } catch (const HTTPError& error) {
        return mayPass(error);
    } catch (...) {
        return false;
    }
}

// Ids and failure texts come from the cloud and the job: a log line shows a bounded part of each.
constexpr std::size_t shownIdUnits = 64;
constexpr std::size_t shownTextUnits = 2000;

std::string shown(std::string_view text, std::size_t units)
{
    if (TextUnits::length(text) <= units)
        return std::string(text);
    return TextUnits::prefix(text, units) + "\u2026";
}

std::string jobFailed(const std::string& id)
{
    return fmt::format("job {} failed: ", shown(id, shownIdUnits));
}

bool isUnauthorized(const RunnerAPIError& error)
{
    return error.kind() == RunnerAPIError::Kind::unauthorized;
}

}

struct RunnerLoop::Slot {
    std::jthread thread;
};

RunnerLoop::RunnerLoop(RunnerAPI& api, JobRunning& executor, std::string version, std::string platform,
                       Discover discover, ExecutorStatuses executors, RunnerLog& log, Timing timing)
    : m_api(api), m_executor(executor), m_version(std::move(version)), m_platform(std::move(platform)),
      m_discover(std::move(discover)), m_executors(std::move(executors)), m_log(log), m_timing(timing)
{
}

RunnerLoop::RunnerLoop(RunnerAPI& api, JobRunning& executor, std::string version, std::string platform,
                       Discover discover, ExecutorStatuses executors, RunnerLog& log)
    : RunnerLoop(api, executor, std::move(version), std::move(platform), std::move(discover), std::move(executors), log,
                 Timing{})
{
}

RunnerLoop::~RunnerLoop()
{
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
    // Jobs started by tick() outside run().
    stopAll();
}

bool RunnerLoop::isBusy() const
{
    std::lock_guard lock(m_mutex);
    return !m_jobs.empty();
}

std::size_t RunnerLoop::jobCount() const
{
    std::lock_guard lock(m_mutex);
    return m_jobs.size();
}

std::size_t RunnerLoop::unjoinedJobs() const
{
    std::lock_guard lock(m_mutex);
    return m_finished.size();
}

void RunnerLoop::logFailure(std::string_view prefix, std::string_view text)
{
    m_log.write(fmt::format("{}{}", prefix, shown(text, shownTextUnits)));
}

RunnerLoop::Tick RunnerLoop::tick(std::stop_token stop)
{
    joinFinished();
    bool busy = isBusy();
    std::optional<std::vector<ExecutorStatus>> executors;
    if (m_executors)
        executors = m_executors(stop);
    auto pause = m_api.heartbeat(Heartbeat{m_version, RunnerPlatform(m_platform), busy, std::move(executors)}, stop);
    discoverConnectors(stop);
    if (pause.paused)
        return Tick::paused;
    if (jobCount() >= maxConcurrentJobs)
        return Tick::full;
    std::size_t claimed = 0;
    while (claimed < maxClaimsPerTick && jobCount() < maxConcurrentJobs && !stop.stop_requested()) {
        // Jobs that end as soon as they start leave a thread each behind until it is joined.
        joinFinished();
        auto answer = m_api.claim(stop);
        if (!answer.job)
            break;
        // A claimed job is started even when a stop came meanwhile: it is then cancelled at
        // once, and its result still tells the cloud how it ended.
        startJob(*answer.job);
        ++claimed;
    }
    return claimed > 0 ? Tick::ran : Tick::idle;
}

void RunnerLoop::discoverConnectors(std::stop_token stop)
{
    if (!m_discover)
        return;
    MonotonicClock& clock = *m_timing.clock;
    const auto deadline = deadlineAfter(clock, m_timing.discoveryLimit);
    // The round's own stop: the loop's stop, or the deadline as the watch below sees it.
    std::stop_source round;
    std::stop_callback linked(stop, [&round] { round.request_stop(); });
    std::mutex watchMutex;
    std::condition_variable_any watchChanged;
    std::jthread watch([&](std::stop_token ended) {
        std::unique_lock lock(watchMutex);
        clock.waitUntil(lock, watchChanged, ended, deadline, [] { return false; });
        if (!ended.stop_requested())
            round.request_stop();
    });
    try {
        auto pending = m_api.connectors(stop).connectors;
        // Those the last round did not finish come first, in the order they were left, so a slow
        // one cannot starve the rest.
        auto place = [this](const PendingConnector& connector) {
            auto found = std::find(m_discoveryBacklog.begin(), m_discoveryBacklog.end(), connector.id);
            return found == m_discoveryBacklog.end() ? m_discoveryBacklog.size()
                                                     : static_cast<std::size_t>(found - m_discoveryBacklog.begin());
        };
        std::stable_sort(pending.begin(), pending.end(),
                         [&](const PendingConnector& a, const PendingConnector& b) { return place(a) < place(b); });
        std::vector<std::string> unfinished;
        for (std::size_t i = 0; i < pending.size(); ++i) {
            const auto& connector = pending[i];
            if (round.stop_requested() || clock.now() >= deadline) {
                for (std::size_t rest = i; rest < pending.size(); ++rest)
                    unfinished.push_back(pending[rest].id);
                break;
            }
            auto discovery = m_discover(connector, round.get_token());
            if (round.stop_requested() && !stop.stop_requested()) {
                // Cut at the limit: what it gave may be partial. Only a connection that had the
                // whole round to itself is reported (as too slow), else it waits for the next.
                if (i > 0) {
                    for (std::size_t rest = i; rest < pending.size(); ++rest)
                        unfinished.push_back(pending[rest].id);
                    break;
                }
                discovery = ConnectorDiscovery{};
                discovery.error = "Reading the tools took longer than " +
                                  std::to_string(std::chrono::duration_cast<std::chrono::seconds>(m_timing.discoveryLimit).count()) +
                                  " seconds.";
            }
            if (stop.stop_requested())
                break;
            m_api.tools(connector.projectId, connector.id, discovery, stop);
        }
        m_discoveryBacklog = std::move(unfinished);
    } catch (const RunnerAPIError& error) {
        if (isUnauthorized(error))
            throw;
        if (!stop.stop_requested())
            logFailure("reading connector tools failed: ", error.message());
    } catch (...) {
        if (!stop.stop_requested())
            logFailure("reading connector tools failed: ", errorText(std::current_exception()));
    }
}

void RunnerLoop::startJob(const Job& job)
{
    std::lock_guard lock(m_mutex);
    auto number = m_nextJob++;
    auto slot = std::make_unique<Slot>();
    auto& thread = slot->thread;
    m_jobs.emplace(number, std::move(slot));
    // The slot is in place before the job can end and look for it.
    try {
        thread = std::jthread([this, job, number](std::stop_token stop) { runJob(stop, job, number); });
    } catch (...) {
        m_jobs.erase(number);
        throw;
    }
}

void RunnerLoop::runJob(std::stop_token stop, const Job& job, std::int64_t number)
{
    auto startedAt = std::chrono::system_clock::now();
    {
        StepReporter reporter(
            m_timing.progressGap,
            [this, id = job.id](const JobStep& step, std::stop_token sendStop) {
                return m_api.progress(id, JobProgress{step}, sendStop) ? StepReporter::Outcome::gone
                                                                       : StepReporter::Outcome::ok;
            },
            *m_timing.clock);

        std::optional<JSON> result;
        try {
            result = m_executor.runWithSteps(job, [&reporter](const JobStep& step) { reporter.report(step); }, stop);
        } catch (...) {
            auto text = errorText(std::current_exception());
            logFailure(jobFailed(job.id), text);
            // A claimed job always gets an answer, else the cloud would wait for it in vain.
            result = ResultBody(JobResultStatus::failed, ISO8601::format(startedAt),
                                ISO8601::format(std::chrono::system_clock::now()), text)
                         .take();
        }
        // The result is the job's last word: no progress post may arrive after it. A cancelled
        // job does not wait for a progress post under way.
        reporter.stopAndWait(stop);
        try {
            postResult(job.id, *result);
        } catch (...) {
            logFailure(jobFailed(job.id), errorText(std::current_exception()));
        }
    }
    finished(number);
}

void RunnerLoop::postResult(const std::string& jobId, const JSON& result)
{
    // Not the job's token: cancelling a job must not cancel the post that tells how it ended.
    m_timing.resultRetry.run([&] { m_api.result(jobId, result, m_abandon.get_token()); }, worthRetrying,
                             *m_timing.clock, m_abandon.get_token());
}

void RunnerLoop::finished(std::int64_t number)
{
    {
        std::lock_guard lock(m_mutex);
        auto found = m_jobs.find(number);
        if (found != m_jobs.end()) {
            m_finished.push_back(std::move(found->second));
            m_jobs.erase(found);
        }
        ++m_ended;
    }
    m_changed.notify_all();
}

void RunnerLoop::joinFinished()
{
    std::vector<std::unique_ptr<Slot>> done;
    {
        std::lock_guard lock(m_mutex);
        done.swap(m_finished);
    }
    // Each of these threads has called finished() as its last step; joining them is short.
    done.clear();
}

void RunnerLoop::waitForJobs()
{
    {
        std::unique_lock lock(m_mutex);
        m_timing.clock->waitUntil(lock, m_changed, {}, MonotonicClock::never, [this] { return m_jobs.empty(); });
    }
    joinFinished();
}

void RunnerLoop::stopAll()
{
    std::vector<std::stop_source> running;
    {
        std::lock_guard lock(m_mutex);
        for (auto& [number, slot] : m_jobs)
            running.push_back(slot->thread.get_stop_source());
    }
    // Outside the lock: a stop runs the job's stop callbacks on this thread.
    for (auto& source : running)
        source.request_stop();
    waitForJobs();
}

void RunnerLoop::run(std::stop_token stop, MonotonicClock::Duration interval)
{
    for (;;) {
        if (stop.stop_requested()) {
            stopAll();
            return;
        }
        std::int64_t endedBefore;
        {
            std::lock_guard lock(m_mutex);
            endedBefore = m_ended;
        }
        std::optional<Tick> outcome;
        try {
            outcome = tick(stop);
        } catch (const RunnerAPIError& error) {
            if (isUnauthorized(error)) {
                stopAll();
                throw;
            }
            if (stop.stop_requested())
                continue;
            logFailure("runner tick failed: ", error.message());
        } catch (...) {
            if (stop.stop_requested())
                continue;
            logFailure("runner tick failed: ", errorText(std::current_exception()));
        }
        if (outcome == Tick::ran && jobCount() < maxConcurrentJobs)
            continue;
        std::unique_lock lock(m_mutex);
        // A job that ends, during the tick or the rest, ends the rest.
        m_timing.clock->waitUntil(lock, m_changed, stop, deadlineAfter(*m_timing.clock, interval),
                                  [&] { return m_ended != endedBefore; });
    }
}

void RunnerLoop::start(MonotonicClock::Duration interval, std::function<void(End)> onEnd)
{
    if (m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_runEnded = false;
    }
    m_thread = std::jthread([this, interval, onEnd = std::move(onEnd)](std::stop_token stop) {
        auto end = End::stopped;
        try {
            run(stop, interval);
        } catch (const RunnerAPIError& error) {
            end = isUnauthorized(error) ? End::refused : End::stopped;
            m_log.write(error.message());
        } catch (...) {
            logFailure("runner stopped: ", errorText(std::current_exception()));
        }
        if (onEnd)
            onEnd(end);
        {
            std::lock_guard lock(m_mutex);
            m_runEnded = true;
        }
        m_changed.notify_all();
    });
}

bool RunnerLoop::stop(MonotonicClock::Duration limit)
{
    if (!m_thread.joinable())
        return true;
    m_thread.request_stop();
    bool inTime;
    {
        std::unique_lock lock(m_mutex);
        inTime = m_timing.clock->waitUntil(lock, m_changed, {}, deadlineAfter(*m_timing.clock, limit),
                                           [this] { return m_runEnded; });
    }
    if (!inTime)
        m_abandon.request_stop();
    m_thread.join();
    return inTime;
}

}
