#include "TessarontRunner/jobs/JobExecutor.h"

#include "TessarontRunner/agents/ClaudeCodeAgent.h"
#include "TessarontRunner/agents/CodexAgent.h"
#include "TessarontRunner/jobs/JobResult.h"
#include "TessarontRunner/process/ProcessRunner.h"
#include "TessarontRunner/jobs/RunPrompt.h"
#include "contracts/Records.h"
#include "tests/support/TemporaryGitRepository.h"
#include "tests/support/agents/AgentStandIn.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace tessaront {
namespace {

// The failure of a fake guard that does not start.
class FakeGuardError : public Error {
public:
    using Error::Error;
    std::string_view typeName() const noexcept override { return "FakeGuardError"; }
};

using namespace std::chrono;
using test::AgentStandIn;

// An agent that records its tasks and answers with what the test gives it.
class RecordingAgent final : public Agent {
public:
    using Body = std::function<AgentOutcome(const AgentTask&, std::stop_token)>;
    explicit RecordingAgent(Body body = {}) : m_body(std::move(body)) {}

    // The task is recorded before the body runs, so it can be read back even when the body throws.
    AgentOutcome run(const AgentTask& task, std::stop_token stop) override {
        {
            // The inner block releases the lock before the body is called. The mutex is not
            // recursive, so a body that asked for tasks() under the lock would block itself.
            std::lock_guard lock(m_mutex);
            m_tasks.push_back(task);
        }
        // An empty body means the default answer: success, exit code 0 and the summary "Did the
        // work.", which the guard cases expect at the start of their summaries.
        if (m_body)
            return m_body(task, stop);
        AgentOutcome outcome;
        outcome.status = AgentOutcome::Status::succeeded;
        outcome.summary = "Did the work.";
        outcome.exitCode = 0;
        return outcome;
    }

    // Returns a copy made under the lock, so the caller can read it without holding anything. An
    // element taken straight from the call must be copied too, since the vector is a temporary.
    std::vector<AgentTask> tasks() const {
        std::lock_guard lock(m_mutex);
        return m_tasks;
    }

private:
    Body m_body;
    // Mutable because the const tasks() must lock it.
    mutable std::mutex m_mutex;
    std::vector<AgentTask> m_tasks;
};

// A guard that never listens: it hands out a fixed address and summary, or fails to start.
class FakeGuard final : public GuardProxy {
public:
    // What the fakes report back to the test. It lives in the test and not in the guard, since the
    // executor decides how long the guard exists.
    struct Log {
        std::atomic<int> made{0};
        std::atomic<int> stops{0};
        std::vector<std::string> connectorIds;
        std::size_t approvedCalls = 0;
    };

    FakeGuard(Log& log, std::optional<std::string> startFailure, Summary summary)
        : m_log(log), m_startFailure(std::move(startFailure)), m_summary(std::move(summary)) {}

