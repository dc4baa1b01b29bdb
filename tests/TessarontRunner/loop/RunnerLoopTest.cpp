/*
 * Drives RunnerLoop over HTTP against a fake cloud, with a fake executor in place of real jobs,
 * and checks claims, discovery, result posts, step reports, rests and stopping; the last tests
 * cover the runner log's format and file. Runner bundles the parts of one start. A test either
 * calls tick itself and then waitForJobs, which fixes the order of events, or calls start and
 * waits for signs in the cloud, the executor or the log. Tests of time share a ManualClock with
 * the loop and must settle it before they advance it, or time would move before the awaited wait
 * has begun.
 */
#include "TessarontRunner/loop/RunnerLoop.h"

#include "foundation/net/HTTPClient.h"
#include "TessarontRunner/loop/CredentialStore.h"
#include "TessarontRunner/loop/HTTPRunnerAPI.h"
#include "foundation/json/JSON.h"
#include "TessarontRunner/jobs/JobRunning.h"
#include "TessarontRunner/loop/RunnerAPI.h"
#include "TessarontRunner/loop/RunnerLog.h"
#include "tests/support/MemorySecretStore.h"
#include "contracts/Records.h"
#include "tests/support/FakeCloud.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TemporaryFolder.h"
#include "foundation/system/Environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <fstream>
#include <regex>
#include <set>

namespace tessaront {
namespace {

// The failure of a fake job run.
class FakeRunError : public Error {
public:
    using Error::Error;
    std::string_view typeName() const noexcept override { return "FakeRunError"; }
};

using namespace std::chrono_literals;
using test::FakeCloud;
using test::ManualClock;
using Call = FakeCloud::Call;

// Upper limit, in real time, for waits on other threads. It is no delay: a wait ends as soon as
// its condition holds, and one that never holds ends after 20 s instead of hanging the run.
constexpr auto patience = 20s;

Job makeJob(std::string id)
{
    Job job;
    job.id = std::move(id);
    job.projectId = "project-1";
    job.repositoryPath = "/srv/repo";
    job.role = "developer";
    job.trigger = JobTrigger("manual");
    job.executor = Executor::claudeCode;
    return job;
}

// Log lines in memory.
class MemoryLog final : public RunnerLog {
public:
    void write(std::string_view message) noexcept override
    {
        {
            // The inner scope frees the mutex before the notify, so a thread woken in waitFor can
            // take it at once.
            std::lock_guard lock(m_mutex);
            m_lines.emplace_back(message);
        }
        m_changed.notify_all();
    }

    // Returns a copy made under the lock, since job threads may still be adding lines while a test
    // looks at them.
    std::vector<std::string> lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

    bool waitFor(const std::string& line)
    {
        std::unique_lock lock(m_mutex);
        // Compares whole lines, not parts of them. The predicate is tested before the first wait,
        // so a line written before the call is found as well.
        return m_changed.wait_for(lock, patience, [&] { return std::ranges::count(m_lines, line) > 0; });
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
};

// Runs jobs as told: reports the planned steps, then blocks until released or cancelled, and
// answers a result or throws.
class FakeExecutor final : public JobRunning {
public:
    // What one job id does when it runs. A job without a plan gets the defaults: no steps, no
    // failure, and it blocks until it is released or cancelled.
    struct Plan {
        std::vector<JobStep> steps;
        std::optional<std::string> failure; // thrown as an Error
        bool block = true;
        std::vector<JobStep> stepsAfterRelease;
    };

    void plan(const std::string& jobId, Plan plan)
    {
        std::lock_guard lock(m_mutex);
        m_plans[jobId] = std::move(plan);
    }

    // Passes an empty handler, which is why runWithSteps tests onStep before it calls it.
    JSON run(const Job& job, std::stop_token stop) override { return runWithSteps(job, {}, stop); }

    JSON runWithSteps(const Job& job, const StepHandler& onStep, std::stop_token stop) override
    {
        Plan plan;
        {
            std::lock_guard lock(m_mutex);
            // Copies the plan so that the steps can be reported without holding the lock. Looking
            // with contains first keeps operator[] from adding an entry for a job nobody planned.
            plan = m_plans.contains(job.id) ? m_plans[job.id] : Plan{};
            // The count goes up and the peak is taken under one lock, so two jobs that start
            // together cannot hide a peak from mostAtOnce.
            m_most = std::max(m_most, ++m_running);
            m_started.insert(job.id);
        }
        m_changed.notify_all();
        for (const auto& step : plan.steps)
            if (onStep)
                onStep(step);
        bool cancelled = false;
        {
            std::unique_lock lock(m_mutex);
            // Ends on a release, on a stop request or after the patience. Its result is not
            // needed, since the token itself is read next to tell a cancel from the other two.
            if (plan.block)
                m_changed.wait_for(lock, stop, patience, [&] { return m_releasedAll; });
            // Read for jobs that do not block too, so a stop that arrives while the first steps
            // are reported also counts as a cancel.
            cancelled = stop.stop_requested();
            if (cancelled)
                m_cancelled.insert(job.id);
            // The count drops before the result goes back to the loop. waitForRunning therefore
            // speaks of runs inside this executor, not of slots the loop still holds while it
            // posts a result.
            --m_running;
        }
        m_changed.notify_all();
        if (!cancelled)
            for (const auto& step : plan.stepsAfterRelease)
                if (onStep)
                    onStep(step);
        // A planned failure is thrown even when the job was cancelled, in which case the steps
        // after the release were skipped.
        if (plan.failure)
            throw FakeRunError(*plan.failure);
        // A cancelled run still returns a result, with the status "failed", so the loop has
        // something to post for a job that it stopped.
        return JSON::object({
            {"status", cancelled ? "failed" : "succeeded"},
            {"startedAt", "2024-05-01T12:00:00.000Z"},
            {"finishedAt", "2024-05-01T12:01:00.000Z"},
            {"summary", "ran " + job.id},
        });
    }

