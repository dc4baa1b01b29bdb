// One job, step by step: role, agent, worktree, guard, prompt, run, guard summary, finish, result.
#include "TessarontRunner/jobs/JobExecutor.h"

#include "TessarontRunner/jobs/JobResult.h"
#include "TessarontRunner/process/ProcessRunner.h"
#include "TessarontRunner/agents/Role.h"
#include "TessarontRunner/jobs/RunPrompt.h"
#include "TessarontRunner/jobs/Worktrees.h"
#include "contracts/Records.h"
#include "foundation/ErrorText.h"
#include "foundation/time/ISO8601.h"

#include <algorithm>

namespace tessaront {

namespace {

// Carries a job through stages that fail in two ways. Until the worktree is made, a failure
// handled here returns at once through earlyResult, with nothing to undo. After that, findings
// gather in a JobRunParts, which assembleResult turns into the body, and the worktree is finished
// whether the agent's run returns or throws. The guard has to start before the agent's task is
// filled, since the task carries its endpoint, and it is stopped before the worktree is finished.
// Runs share only the constant setup and the objects it points to.
constexpr std::int64_t defaultTurns = 40;
constexpr std::int64_t defaultMinutes = 30;
constexpr std::int64_t mostTurns = 1000;
constexpr std::int64_t mostMinutes = 24 * 60;

// A failure in words for a result's summary; a program that did not start gets a sentence of
// its own, since its error holds only the program's name or the system's reason.
std::string describe(const std::exception& error) {
    // Tested by dynamic type, so a ProcessError that was caught as a plain std::exception, as
    // around the guard's start, still gets its own sentence.
    if (const auto* process = dynamic_cast<const ProcessError*>(&error)) {
        if (process->kind() == ProcessError::Kind::notFound)
            return "The program " + process->detail() + " is not installed on this computer or not on PATH.";
        return "A program could not start: " + process->detail() + ".";
    }
    return errorText(error);
}

AgentOutcome failedOutcome(std::string summary) {
    AgentOutcome outcome;
    outcome.status = AgentOutcome::Status::failed;
    outcome.summary = std::move(summary);
    return outcome;
}

// Empties the caller's pointer, so a second call does nothing and returns nullopt. Nullopt means
// there was no guard to stop; an empty Summary means there was one but its stop failed.
std::optional<GuardProxy::Summary> stopGuard(std::shared_ptr<GuardProxy>& guard) {
    if (!guard)
        return std::nullopt;
    std::optional<GuardProxy::Summary> summary;
    try {
        summary = guard->stop();
    } catch (const std::exception&) {
        // A guard that fails to stop has nothing to report; its connections are closed as it dies.
        summary = GuardProxy::Summary{};
    }
    guard.reset();
    return summary;
}

}

RunLimits runLimits(const Job& job) {
    // The default is filled in before the clamp: no timeout gives 30 minutes, 0 becomes 1 and 5000
    // becomes 1440.
    std::int64_t turns = std::clamp<std::int64_t>(job.maxTurns.value_or(defaultTurns), 1, mostTurns);
    std::int64_t minutes = std::clamp<std::int64_t>(job.timeoutMinutes.value_or(defaultMinutes), 1, mostMinutes);
    return {turns, std::chrono::minutes(minutes)};
}

std::string executorDisplayName(std::string_view executor) {
    if (executor == Executor::claudeCode.rawValue())
        return "Claude Code (claude)";
    if (executor == Executor::codex.rawValue())
        return "Codex (codex)";
    // Reached only for an executor that the setup has an agent for under another value; run
    // refuses one without an agent before it asks for a name.
    return std::string(executor);
}

JobExecutor::JobExecutor(Setup setup) : m_setup(std::move(setup)) {}

std::string JobExecutor::timestamp() const {
    // Read afresh on each call, so the start and finish times span the job. Calling an empty
    // std::function would throw, hence the test.
    return ISO8601::format(m_setup.now ? m_setup.now() : std::chrono::system_clock::now());
}

JSON JobExecutor::run(const Job& job, std::stop_token stop) { return runWithSteps(job, StepHandler{}, std::move(stop)); }

JSON JobExecutor::runWithSteps(const Job& job, const StepHandler& onStep, std::stop_token stop) {
    std::string startedAt = timestamp();
    // Built before the first step that can end the job, so that refused and failed results also
    // carry it.
    std::optional<JSON> used = buildUsed(job);

    std::optional<Role> role;
    try {
        role = loadRole(m_setup.rolesDir, job.role);
    } catch (const Role::ParseError& error) {
        return earlyResult(JobResultStatus::failed.rawValue(), startedAt, timestamp(),
                           "The role " + job.role + " could not be read: " + error.message(), used);
    } catch (const Role::ReadError& error) {
        return earlyResult(JobResultStatus::failed.rawValue(), startedAt, timestamp(),
                           "The role " + job.role + " could not be read: " + error.code().message() + " (" +
                               error.path().string() + ").",
                           used);
    }
    // A role that is absent is refused, while one that is there but cannot be read has failed
    // above.
    if (!role)
        return earlyResult(JobResultStatus::refused.rawValue(), startedAt, timestamp(),
                           "The role " + job.role + " is not in this runner's library.", used);

    auto agentEntry = m_setup.agents.find(job.executor.rawValue());
    // A null agent counts as unknown, which makes the dereference below valid. The constant setup
    // keeps the agent alive for the whole run.
    if (agentEntry == m_setup.agents.end() || !agentEntry->second)
        return earlyResult(JobResultStatus::refused.rawValue(), startedAt, timestamp(),
                           "The executor " + job.executor.rawValue() + " is unknown.", used);
    Agent& agent = *agentEntry->second;

    // Preparing is not cut short by a stop: a half-made worktree could not be finished.
    Worktree worktree;
    // Comes after the role and executor checks, so a job refused there leaves no worktree behind.
    // Only WorktreeError becomes a refusal; other exceptions go to the caller.
    try {
        worktree = Worktrees::prepare(job.repositoryPath, m_setup.workRoot, job.id);
    } catch (const WorktreeError& error) {
        return earlyResult(JobResultStatus::refused.rawValue(), startedAt, timestamp(), error.message(), used);
    }

    JobRunParts parts;
    parts.worktree = worktree;
    parts.used = used;
    parts.startedAt = startedAt;
    std::shared_ptr<GuardProxy> guard;
    try {
        std::optional<GuardEndpoint> endpoint;
        // A job without connectors, or with an empty list, runs with no endpoint and gets no note
        // about it.
        if (job.connectors && !job.connectors->empty()) {
            if (!m_setup.makeGuard || !m_setup.openUpstream) {
                parts.guardFailure = "This runner cannot start the tool guard.";
            } else {
                try {
                    guard = m_setup.makeGuard(*job.connectors, job.approvedCalls.value_or(std::vector<ApprovedToolCall>{}),
                                              m_setup.usage, *m_setup.openUpstream);
                    if (guard) {
                        // The endpoint is set only once start has returned; if it throws, the
                        // agent runs without one.
                        std::string url = guard->start();
                        endpoint = GuardEndpoint{std::move(url), guard->token()};
                    } else {
                        parts.guardFailure = "The tool guard could not be made.";
                    }
                } catch (const std::exception& error) {
                    // The job goes on without its connections; the result says why.
                    stopGuard(guard);
                    // The guard pointer is already empty here, so the stop after the run yields no
                    // summary and the result carries just this text.
                    parts.guardFailure = describe(error);
                }
            }
        }

        RunLimits limits = runLimits(job);
        AgentTask task;
        task.cwd = worktree.dir;
        task.role = *role;
        task.prompt = buildRunPrompt(job, worktree.branch);
        task.maxTurns = limits.maxTurns;
        task.timeout = limits.timeout;
        task.guardEndpoint = endpoint;
        task.onStep = onStep;

        std::string display = executorDisplayName(job.executor.rawValue());
        // A failing run becomes a failed outcome instead of leaving the function, so the
        // worktree's commits and leftovers are still reported. ProcessError is caught first so
        // that the message names the executor, not just the program.
        try {
            parts.outcome = agent.run(task, stop);
        } catch (const ProcessError& error) {
            parts.outcome = failedOutcome(error.kind() == ProcessError::Kind::notFound
                                              ? display + " is not installed on this computer or not on PATH."
                                              : display + " could not start: " + error.detail());
        } catch (const std::exception& error) {
            parts.outcome = failedOutcome(display + " could not start: " + describe(error));
        }
        parts.guard = stopGuard(guard);
    } catch (...) {
        // Reached by what the inner handlers let through, such as a prompt that could not be
        // built. If the guard was already stopped, this call does nothing.
        stopGuard(guard);
        try {
            Worktrees::finish(job.repositoryPath, worktree, std::stop_token{});
        } catch (const std::exception&) {
            // The first failure is the one the caller hears about.
        }
        throw;
    }

    // The finish runs with a token nobody stops, so a cancelled job still cleans up in full.
    try {
        parts.finished = Worktrees::finish(job.repositoryPath, worktree, std::stop_token{});
    } catch (const std::exception& error) {
        // Kept beside the agent's outcome rather than replacing it, though assembleResult then
        // marks the job failed.
        parts.finishFailure = describe(error);
    }
    // Taken after the finish, so the job's time includes the cleanup.
    parts.finishedAt = timestamp();
    return assembleResult(job, parts);
}

}