    const std::string& token() const override { return m_token; }
    // Throws instead of returning when the test gave a failure text; that text later shows up in
    // the job's summary.
    std::string start() override {
        if (m_startFailure)
            throw FakeGuardError(*m_startFailure);
        return "http://127.0.0.1:45678/mcp";
    }
    // Counts the call and returns the same summary whether or not start() succeeded, so a test can
    // tell if the executor uses the summary of a guard that failed to start.
    Summary stop() override {
        ++m_log.stops;
        return m_summary;
    }

private:
    // A reference, so the test's log must outlive the guard and the executor that holds it.
    Log& m_log;
    std::optional<std::string> m_startFailure;
    Summary m_summary;
    // The parentheses matter: they give 48 times the letter a, while braces would list two
    // characters and give "0a".
    std::string m_token = std::string(48, 'a');
};

// Builds the factory that the executor calls when a job needs a guard. The log is captured by
// reference and must outlive the factory; the failure and the summary are captured by value, so
// temporaries may be passed for them.
GuardProxy::Maker fakeGuards(FakeGuard::Log& log, std::optional<std::string> startFailure = std::nullopt,
                             GuardProxy::Summary summary = {}) {
    return [&log, startFailure, summary](const std::vector<JobConnector>& connectors,
                                         const std::vector<ApprovedToolCall>& approved, std::shared_ptr<UsageCounter>,
                                         const UpstreamOpener&) -> std::shared_ptr<GuardProxy> {
        ++log.made;
        for (const auto& connector : connectors)
            log.connectorIds.push_back(connector.id);
        // Assigned and not added up, unlike the connector ids, so after several guards on one log
        // it holds the count of the last one.
        log.approvedCalls = approved.size();
        return std::make_unique<FakeGuard>(log, startFailure, summary);
    };
}

// The fake guards open nothing, so an empty opener serves wherever one must be present.
const std::optional<UpstreamOpener> noOpener = UpstreamOpener{};

// Starts with a comma because job() pastes it behind the last fixed key of the job's JSON text.
// Further keys can be appended to it in the same way.
const std::string connectors = R"(,"connectors":[{"id":"c1","name":"Tracker","kind":"mcp","source":"npx tracker",
    "groups":{"read_only":"always_allow","write":"needs_approval"},"tools":[]}])";

class JobExecutorTest : public testing::Test {
protected:
    // Four roles for the different ways of reading a role: a header with tools, a header without
    // tools, no header at all, and a sound header followed by bytes that are not valid UTF-8.
    JobExecutorTest() {
        writeRole("developer", "---\nname: developer\ntools: write\n---\nYou are the developer.\n");
        writeRole("analyst", "---\nname: analyst\n---\nYou are the analyst.\n");
        writeRole("headless", "You have no header.\n");
        writeRole("garbled", "---\nname: garbled\n---\n\xFF\xFE broken\n");
    }

    void writeRole(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(rolesDir() / name);
        // Binary mode writes the bytes as they are, which the garbled role needs. The temporary
        // stream closes at the end of the statement, so the file is complete before an executor
        // reads it.
        std::ofstream(rolesDir() / name / "ROLE.md", std::ios::binary) << text;
    }

    std::filesystem::path rolesDir() const { return m_repository.scratch() / "roles"; }
    std::filesystem::path workRoot() const { return m_repository.scratch() / "work"; }

    // Builds the job by decoding JSON text, so the tests also pass through the record decoder. The
    // path is JSON-encoded because it may hold characters that need escaping; role, executor and
    // extra go in raw, so they must already be valid there, and a non-empty extra must begin with
    // a comma.
    Job job(const std::string& extra = "", const std::string& role = "developer", const std::string& executor = "claude_code",
            const std::string& repository = "") const {
        // An empty argument stands for the fixture's own repository; another text is used as
        // given, which lets a test send a relative path.
        std::string path = repository.empty() ? m_repository.path().string() : repository;
        return decode<Job>(R"({"id":"job-42","projectId":"p-1","repositoryPath":)" + encodeJSON(JSON(path)) + R"(,"role":")" +
                           role + R"(","trigger":"manual","executor":")" + executor + "\"" + extra + "}");
    }

    // A clock that starts at 2025-03-04T05:06:07Z and moves one second per reading.
    JobExecutor::Clock clock() {
        // The first reading gives 05:06:07 and the second 05:06:08, which is what the exact
        // results expect as start and finish. The counter belongs to the fixture, so a second
        // executor in the same test goes on from where the first stopped instead of starting again
        // at 07. The lambda holds this, so the fixture must outlive the executor.
        return [this] { return sys_days(year(2025) / 3 / 4) + hours(5) + minutes(6) + seconds(7 + m_ticks++); };
    }

    // Registers one agent under one executor value, so a job with another value meets an unknown
    // executor. With the default arguments there is neither a guard factory nor an opener, and a
    // job with connectors then runs without them.
    JobExecutor executor(std::shared_ptr<Agent> agent, const std::string& executorValue = "claude_code",
                         GuardProxy::Maker makeGuard = {}, std::optional<UpstreamOpener> opener = std::nullopt) {
        JobExecutor::Setup setup;
        setup.agents.emplace(executorValue, std::move(agent));
        setup.rolesDir = rolesDir();
        setup.workRoot = workRoot();
        setup.now = clock();
        setup.openUpstream = std::move(opener);
        setup.makeGuard = std::move(makeGuard);
        return JobExecutor(std::move(setup));
    }

    // Gives an empty text when no job branch is left, which is how the tests see that a run
    // removed its branch.
    std::string branches() const { return m_repository.git({"branch", "--list", "tessaront/*"}); }

    test::TemporaryGitRepository m_repository;
    // Counts clock readings over the whole test, across all executors made in it.
    std::atomic<int> m_ticks{0};
};

