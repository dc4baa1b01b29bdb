// JobResult: the body a finished job posts as its result, built from the agent's outcome, the
// guard's summary and the worktree's outcome, with every draft of the agent's report checked.
#pragma once

#include "TessarontRunner/guard/GuardProxy.h"
#include "TessarontRunner/agents/Agent.h"
#include "foundation/json/JSON.h"
#include "TessarontRunner/jobs/Worktrees.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaront {

struct Job;

// The most escalations one result carries, held calls included.
inline constexpr std::size_t maxEscalations = 5;

// What a job that ran its agent hands to the result.
struct JobRunParts {
    AgentOutcome outcome;
    // The stopped guard's summary; none when no guard ran.
    std::optional<GuardProxy::Summary> guard;
    // Why the job's connections could not be reached at all (the guard did not start).
    std::optional<std::string> guardFailure;
    Worktree worktree;
    // What finishing the worktree did; none when finishing failed.
    std::optional<WorktreeOutcome> finished;
    // Why finishing the worktree failed; the result is then "failed".
    std::optional<std::string> finishFailure;
    // The "used" record of the job (buildUsed).
    std::optional<JSON> used;
    std::string startedAt;
    std::string finishedAt;
};

// The instructions and messages handed to the job, or none when it has no context.
std::optional<JSON> buildUsed(const Job& job);

// The checked replies to the job's messages; appends a note for each reply that is dropped
// because it names no message of the job.
std::vector<JSON> mergeReplies(const Job& job, const std::vector<JSON>& replies, std::vector<std::string>& notes);

// The checked hypotheses ("pm"), verdicts ("analyst") or audits ("auditor") of the report;
// verdicts and audits only about hypotheses the job carried.
JSON::Object roleOutputs(const Job& job, const std::optional<JSON>& report);

// The result of a job whose agent ran.
JSON assembleResult(const Job& job, const JobRunParts& parts);

// The result of a job that never reached its agent: status (the raw value of
// JobResultStatus::refused or failed), the two times, the summary and "used" when there is one.
JSON earlyResult(std::string_view status, std::string startedAt, std::string finishedAt, std::string summary,
                 const std::optional<JSON>& used);

}