    void releaseAll()
    {
        {
            std::lock_guard lock(m_mutex);
            // Stays true from here on, so jobs that start later do not block either. The test with
            // six jobs needs this: jobs 5 and 6 are claimed after the release and have to run
            // through.
            m_releasedAll = true;
        }
        m_changed.notify_all();
    }

    bool waitForRunning(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        // Holds for at least this many jobs, so a test that needs an upper bound has to check
        // mostAtOnce or jobCount as well.
        return m_changed.wait_for(lock, patience, [&] { return m_running >= count; });
    }

    std::size_t mostAtOnce() const
    {
        std::lock_guard lock(m_mutex);
        return m_most;
    }

    std::set<std::string> cancelled() const
    {
        std::lock_guard lock(m_mutex);
        return m_cancelled;
    }

private:
    mutable std::mutex m_mutex;
    // The plain condition_variable has no wait that takes a stop token; this type does, and it
    // lets a cancel wake a blocked job at once.
    std::condition_variable_any m_changed;
    std::map<std::string, Plan> m_plans;
    std::size_t m_running = 0;
    std::size_t m_most = 0;
    bool m_releasedAll = false;
    std::set<std::string> m_started;
    std::set<std::string> m_cancelled;
};

// One runner start against a fake cloud.
struct Runner {
    explicit Runner(RunnerLoop::Timing timing = {}, RunnerLoop::Discover discover = {},
                    RunnerLoop::ExecutorStatuses executors = {})
        : loop(api, executor, "dev", "linux", std::move(discover), std::move(executors), log, timing)
    {
    }

    ~Runner()
    {
        // A destructor's body runs before the members are destroyed, so blocked jobs are let go
        // before loop is taken down, and a test that ended early on a failed ASSERT does not sit
        // out the patience.
        executor.releaseAll();
    }

    // Registers the runner on the way to building api, so the cloud knows the token before the
    // loop can send its first request.
    static FakeCloud& paired(FakeCloud& cloud)
    {
        cloud.addRunner("runner-1", "token-1");
        return cloud;
    }

    FakeCloud cloud;
    HTTPClient client;
    HTTPRunnerAPI api{paired(cloud).url(), "token-1", client};
    FakeExecutor executor;
    MemoryLog log;
    // Stands last because it is built from api, executor and log: it is constructed after them and
    // destroyed before them.
    RunnerLoop loop;
};

// Allows four posts of a result with no pause between them, so tests of failing posts run on the
// real clock without waiting.
RunnerLoop::Timing quickRetries()
{
    RunnerLoop::Timing timing;
    timing.resultRetry = {4, 0s};
    return timing;
}

TEST(RunnerLoopTest, SixQueuedJobsNeverRunMoreThanFourAtOnce)
{
    Runner runner;
    for (int i = 1; i <= 6; ++i)
        runner.cloud.queueJob(makeJob("job-" + std::to_string(i)));
    // With a rest of an hour, the two jobs left over can be claimed in time only if the end of a
    // job wakes the loop.
    runner.loop.start(1h, {});

    ASSERT_TRUE(runner.executor.waitForRunning(4));
    EXPECT_EQ(runner.loop.jobCount(), 4u);
    EXPECT_TRUE(runner.loop.isBusy());
    // The fifth job is still queued at the cloud: the loop leaves it there instead of claiming it
    // and holding it until a slot is free.
    EXPECT_EQ(runner.cloud.snapshot().state("job-5"), FakeCloud::JobState::queued);

    // Jobs that end wake the resting loop, which claims the two left.
    runner.executor.releaseAll();
    ASSERT_TRUE(runner.cloud.waitUntil([](const auto& cloud) { return cloud.results.size() == 6; }));
    EXPECT_EQ(runner.executor.mostAtOnce(), 4u);
    auto cloud = runner.cloud.snapshot();
    EXPECT_LE(cloud.mostJobsOut, 4u);
    EXPECT_TRUE(cloud.refusals.empty());
    EXPECT_EQ(cloud.results.at("job-6").find("summary")->stringValue() ? *cloud.results.at("job-6").find("summary")->stringValue() : "",
              "ran job-6");
    EXPECT_TRUE(runner.loop.stop(patience));
    EXPECT_FALSE(runner.loop.isBusy());
}

TEST(RunnerLoopTest, AHeartbeatRefusedWithUnauthorizedStopsEveryJobDeletesTheCredentialsAndEndsTheLoop)
{
    Runner runner;
    MemorySecretStore secrets;
    CredentialStore credentials(secrets);
    // Gives the store something to lose, so that the empty store checked below proves the callback
    // ran with refused.
    credentials.save({runner.cloud.url(), "runner-1", "token-1"});
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<RunnerLoop::End> end;

    runner.cloud.queueJob(makeJob("job-1"));
    runner.cloud.queueJob(makeJob("job-2"));
    runner.loop.start(50ms, [&](RunnerLoop::End how) {
        // The store is cleared before end is set, so the test thread that wakes on end finds the
        // credentials already gone.
        if (how == RunnerLoop::End::refused)
            credentials.clear();
        std::lock_guard lock(mutex);
        end = how;
        changed.notify_all();
    });
    ASSERT_TRUE(runner.executor.waitForRunning(2));
    // Set only when both jobs run, so the refusal meets live jobs. The rest of 50 ms brings the
    // next heartbeat soon.
    runner.cloud.failNext(Call::heartbeat, 401);

    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, patience, [&] { return end.has_value(); }));
    }
    EXPECT_EQ(end, RunnerLoop::End::refused);
    EXPECT_FALSE(credentials.load());
    // No further waiting is needed here: when the loop reports its end, the jobs are cancelled,
    // their slots are free and their results have been posted.
    EXPECT_EQ(runner.executor.cancelled(), (std::set<std::string>{"job-1", "job-2"}));
    EXPECT_EQ(runner.loop.jobCount(), 0u);
    EXPECT_EQ(runner.cloud.snapshot().results.size(), 2u);
    auto lines = runner.log.lines();
    EXPECT_NE(std::ranges::find(lines, RunnerAPIError::unauthorized().message()), lines.end());
    // Stopping a loop that has already ended by itself still answers true.
    EXPECT_TRUE(runner.loop.stop(patience));
}