class JobExecutorEndToEndTest : public JobExecutorTest {
protected:
    AgentStandIn m_standIn;
};

// Shared by both agent tests: two different output formats must lead to the same body, byte for
// byte. The keys are in alphabetical order, and the line about the commit is added by the runner
// behind the agent's own summary, after a blank line.
const std::string expectedBody =
    R"({"exitCode":0,"finishedAt":"2025-03-04T05:06:08.000Z",)"
    R"("report":{"evidence":[{"label":"The commit"}],"findings":"The repository had no changelog.",)"
    R"("metrics":[{"name":"files added","value":1}],"next":"Review the entry.","title":"Added the changelog"},)"
    R"("startedAt":"2025-03-04T05:06:07.000Z","status":"succeeded",)"
    R"("summary":"Wrote CHANGELOG.md and committed it.\n\n1 commit(s) on tessaront/job-42."})";

TEST_F(JobExecutorEndToEndTest, ClaudeCodeCommitsOneFileAndSucceeds) {
    m_standIn.replay("claude-success.jsonl");
    m_standIn.set("COMMIT", "CHANGELOG.md");
    std::mutex mutex;
    std::vector<JobStep> steps;
    // The callback locks because it may be called on a thread other than the test's. The executor
    // is a temporary that lives until the whole statement ends, so it outlasts the run.
    JSON body = executor(std::make_shared<ClaudeCodeAgent>()).runWithSteps(job(), [&](const JobStep& step) {
        std::lock_guard lock(mutex);
        steps.push_back(step);
    }, {});

    EXPECT_EQ(encodeJSON(body), expectedBody);
    // This agent gets the run prompt on standard input and the role prompt as its last argument.
    // The role text arrives without the header and without its final line break.
    EXPECT_EQ(m_standIn.recorded("stdin"), buildRunPrompt(job(), "tessaront/job-42"));
    EXPECT_EQ(m_standIn.recorded("cwd"), (workRoot() / "job-42").string() + "\n");
    EXPECT_EQ(m_standIn.arguments().back(), "You are the developer.");
    // The worktree folder is gone, yet the commit can still be read from the branch in the main
    // repository. Work that was committed must survive the clean-up.
    EXPECT_FALSE(std::filesystem::exists(workRoot() / "job-42"));
    EXPECT_EQ(m_repository.git({"show", "tessaront/job-42:CHANGELOG.md"}), "made by claude");
    std::lock_guard lock(mutex);
    EXPECT_FALSE(steps.empty());
}

TEST_F(JobExecutorEndToEndTest, CodexCommitsOneFileAndSucceeds) {
    m_standIn.replay("codex-two-messages.jsonl");
    m_standIn.set("COMMIT", "CHANGELOG.md");
    JSON body = executor(std::make_shared<CodexAgent>(), "codex").run(job("", "developer", "codex"), {});

    EXPECT_EQ(encodeJSON(body), expectedBody);
    // Here the role prompt travels on standard input too, ahead of the run prompt and set apart by
    // a line of three dashes.
    EXPECT_EQ(m_standIn.recorded("stdin"),
              "You are the developer.\n\n---\n\n" + buildRunPrompt(job("", "developer", "codex"), "tessaront/job-42"));
    EXPECT_EQ(m_repository.git({"show", "tessaront/job-42:CHANGELOG.md"}), "made by codex");
}

TEST_F(JobExecutorEndToEndTest, ACancelledJobStopsItsToolAndStillFinishesItsWorktree) {
    // The two rows differ in what the tool leaves behind. Without changes, worktree and branch
    // both go; with an uncommitted draft.txt both stay, and the summary says where to find the
    // work.
    struct Case { const char* name; std::string dirty; bool kept; std::string summary; } cases[] = {
        {"clean worktree is removed with its branch", "", false, "Stopped: Tessaront was closed."},
        {"uncommitted work is kept", "draft.txt", true,
         "Stopped: Tessaront was closed.\n\nUncommitted changes are left in " + (workRoot() / "job-42").string() + "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_standIn.replay("claude-started.jsonl");
        m_standIn.set("HANG", "1");
        m_standIn.set("DIRTY", c.dirty);
        std::stop_source stop;
        // The stop is asked for from inside the step callback, so it comes while the agent is
        // running and not before it starts. Later steps may ask again without effect, since a stop
        // source takes the first request only.
        JSON body = executor(std::make_shared<ClaudeCodeAgent>()).runWithSteps(job(), [&](const JobStep&) { stop.request_stop(); },
                                                                               stop.get_token());
        EXPECT_EQ(body.member("status"), JSON("failed"));
        // The fallback to an empty JSON value turns a missing summary into a failed comparison
        // instead of an access to an empty optional.
        EXPECT_EQ(body.member("summary").value_or(JSON()).text(), JSON(c.summary).text());
        // An interrupted tool has no exit code to report, so the key is absent rather than zero.
        EXPECT_FALSE(body.find("exitCode"));
        EXPECT_EQ(m_standIn.recorded("interrupted"), "interrupted");
        EXPECT_EQ(std::filesystem::exists(workRoot() / "job-42"), c.kept);
        EXPECT_EQ(branches().empty(), !c.kept);
        // Frees the path and the branch name for a later row, as the rows use the same job id. The
        // order counts: git does not delete a branch that is still checked out in a worktree. The
        // force flag is needed because the worktree holds an uncommitted file.
        if (c.kept) {
            m_repository.git({"worktree", "remove", "--force", (workRoot() / "job-42").string()});
            m_repository.git({"branch", "-D", "tessaront/job-42"});
        }
        // Without this, the marker of one row would satisfy the check of the next, even if its
        // tool was never interrupted.
        std::filesystem::remove(m_standIn.record() / "interrupted");
    }
}

TEST_F(JobExecutorEndToEndTest, AMissingAgentProgramFailsAndStillFinishes) {
    // The program name given here cannot be found, so the run fails after the worktree was made.
    // The checks below therefore cover both the message and the removal of the worktree and its
    // branch.
    JSON body = executor(std::make_shared<CodexAgent>("codex-not-installed"), "codex").run(job("", "developer", "codex"), {});
    EXPECT_EQ(body.text(),
              R"({"finishedAt":"2025-03-04T05:06:08.000Z","startedAt":"2025-03-04T05:06:07.000Z","status":"failed",)"
              R"("summary":"Codex (codex) is not installed on this computer or not on PATH."})");
    EXPECT_FALSE(std::filesystem::exists(workRoot() / "job-42"));
    EXPECT_TRUE(branches().empty());
}

TEST_F(JobExecutorTest, RefusedAndFailedBeforeTheAgentRuns) {
    // Holds one instruction and no messages. That is enough for a result to carry the "used" key,
    // so rows with this context expect the key and rows without it do not.
    const std::string context = R"(,"context":{"instructions":[{"scope":"project","text":"t","version":2,"updatedAt":"u"}],"messages":[]})";
    // A job that asks for something the runner does not have or accept is "refused"; a role that
    // exists but cannot be read is "failed". The name ../developer would lead out of the roles
    // folder and gets the same answer as an unknown role. The text about a multibyte character in
    // the last row is glibc's message for EILSEQ, so that row depends on the C library.
    struct Case { const char* name; Job job; std::string status; std::string summary; bool used; } cases[] = {
        {"role not in the library", job("", "designer"), "refused", "The role designer is not in this runner's library.", false},
        {"role name that cannot name a folder", job(context, "../developer"), "refused",
         "The role ../developer is not in this runner's library.", true},
        {"unknown executor", job(context, "developer", "gemini"), "refused", "The executor gemini is unknown.", true},
        {"repository that is not absolute", job("", "developer", "claude_code", "relative/repo"), "refused",
         "The repository path relative/repo is not absolute.", false},
        {"role file without a header", job(context, "headless"), "failed",
         "The role headless could not be read: Role headless: ROLE.md has no YAML header", true},
        {"role file that is not text", job("", "garbled"), "failed",
         "The role garbled could not be read: Invalid or incomplete multibyte or wide character (" +
             (rolesDir() / "garbled" / "ROLE.md").string() + ").",
         false},
    };
    // One agent serves all rows, so the single check after the loop proves that none of them
    // reached it.
    auto agent = std::make_shared<RecordingAgent>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JSON body = executor(agent).run(c.job, {});
        // The two times are taken from the body itself, because the clock keeps moving from row to
        // row. The other keys are compared in full, including the absence of unexpected ones.
        JSON expected = earlyResult(c.status, *body.find("startedAt")->stringValue(), *body.find("finishedAt")->stringValue(),
                                    c.summary, c.used ? buildUsed(c.job) : std::nullopt);
        EXPECT_EQ(body.text(), expected.text());
    }
    EXPECT_TRUE(agent->tasks().empty());
    // Holds when the work root was never created as well as when it exists but is empty.
    EXPECT_FALSE(std::filesystem::exists(workRoot()) && !std::filesystem::is_empty(workRoot()));
}