TEST(RunnerLoopTest, ATickSendsAHeartbeatAndClaimsWhileSlotsAreFreeAndNoPauseIsSet)
{
    struct Case {
        const char* name;
        int runningBefore;
        int queued;
        bool paused;
        RunnerLoop::Tick tick;
        std::size_t claims;
    };
    // The last column counts requests, not jobs. Two waiting jobs take three claims, because the
    // loop asks until an empty answer; with three running and two waiting, one claim fills the
    // fourth slot and no further one is sent.
    const std::vector<Case> cases = {
        {"a paused runner claims nothing", 0, 1, true, RunnerLoop::Tick::paused, 0},
        {"nothing waiting", 0, 0, false, RunnerLoop::Tick::idle, 1},
        {"claims every waiting job", 0, 2, false, RunnerLoop::Tick::ran, 3},
        {"four running: full, no claim", 4, 1, false, RunnerLoop::Tick::full, 0},
        {"three running: one claim", 3, 2, false, RunnerLoop::Tick::ran, 1},
        {"paused with jobs running", 2, 1, true, RunnerLoop::Tick::paused, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Runner runner;
        for (int i = 0; i < c.runningBefore; ++i)
            runner.cloud.queueJob(makeJob("running-" + std::to_string(i)));
        // A first tick puts the earlier jobs in place. They block, so they still hold their slots
        // when the tick under test runs.
        if (c.runningBefore > 0) {
            runner.loop.tick({});
            ASSERT_TRUE(runner.executor.waitForRunning(static_cast<std::size_t>(c.runningBefore)));
        }
        for (int i = 0; i < c.queued; ++i)
            runner.cloud.queueJob(makeJob("waiting-" + std::to_string(i)));
        runner.cloud.setPaused(c.paused);
        // The setup tick has claimed too, so the case is judged by the difference between the
        // counts before and after.
        auto claimsBefore = runner.cloud.requests(Call::claim).size();

        EXPECT_EQ(runner.loop.tick({}), c.tick);
        EXPECT_EQ(runner.cloud.requests(Call::claim).size() - claimsBefore, c.claims);
        auto heartbeat = parseJSON(runner.cloud.requests(Call::heartbeat).back().body);
        ASSERT_TRUE(heartbeat);
        // The flag tells the state before this tick's claims: the case that claims two jobs on an
        // idle runner still expects busy to be false.
        EXPECT_EQ(*heartbeat, JSON::object({{"runnerVersion", "dev"}, {"platform", "linux"},
                                            {"busy", c.runningBefore > 0}}));
        // Without a discover operation the loop never asks for waiting connections.
        EXPECT_TRUE(runner.cloud.requests(Call::connectors).empty());

        runner.executor.releaseAll();
        runner.loop.waitForJobs();
        // Once the jobs are done, each one is either still queued or answered. One left as claimed
        // would be lost, as the cloud would wait for a result that does not come.
        for (const auto& [id, state] : runner.cloud.snapshot().jobs)
            EXPECT_NE(state, FakeCloud::JobState::claimed) << id << " was claimed and never answered";
    }
}

// A cloud that hands out jobs which end at once used to keep one tick claiming for ever, each
// ended job's thread left unjoined until the next tick.
TEST(RunnerLoopTest, AFloodOfJobsThatEndAtOnceIsClaimedAFewPerTickWithTheirThreadsJoined)
{
    constexpr int queued = 60;
    Runner runner;
    for (int i = 0; i < queued; ++i) {
        auto id = "quick-" + std::to_string(i);
        runner.executor.plan(id, {.block = false});
        runner.cloud.queueJob(makeJob(id));
    }
    std::size_t ticks = 0;
    // The limit of 100 ticks makes a loop that stops claiming fail the checks below instead of
    // running for ever.
    while (runner.cloud.snapshot().results.size() < static_cast<std::size_t>(queued) && ticks < 100) {
        auto claimsBefore = runner.cloud.requests(Call::claim).size();
        runner.loop.tick({});
        ++ticks;
        EXPECT_LE(runner.cloud.requests(Call::claim).size() - claimsBefore, RunnerLoop::maxClaimsPerTick);
        EXPECT_LE(runner.loop.unjoinedJobs(), RunnerLoop::maxConcurrentJobs);
        // Lets this tick's jobs post their results before the loop condition counts them, so the
        // number of ticks does not depend on how fast the threads are.
        runner.loop.waitForJobs();
    }
    EXPECT_EQ(runner.cloud.snapshot().results.size(), static_cast<std::size_t>(queued));
    // A claim yields at most one job, so the queue needs at least this many ticks. The integer
    // division rounds down, which keeps the bound true when the numbers do not divide evenly.
    EXPECT_GE(ticks, static_cast<std::size_t>(queued) / RunnerLoop::maxClaimsPerTick);
    EXPECT_EQ(runner.cloud.requests(Call::heartbeat).size(), ticks);
}

// A job id of 100,000 characters used to write log lines of 100 KB.
TEST(RunnerLoopTest, LogLinesShowACutIdAndACutFailure)
{
    Runner runner(quickRetries());
    const std::string id = "j" + std::string(100000, 'x');
    runner.executor.plan(id, {.failure = "failed: " + std::string(100000, 'y'), .block = false});
    runner.cloud.queueJob(makeJob(id));
    runner.loop.tick({});
    runner.loop.waitForJobs();
    auto lines = runner.log.lines();
    ASSERT_FALSE(lines.empty());
    for (const auto& line : lines) {
        EXPECT_LT(line.size(), 3000u);
        // The id has 100,001 characters and the line shows its first 64, the j and 63 x, followed
        // by an ellipsis. The size limit above shows that the failure text of over 100,000
        // characters is cut as well.
        EXPECT_TRUE(line.starts_with("job j" + std::string(63, 'x') + "\u2026 failed: ")) << line.substr(0, 100);
    }
}

TEST(RunnerLoopTest, TheHeartbeatCarriesTheExecutorStatusesWhenThereIsASource)
{
    // The third argument is the source of the statuses. Without one, the heartbeat has exactly the
    // three keys that the table of ticks above compares.
    Runner runner({}, {}, [](std::stop_token) {
        return std::vector<ExecutorStatus>{{Executor::claudeCode, true, true}, {Executor::codex, false, false}};
    });
    runner.loop.tick({});
    auto heartbeat = parseJSON(runner.cloud.requests(Call::heartbeat).back().body);
    ASSERT_TRUE(heartbeat);
    EXPECT_EQ(encodeJSON(*heartbeat->find("executors")),
              R"([{"executor":"claude_code","installed":true,"signedIn":true},{"executor":"codex","installed":false,"signedIn":false}])");
}

TEST(RunnerLoopTest, TheDiscoveryRoundPostsTheToolsOfEachWaitingConnectionEvenWhilePaused)
{
    std::vector<std::string> asked;
    std::mutex mutex;
    Runner runner({}, [&](const PendingConnector& pending, std::stop_token) {
        std::lock_guard lock(mutex);
        asked.push_back(pending.id);
        // One connection fails and the other yields tools, so the round has to go on after a
        // reported error, and each body below carries just the field that was set.
        if (pending.id == "c2")
            return ConnectorDiscovery{std::nullopt, std::nullopt, std::string("Found 301 tools; a connection has at most 300.")};
        return ConnectorDiscovery{std::nullopt,
                                  std::vector<DiscoveredTool>{{"search", std::string("Finds things"), ToolGroup("read_only"), "ab12"}},
                                  std::nullopt};
    });
    // The project id p/2 contains a slash. It has to survive being part of a request path, or the
    // cloud would not read back project p/2 and connection c2.
    runner.cloud.setPendingConnectors({{"p1", "c1", ConnectorKind("mcp"), "npx server"},
                                       {"p/2", "c2", ConnectorKind("rest"), "https://api.example.com/openapi.json"}});
    runner.cloud.setPaused(true);
    runner.cloud.queueJob(makeJob("job-1"));

    EXPECT_EQ(runner.loop.tick({}), RunnerLoop::Tick::paused);
    EXPECT_EQ(asked, (std::vector<std::string>{"c1", "c2"}));
    auto discoveries = runner.cloud.snapshot().discoveries;
    ASSERT_EQ(discoveries.size(), 2u);
    EXPECT_EQ(discoveries[0].first, "p1/c1");
    EXPECT_EQ(encodeJSON(discoveries[0].second),
              R"({"tools":[{"description":"Finds things","fingerprint":"ab12","group":"read_only","name":"search"}]})");
    EXPECT_EQ(discoveries[1].first, "p/2/c2");
    EXPECT_EQ(encodeJSON(discoveries[1].second), R"({"error":"Found 301 tools; a connection has at most 300."})");
    EXPECT_TRUE(runner.cloud.requests(Call::claim).empty());
}

// Discovery runs inside the tick; a round that took as long as its connections needed could keep
// heartbeats apart until the cloud counted the computer as gone. A round now ends at its limit,
// and the connections it did not finish come first in the next.
TEST(RunnerLoopTest, ADiscoveryRoundEndsAtItsLimitAndTheRestWaitForTheNextTick)
{
    ManualClock clock;
    RunnerLoop::Timing timing;
    timing.clock = &clock;
    timing.discoveryLimit = 60s;
    std::vector<std::string> asked;
    Runner runner(timing, [&](const PendingConnector& pending, std::stop_token stop) {
        asked.push_back(pending.id);
        // 40 s of work, looking at the stop every 10 s as a long tool build does. The round's
        // watch waits on the clock before time moves, so a slow start of its thread under load
        // cannot let the round run past its limit.
        for (int step = 0; step < 4 && !stop.stop_requested(); ++step) {
            if (step == 0)
                clock.settle(1);
            // From the start of the round, c1 runs from 0 to 40 s and c2 from 40 s. At 60 s the
            // stop is requested, so c2 leaves after two of its four steps and c3 is not asked.
            clock.advance(10s);
            clock.settle();
        }
        return ConnectorDiscovery{std::nullopt, std::vector<DiscoveredTool>{}, std::nullopt};
    });
    runner.cloud.setPendingConnectors({{"p1", "c1", ConnectorKind("mcp"), "a"},
                                       {"p1", "c2", ConnectorKind("mcp"), "b"},
                                       {"p1", "c3", ConnectorKind("mcp"), "c"}});
    auto started = clock.now();
    runner.loop.tick({});
    // c1 took 40 s, c2 was cut at 60 s and is not reported, c3 was not reached.
    EXPECT_EQ(asked, (std::vector<std::string>{"c1", "c2"}));
    EXPECT_EQ(clock.now() - started, 60s);
    auto discoveries = runner.cloud.snapshot().discoveries;
    ASSERT_EQ(discoveries.size(), 1u);
    EXPECT_EQ(discoveries[0].first, "p1/c1");

    // The next tick sends its heartbeat first, then reads the two left before the one done: c2,
    // and c3 until the limit; the tick after that begins with c3.
    asked.clear();
    runner.loop.tick({});
    EXPECT_EQ(runner.cloud.requests(Call::heartbeat).size(), 2u);
    EXPECT_EQ(asked, (std::vector<std::string>{"c2", "c3"}));
    asked.clear();
    // Here c3 takes the first 40 s and c1 gets the 20 s left. c1 is cut and not posted again, so
    // the count below rests at three discoveries.
    runner.loop.tick({});
    EXPECT_EQ(runner.cloud.requests(Call::heartbeat).size(), 3u);
    EXPECT_EQ(asked, (std::vector<std::string>{"c3", "c1"}));
    discoveries = runner.cloud.snapshot().discoveries;
    ASSERT_EQ(discoveries.size(), 3u);
    EXPECT_EQ(discoveries[1].first, "p1/c2");
    EXPECT_EQ(discoveries[2].first, "p1/c3");
}

// A connection that alone takes the whole round is reported as too slow rather than tried again
// for ever.
TEST(RunnerLoopTest, AConnectionThatTakesAWholeRoundIsReportedAsTooSlow)
{
    ManualClock clock;
    RunnerLoop::Timing timing;
    timing.clock = &clock;
    timing.discoveryLimit = 60s;
    Runner runner(timing, [&](const PendingConnector&, std::stop_token stop) {
        clock.settle(1); // the round's watch waits on the clock before time moves
        while (!stop.stop_requested()) {
            clock.advance(10s);
            clock.settle();
        }
        return ConnectorDiscovery{std::nullopt, std::vector<DiscoveredTool>{}, std::nullopt};
    });
    // It is the sole connection and so has the full 60 s to itself. In the test above, c2 was cut
    // after 20 s of its own and was tried again; here a new try would meet the same limit, so an
    // error is posted.
    runner.cloud.setPendingConnectors({{"p1", "c1", ConnectorKind("mcp"), "a"}});
    runner.loop.tick({});
    auto discoveries = runner.cloud.snapshot().discoveries;
    ASSERT_EQ(discoveries.size(), 1u);
    EXPECT_EQ(encodeJSON(discoveries[0].second), R"({"error":"Reading the tools took longer than 60 seconds."})");
}

TEST(RunnerLoopTest, DiscoveryFailuresEndTheRoundButOnlyUnauthorizedFailsTheTick)
{
    struct Case {
        const char* name;
        Call failing;
        int status;
        std::size_t discovered; // connections handed to discover
        std::optional<std::string> logged;
        bool unauthorized;
    };
    const std::vector<Case> cases = {
        {"the list fails", Call::connectors, 500, 0, "reading connector tools failed: /v1/runner/connectors: HTTP 500", false},
        {"a post fails: the rest wait for the next tick", Call::tools, 500, 1,
         "reading connector tools failed: /v1/runner/projects/p1/connectors/c1/tools: HTTP 500", false},
        {"the list is refused", Call::connectors, 401, 0, std::nullopt, true},
        {"a post is refused", Call::tools, 401, 1, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<std::size_t> discovered = 0;
        Runner runner({}, [&](const PendingConnector&, std::stop_token) {
            ++discovered;
            return ConnectorDiscovery{true, std::nullopt, std::nullopt};
        });
        // There are two connections, so a count of one discovery shows that a failed post ended
        // the round before the second was read.
        runner.cloud.setPendingConnectors({{"p1", "c1", ConnectorKind("mcp"), "a"}, {"p1", "c2", ConnectorKind("mcp"), "b"}});
        runner.cloud.failNext(c.failing, c.status);
        if (c.unauthorized) {
            // The refusal leaves the tick as an exception. That is how the caller learns that the
            // credentials no longer hold, and nothing is logged on the way.
            try {
                runner.loop.tick({});
                ADD_FAILURE() << "no failure";
            } catch (const RunnerAPIError& error) {
                EXPECT_EQ(error, RunnerAPIError::unauthorized());
            }
        } else {
            // A failure of another kind costs only the discovery round: the same tick goes on to
            // claim, gets one empty answer and reports idle.
            EXPECT_EQ(runner.loop.tick({}), RunnerLoop::Tick::idle);
            EXPECT_EQ(runner.cloud.requests(Call::claim).size(), 1u);
        }
        EXPECT_EQ(discovered, c.discovered);
        EXPECT_EQ(runner.log.lines(), c.logged ? std::vector<std::string>{*c.logged} : std::vector<std::string>{});
    }
}

TEST(RunnerLoopTest, CancellingDuringARestReturnsPromptlyAndTheResultsStillArrive)
{
    Runner runner;
    runner.cloud.queueJob(makeJob("job-1"));
    runner.cloud.queueJob(makeJob("job-2"));
    runner.loop.start(1h, {});
    ASSERT_TRUE(runner.executor.waitForRunning(2));
    // Two claims and an empty one, a second tick at once (a slot is free) and then the rest.
    ASSERT_TRUE(runner.cloud.waitForCalls(Call::claim, 4));

    auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(runner.loop.stop(patience));
    // Measured on the real clock. The loop is resting for an hour, so returning within 5 s proves
    // that the stop wakes it.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);

    // stop has waited for the cancelled jobs to post their results, so both are answered without a
    // further wait, and a cancel by the user's own stop leaves no line in the log.
    EXPECT_EQ(runner.executor.cancelled(), (std::set<std::string>{"job-1", "job-2"}));
    auto cloud = runner.cloud.snapshot();
    EXPECT_EQ(cloud.state("job-1"), FakeCloud::JobState::answered);
    EXPECT_EQ(cloud.state("job-2"), FakeCloud::JobState::answered);
    EXPECT_TRUE(cloud.refusals.empty());
    EXPECT_TRUE(runner.log.lines().empty());
}

TEST(RunnerLoopTest, CancellingAStalledHeartbeatReturnsPromptlyWithoutALogLine)
{
    Runner runner;
    // Stalls the heartbeat, so stop has to break off a request that is under way, not a rest.
    runner.cloud.failNext(Call::heartbeat, FakeCloud::Fault{0, true});
    runner.loop.start(1h, {});
    ASSERT_TRUE(runner.cloud.waitForCalls(Call::heartbeat, 1));
    auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(runner.loop.stop(patience));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    EXPECT_TRUE(runner.log.lines().empty());
}

TEST(RunnerLoopTest, AFailedTickIsLoggedAndTheLoopTicksAgainAfterItsRest)
{
    ManualClock clock;
    RunnerLoop::Timing timing;
    timing.clock = &clock;
    Runner runner(timing);
    runner.cloud.failNext(Call::heartbeat, 500);
    runner.cloud.queueJob(makeJob("job-1"));
    runner.loop.start(15s, {});

    ASSERT_TRUE(runner.log.waitFor("runner tick failed: /v1/runner/heartbeat: HTTP 500"));
    ASSERT_TRUE(clock.settle(1)); // the rest
    // Goes to 14.9 s of a 15 s rest. The loop must still be parked with one heartbeat sent, so a
    // failed tick does not shorten the rest; the last 100 ms then end it.
    clock.advance(14900ms);
    ASSERT_TRUE(clock.settle(1));
    EXPECT_EQ(runner.cloud.requests(Call::heartbeat).size(), 1u);
    clock.advance(100ms);
    ASSERT_TRUE(runner.executor.waitForRunning(1));
    // At least two, not exactly: after claiming the job there are free slots, so another tick may
    // already have followed at once.
    EXPECT_GE(runner.cloud.requests(Call::heartbeat).size(), 2u);
    runner.executor.releaseAll();
    ASSERT_TRUE(runner.cloud.waitUntil([](const auto& cloud) { return cloud.results.size() == 1; }));
    EXPECT_TRUE(runner.loop.stop(patience));
}

TEST(RunnerLoopTest, AJobThatEndsDuringATickMakesTheNextTickStartWithoutARest)
{
    ManualClock clock;
    RunnerLoop::Timing timing;
    timing.clock = &clock;
    // The callback needs the runner, but it is handed to the constructor before the runner exists.
    // The pointer is set before start, so no round runs while it is null.
    Runner* self = nullptr;
    std::atomic<int> rounds = 0;
    // The second tick's discovery round lets the job end and waits until the loop has seen it.
    Runner runner(timing, [&](const PendingConnector&, std::stop_token) {
        if (++rounds == 2) {
            self->executor.releaseAll();
            // The result reaching the cloud is not enough: waitForJobs also lets the loop see the
            // end of the job while this tick is still running, which is the case under test.
            EXPECT_TRUE(self->cloud.waitUntil([](const auto& cloud) { return cloud.results.size() == 1; }));
            self->loop.waitForJobs();
        }
        return ConnectorDiscovery{true, std::nullopt, std::nullopt};
    });
    self = &runner;
    runner.cloud.setPendingConnectors({{"p1", "c1", ConnectorKind("mcp"), "a"}});
    runner.cloud.queueJob(makeJob("job-1"));
    runner.loop.start(15s, {});

    // First tick claims the job, the second (at once: a slot is free) ends it, the third comes
    // at once because a job ended, and only then does the loop rest.
    ASSERT_TRUE(runner.cloud.waitForCalls(Call::heartbeat, 3));
    ASSERT_TRUE(clock.settle(1));
    // Now that the loop is parked the count is final: the ended job brought one extra tick, not a
    // string of them.
    EXPECT_EQ(runner.cloud.requests(Call::heartbeat).size(), 3u);
    EXPECT_TRUE(runner.loop.stop(patience));
}

TEST(RunnerLoopTest, AJobThatEndsDuringARestEndsItAndTheEndedRestsTimeDoesNotEndTheNextOne)
{
    ManualClock clock;
    RunnerLoop::Timing timing;
    timing.clock = &clock;
    Runner runner(timing);
    runner.cloud.queueJob(makeJob("job-1"));
    runner.loop.start(15s, {});
    auto heartbeats = [&] { return runner.cloud.requests(Call::heartbeat).size(); };

    // A tick that claims the job, one at once that finds nothing, then a rest of 15 s.
    ASSERT_TRUE(runner.executor.waitForRunning(1));
    ASSERT_TRUE(runner.cloud.waitForCalls(Call::claim, 3));
    ASSERT_TRUE(clock.settle(2)); // the loop's rest and the job's step reporter
    // Only 5 s of the 15 s have passed, so the loop must still rest and the count stay at two.
    clock.advance(5s);
    ASSERT_TRUE(clock.settle(2));
    EXPECT_EQ(heartbeats(), 2u);

    // The job ends 5 s into the rest: the loop ticks without the clock moving and rests anew.
    runner.executor.releaseAll();
    ASSERT_TRUE(runner.cloud.waitForCalls(Call::heartbeat, 3));
    // One waiter is left, since the job's reporter ended with the job. The second rest began at 5
    // s and runs until 20 s, so the tick has to come then and not at 15 s, where the first rest
    // would have ended.
    ASSERT_TRUE(clock.settle(1));
    clock.advance(10s); // when the first rest would have ended
    ASSERT_TRUE(clock.settle(1));
    EXPECT_EQ(heartbeats(), 3u);
    clock.advance(5s); // 15 s into the second rest
    ASSERT_TRUE(runner.cloud.waitForCalls(Call::heartbeat, 4));
    EXPECT_TRUE(runner.loop.stop(patience));
}

TEST(RunnerLoopTest, AJobWhoseExecutorFailsStillGetsAFailedResult)
{
    Runner runner(quickRetries());
    // The fields are the steps, the failure and block: no steps, this text thrown, and no waiting
    // for a release.
    runner.executor.plan("job-1", {{}, "The repository path relative/path is not absolute.", false});
    runner.cloud.queueJob(makeJob("job-1"));
    runner.loop.tick({});
    runner.loop.waitForJobs();

    auto result = runner.cloud.snapshot().results.at("job-1");
    EXPECT_EQ(*result.find("status")->stringValue(), "failed");
    EXPECT_EQ(*result.find("summary")->stringValue(), "The repository path relative/path is not absolute.");
    // The executor threw, so it gave no result and no times. The loop has to supply both, in the
    // same form with milliseconds that a normal result uses.
    for (const char* key : {"startedAt", "finishedAt"}) {
        SCOPED_TRACE(key);
        auto text = *result.find(key)->stringValue();
        EXPECT_EQ(text.size(), 24u) << text; // 2024-05-01T12:00:00.000Z
        EXPECT_TRUE(text.ends_with("Z"));
    }
    // The same failure text goes into the result's summary and into the log.
    EXPECT_EQ(runner.log.lines(),
              std::vector<std::string>{"job job-1 failed: The repository path relative/path is not absolute."});
}

TEST(RunnerLoopTest, AResultPostIsTriedAgainAfterATransportFailureOrA5xx)
{
    struct Case {
        const char* name;
        std::vector<FakeCloud::Fault> faults;
        std::size_t posts;
        bool accepted;
        std::optional<std::string> logged;
    };
    FakeCloud::Fault hangUp{0, false, true};
    // The posts column counts the failed ones and the one taken: a 500 and a 503 make three. Four
    // posts is the limit set by quickRetries. A 409 or 401 ends the matter after one post, since
    // sending the same result again would not change the answer.
    const std::vector<Case> cases = {
        {"a 500 and a 503, then taken", {{500}, {503}}, 3, true, std::nullopt},
        {"a hang-up, then taken", {hangUp}, 2, true, std::nullopt},
        {"four failures: given up and logged", {{500}, {500}, {502}, {500}}, 4, false,
         "job job-1 failed: /v1/runner/jobs/job-1/result: HTTP 500"},
        {"a 409 is not tried again", {{409}}, 1, false, "job job-1 failed: /v1/runner/jobs/job-1/result: HTTP 409"},
        {"a 401 is not tried again", {{401}}, 1, false, "job job-1 failed: " + RunnerAPIError::unauthorized().message()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Runner runner(quickRetries());
        runner.executor.plan("job-1", {{}, std::nullopt, false});
        runner.cloud.queueJob(makeJob("job-1"));
        for (const auto& fault : c.faults)
            runner.cloud.failNext(Call::result, fault);
        runner.loop.tick({});
        // Returns when the job is over, tries included, so the number of posts is final when it is
        // compared.
        runner.loop.waitForJobs();
        EXPECT_EQ(runner.cloud.requests(Call::result).size(), c.posts);
        EXPECT_EQ(runner.cloud.snapshot().results.contains("job-1"), c.accepted);
        EXPECT_EQ(runner.log.lines(), c.logged ? std::vector<std::string>{*c.logged} : std::vector<std::string>{});
    }
}

TEST(RunnerLoopTest, PausesBetweenResultPostsGrow)
{
    ManualClock clock;
    RunnerLoop::Timing timing;
    timing.clock = &clock;
    // The pause after the first failed post is 2 s and after the second 4 s. Both steps below stop
    // 100 ms short of the end, at 1.9 s and 3.9 s, to show that no post comes early.
    timing.resultRetry = {4, 2s};
    Runner runner(timing);
    runner.executor.plan("job-1", {{}, std::nullopt, false});
    runner.cloud.queueJob(makeJob("job-1"));
    // Two posts fail, so the third is the one that is taken and both pauses are passed through.
    runner.cloud.failNext(Call::result, 500, 2);
    runner.loop.tick({});

    auto posts = [&] { return runner.cloud.requests(Call::result).size(); };
    ASSERT_TRUE(runner.cloud.waitForCalls(Call::result, 1));
    // Parked: the job's step reporter and the job in its pause after the first post.
    ASSERT_TRUE(clock.settle(2));
    clock.advance(1900ms);
    ASSERT_TRUE(clock.settle(2));
    EXPECT_EQ(posts(), 1u);
    clock.advance(100ms);
    ASSERT_TRUE(runner.cloud.waitForCalls(Call::result, 2));
    ASSERT_TRUE(clock.settle(2));
    clock.advance(3900ms);
    ASSERT_TRUE(clock.settle(2));
    EXPECT_EQ(posts(), 2u);
    clock.advance(100ms);
    runner.loop.waitForJobs();
    EXPECT_EQ(posts(), 3u);
    EXPECT_TRUE(runner.cloud.snapshot().results.contains("job-1"));
}

TEST(RunnerLoopTest, StepsArePostedThroughTheReporterAndAGoneJobStillPostsItsResult)
{
    struct Case {
        const char* name;
        std::optional<int> progressStatus;
        std::size_t accepted;
    };
    const std::vector<Case> cases = {
        {"the first step goes, the rest wait for the gap and are dropped at the end", std::nullopt, 1},
        {"a job the cloud no longer knows", 409, 0},
        {"a progress post that fails", 500, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunnerLoop::Timing timing = quickRetries();
        // With a gap of an hour, the second and third step cannot be posted while the job runs,
        // and the job's end does not wait for them.
        timing.progressGap = 1h;
        Runner runner(timing);
        if (c.progressStatus)
            runner.cloud.failNext(Call::progress, *c.progressStatus);
        runner.executor.plan("job-1", {{{JobStepKind::reading, std::string("README.md")},
                                        {JobStepKind::editing, std::string("main.cpp")},
                                        {JobStepKind::running, std::string("make")}},
                                       std::nullopt,
                                       false});
        runner.cloud.queueJob(makeJob("job-1"));
        runner.loop.tick({});
        runner.loop.waitForJobs();

        auto progress = runner.cloud.requests(Call::progress);
        // One post in all three cases: a failed progress post is not repeated, and it does not let
        // the next step go out before its gap is over.
        ASSERT_EQ(progress.size(), 1u);
        EXPECT_EQ(progress[0].body, R"({"step":{"kind":"reading","target":"README.md"}})");
        auto cloud = runner.cloud.snapshot();
        EXPECT_EQ(cloud.steps["job-1"].size(), c.accepted);
        EXPECT_TRUE(cloud.results.contains("job-1"));
        // Lost progress is not worth a log line, since the job itself went well and its result was
        // accepted.
        EXPECT_TRUE(runner.log.lines().empty());
    }
}

TEST(RunnerLoopTest, AProgressAnswerOf404Or409StopsTheJobsReporterButNotTheJob)
{
    struct Case {
        std::optional<int> status;
        std::size_t posts; // progress posts in all
    };
    // Two posts mean that the reporter still worked when the second step came. A 404 or 409 says
    // that the cloud no longer takes steps for this job, so step b is not sent; a 500 loses only
    // step a.
    const std::vector<Case> cases = {{std::nullopt, 2}, {404, 1}, {409, 1}, {500, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status ? std::to_string(*c.status) : "taken");
        ManualClock clock;
        RunnerLoop::Timing timing = quickRetries();
        timing.clock = &clock;
        Runner runner(timing);
        if (c.status)
            runner.cloud.failNext(Call::progress, *c.status);
        // This job blocks between its two steps, which gives the test time to move the clock past
        // the gap. Without that, step b could be dropped for coming too early, and the cases would
        // look alike.
        runner.executor.plan("job-1", {{{JobStepKind::reading, std::string("a")}},
                                       std::nullopt,
                                       true,
                                       {{JobStepKind::editing, std::string("b")}}});
        runner.cloud.queueJob(makeJob("job-1"));
        runner.loop.tick({});
        ASSERT_TRUE(runner.cloud.waitForCalls(Call::progress, 1));
        // The reporter has taken the answer and waits again; then a whole gap passes.
        ASSERT_TRUE(clock.settle(1));
        clock.advance(11s);
        ASSERT_TRUE(clock.settle(1));
        runner.executor.releaseAll();
        runner.loop.waitForJobs();
        EXPECT_EQ(runner.cloud.requests(Call::progress).size(), c.posts);
        EXPECT_TRUE(runner.cloud.snapshot().results.contains("job-1"));
    }
}

TEST(RunnerLogTest, LinesAreUTCWholeSecondsASpaceAndTheMessage)
{
    using namespace std::chrono;
    // The 987 ms are cut off, not rounded: the line shows 04 and not 05.
    auto time = sys_days{2024y / May / 1} + 12h + 3min + 4s + 987ms;
    EXPECT_EQ(RunnerLog::line(time, "runner started"), "2024-05-01T12:03:04Z runner started\n");
    // Each line break character becomes a space, so "\r\n" leaves two, and one newline is added at
    // the end. A message therefore stays on one line, whatever it contains.
    EXPECT_EQ(RunnerLog::line(time, "two\nlines\r\n"), "2024-05-01T12:03:04Z two lines  \n");
}

TEST(RunnerLogTest, TheFileLogAppendsLinesAndMakesItsFolder)
{
    test::TemporaryFolder folder;
    // Neither state nor Tessaront exists yet, so the log has to create more than one level of
    // folders.
    auto path = folder.path() / "state" / "Tessaront" / "runner.log";
    FileRunnerLog log(path);
    log.write("runner started");
    // A second object on the same path has to add to the file and not start it anew, as happens
    // when the runner is started again.
    FileRunnerLog(path).write("job job-1 failed: boom");

    std::ifstream in(path);
    // The parentheses around the first argument are needed: without them this line would declare a
    // function named text.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::regex expected(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ runner started\n)"
                        R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ job job-1 failed: boom\n)");
    // regex_match has to cover the whole text, so an extra line or a missing newline fails the
    // test too.
    EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

TEST(RunnerLogTest, AFileLogThatCannotBeWrittenLosesTheLineQuietly)
{
    test::TemporaryFolder folder;
    // A plain file in the folder's place makes creating the folder fail for any user, while a
    // folder without write permission would not stop root.
    std::ofstream(folder.path() / "occupied") << "a file where the folder should be";
    FileRunnerLog log(folder.path() / "occupied" / "runner.log");
    log.write("lost");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "occupied" / "runner.log"));
}

TEST(RunnerLogTest, TheDefaultFileIsInTheStateFolder)
{
    // The variables belong to the whole process, so their values are kept here and put back at the
    // end for the tests that follow.
    auto saved = [](const char* name) { return processEnvironmentValue(name).value_or(""); };
    auto home = saved("HOME");
    auto state = saved("XDG_STATE_HOME");
    struct Case {
        const char* state;
        const char* expected;
    };
    // An absolute XDG_STATE_HOME is used as it is. An empty or relative one is passed over, and
    // the path falls back to .local/state under HOME.
    const std::vector<Case> cases = {
        {"/var/state", "/var/state/Tessaront/runner.log"},
        {"", "/home/someone/.local/state/Tessaront/runner.log"},
        {"relative/state", "/home/someone/.local/state/Tessaront/runner.log"},
    };
    setProcessEnvironmentValue("HOME", "/home/someone");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        setProcessEnvironmentValue("XDG_STATE_HOME", c.state);
        // An EXPECT and not an ASSERT, which would leave the test at the first mismatch and skip
        // putting the variables back.
        EXPECT_EQ(FileRunnerLog::defaultPath(), c.expected);
    }
    setProcessEnvironmentValue("HOME", home);
    setProcessEnvironmentValue("XDG_STATE_HOME", state);
}

}
}