TEST_F(JobExecutorTest, LimitsHandedToTheAgent) {
    // Values out of range are pulled to the nearest limit and not refused: turns to 1 or 1000,
    // time to one minute or 24 hours. The last timeout is the largest 64-bit integer, and turning
    // that many minutes into seconds would overflow, so the limit has to be applied before the
    // conversion.
    struct Case { const char* name; std::string extra; std::int64_t turns; seconds timeout; } cases[] = {
        {"defaults", "", 40, minutes(30)},
        {"the job's own", R"(,"maxTurns":12,"timeoutMinutes":5)", 12, seconds(300)},
        {"zero", R"(,"maxTurns":0,"timeoutMinutes":0)", 1, minutes(1)},
        {"negative", R"(,"maxTurns":-5,"timeoutMinutes":-1)", 1, minutes(1)},
        {"absurd", R"(,"maxTurns":9000000000000,"timeoutMinutes":9223372036854775807)", 1000, hours(24)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new agent for each row, so the first recorded task belongs to the row at hand.
        auto agent = std::make_shared<RecordingAgent>();
        executor(agent).run(job(c.extra), {});
        // An assertion rather than an expectation, since the next lines index into the list.
        ASSERT_EQ(agent->tasks().size(), 1u);
        EXPECT_EQ(agent->tasks()[0].maxTurns, c.turns);
        EXPECT_EQ(agent->tasks()[0].timeout, c.timeout);
    }
}

TEST_F(JobExecutorTest, TheAgentGetsWorktreeRolePromptAndSteps) {
    std::atomic<int> steps{0};
    auto agent = std::make_shared<RecordingAgent>([](const AgentTask& task, std::stop_token) {
        // Sends a step from inside the agent, to show that the task's callback leads to the one
        // passed to runWithSteps.
        task.onStep(JobStep{JobStepKind::reading, std::nullopt});
        AgentOutcome outcome;
        outcome.status = AgentOutcome::Status::succeeded;
        return outcome;
    });
    executor(agent).runWithSteps(job(), [&](const JobStep&) { ++steps; }, {});
    // Copies the task out of the temporary vector; a reference would dangle after this line.
    auto task = agent->tasks().at(0);
    EXPECT_EQ(task.cwd, workRoot() / "job-42");
    EXPECT_EQ(task.role.prompt, "You are the developer.");
    EXPECT_EQ(task.prompt, buildRunPrompt(job(), "tessaront/job-42"));
    // The job has no connectors, so there is no guard whose address could be handed on.
    EXPECT_FALSE(task.guardEndpoint);
    EXPECT_EQ(steps.load(), 1);
}

TEST_F(JobExecutorTest, AnAgentThatCannotStart) {
    // The return type must be written out: the body only throws, so the lambda would otherwise
    // return void and not fit RecordingAgent::Body.
    auto agent = std::make_shared<RecordingAgent>([](const AgentTask&, std::stop_token) -> AgentOutcome {
        throw AgentError("Could not create a temporary folder in /nowhere: No such file or directory.");
    });
    JSON body = executor(agent).run(job(), {});
    EXPECT_EQ(body.member("status"), JSON("failed"));
    // The executor catches the error and puts the agent's display name in front of its text. An
    // executor value without such a name, like "other" below, is used as it stands.
    EXPECT_EQ(body.member("summary"),
              JSON("Claude Code (claude) could not start: Could not create a temporary folder in /nowhere: No such file or directory."));
    // The worktree was already made when the agent threw, so the executor must still take its
    // branch away.
    EXPECT_TRUE(branches().empty());

    auto refused = std::make_shared<RecordingAgent>([](const AgentTask&, std::stop_token) -> AgentOutcome {
        throw ProcessError::couldNotStart("Permission denied");
    });
    EXPECT_EQ(executor(refused, "other").run(job("", "developer", "other"), {}).member("summary"),
              JSON("other could not start: Permission denied"));
}

TEST_F(JobExecutorTest, AFinishThatFailsStillGivesAFailedResult) {
    // The agent takes the worktree away under the runner's feet.
    auto agent = std::make_shared<RecordingAgent>([](const AgentTask& task, std::stop_token) {
        // With the folder gone, the clean-up after the run has nothing to work on and fails,
        // although the agent itself reports success.
        std::filesystem::remove_all(task.cwd);
        AgentOutcome outcome;
        outcome.status = AgentOutcome::Status::succeeded;
        outcome.summary = "Done.";
        return outcome;
    });
    JSON body = executor(agent).run(job(), {});
    EXPECT_EQ(body.member("status"), JSON("failed"));
    std::string summary = *body.find("summary")->stringValue();
    // The agent's own summary stays in front and the failed clean-up follows. Only the beginning
    // is compared, so the cause after the colon may have any wording.
    EXPECT_TRUE(summary.starts_with("Done.\n\nThe worktree " + (workRoot() / "job-42").string() + " was not cleaned up: ")) << summary;
}

TEST_F(JobExecutorTest, GuardCases) {
    JobConnector tracker;
    tracker.id = "c1";
    tracker.name = "Tracker";
    // Two refusals, one held call and one connection that did not open. The same summary goes to
    // both rows that make a guard, but it shows up only in the result of the guard that runs.
    GuardProxy::Summary summary{
        2,
        {{tracker, "create_issue", JSON::object(), {CallDecision::Kind::escalate, ToolMode::needsApproval, "group", std::nullopt}}},
        {"Billing: no key"}};
    // An empty refusals value means that the keys guardRefusals and escalations must both be
    // absent. In the row where the guard does not start, stop() is still called once, yet its two
    // refusals, its held call and its Billing note are left out and the job counts as succeeded. A
    // missing factory and a missing opener give the same message, and in both cases no guard is
    // made.
    struct Case {
        const char* name;
        std::string extra;
        bool maker;
        bool opener;
        std::optional<std::string> startFailure;
        int made;
        int stops;
        bool endpoint;
        std::optional<int> refusals;
        std::string summary;
    } cases[] = {
        {"no connections: no guard", "", true, true, std::nullopt, 0, 0, false, std::nullopt, "Did the work."},
        {"empty connections: no guard", R"(,"connectors":[])", true, true, std::nullopt, 0, 0, false, std::nullopt, "Did the work."},
        {"connections but no guard in this runner", connectors, false, true, std::nullopt, 0, 0, false, std::nullopt,
         "Did the work.\n\nThe connections were not available: This runner cannot start the tool guard."},
        {"connections but no opener", connectors, true, false, std::nullopt, 0, 0, false, std::nullopt,
         "Did the work.\n\nThe connections were not available: This runner cannot start the tool guard."},
        {"a guard that does not start", connectors, true, true, std::string("The guard could not listen on 127.0.0.1."), 1, 1,
         false, std::nullopt, "Did the work.\n\nThe connections were not available: The guard could not listen on 127.0.0.1."},
        {"a guard that runs", connectors, true, true, std::nullopt, 1, 1, true, 2,
         "Did the work.\n\nA connection was not available: Billing: no key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the executor is made and fresh in each row, since the guards write to it
        // by reference and the counts start at zero.
        FakeGuard::Log log;
        auto agent = std::make_shared<RecordingAgent>();
        JSON body = executor(agent, "claude_code", c.maker ? fakeGuards(log, c.startFailure, summary) : GuardProxy::Maker{},
                             c.opener ? noOpener : std::nullopt)
                        .run(job(c.extra), {});
        EXPECT_EQ(log.made.load(), c.made);
        EXPECT_EQ(log.stops.load(), c.stops);
        auto endpoint = agent->tasks().at(0).guardEndpoint;
        EXPECT_EQ(endpoint.has_value(), c.endpoint);
        if (endpoint) {
            // The agent receives exactly what start() returned together with the guard's token.
            EXPECT_EQ(*endpoint, (GuardEndpoint{"http://127.0.0.1:45678/mcp", std::string(48, 'a')}));
        }
        EXPECT_EQ(body.member("guardRefusals"), c.refusals ? std::optional<JSON>(*c.refusals) : std::nullopt);
        EXPECT_EQ(body.member("summary"), JSON(c.summary));
        EXPECT_EQ(body.find("escalations") != nullptr, c.refusals.has_value());
        // The held call in the summary is what turns the status into "escalated"; refusals alone
        // do not, as the tests of the result show.
        EXPECT_EQ(body.member("status"), JSON(c.refusals ? "escalated" : "succeeded"));
    }
}

TEST_F(JobExecutorTest, TheGuardGetsTheJobsConnectionsAndApprovals) {
    FakeGuard::Log log;
    auto agent = std::make_shared<RecordingAgent>();
    executor(agent, "claude_code", fakeGuards(log), noOpener).run(job(connectors), {});
    EXPECT_EQ(log.connectorIds, std::vector<std::string>{"c1"});
    EXPECT_EQ(log.approvedCalls, 0u);

    // A second log, because the first already holds the connector id of the first run. The job id
    // is the same in both runs, so the second also relies on the first having removed its worktree
    // and branch.
    FakeGuard::Log approved;
    executor(agent, "claude_code", fakeGuards(approved), noOpener)
        .run(job(connectors + R"(,"approvedCalls":[{"connectorId":"c1","tool":"t","argumentsHash":"h"}])"), {});
    EXPECT_EQ(approved.approvedCalls, 1u);
}

}
}
