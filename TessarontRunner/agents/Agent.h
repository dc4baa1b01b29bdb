// Agent: one command-line coding tool run for one job, with the task it gets, the outcome it
// gives and the small helpers both tools share (text clipping, report reading, stream state).
#pragma once

#include "foundation/json/JSON.h"
#include "TessarontRunner/agents/Role.h"
#include "foundation/Error.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace tessaront {

struct JobStep;

// Receives each progress step of a run; called on a pipe reader thread, once per step, in order.
using StepHandler = std::function<void(const JobStep&)>;

// Where the tool reaches the job's tool guard.
struct GuardEndpoint {
    // "http://127.0.0.1:<port>/mcp"
    std::string url;
    // The per-job bearer token.
    std::string token;

    friend bool operator==(const GuardEndpoint&, const GuardEndpoint&) = default;
};

// One run to execute.
struct AgentTask {
    // The worktree the tool runs in.
    std::filesystem::path cwd;
    Role role;
    // The task prompt of this run.
    std::string prompt;
    // The turn limit (only Claude Code takes one).
    std::int64_t maxTurns = 40;
    // The time limit of the tool's process.
    std::chrono::seconds timeout = std::chrono::minutes(30);
    // None when the job has no guard.
    std::optional<GuardEndpoint> guardEndpoint;
    // Empty: no progress reporting.
    StepHandler onStep;
};

// What one run produced.
struct AgentOutcome {
    enum class Status { succeeded, failed };

    Status status = Status::failed;
    // The run's summary.
    std::string summary;
    // The report's escalation drafts and replies, not yet checked.
    std::vector<JSON> escalations;
    std::vector<JSON> replies;
    // The whole structured report, when the tool gave one.
    std::optional<JSON> report;
    // None when a signal ended the tool or the runner stopped it.
    std::optional<std::int32_t> exitCode;

    friend bool operator==(const AgentOutcome&, const AgentOutcome&) = default;
};

// "succeeded" or "failed".
std::string_view statusText(AgentOutcome::Status status);

// A failure of an agent before its tool could start: its temporary files, or a command line
// the system would refuse. The message says what went wrong, for the user.
class AgentError : public Error {
public:
    using Error::Error;
    std::string_view typeName() const noexcept override { return "AgentError"; }
};

// One command-line coding tool.
class Agent {
public:
    virtual ~Agent() = default;
    // Runs the tool to its end. A stop of the token stops the tool's process; the run then
    // still returns its outcome. Throws ProcessError when the tool cannot be found or started,
    // AgentError when its temporary files cannot be made or its command line is too long.
    virtual AgentOutcome run(const AgentTask& task, std::stop_token stop) = 0;
};

// The values a run's stream handler keeps (the last result, message or failure), shared between
// the pipe reader thread and the waiting run. The lock is held for one read or write only.
class StreamState {
public:
    // Stores value under key, replacing an earlier one.
    void store(const std::string& key, JSON value);
    // The value stored under key, or none.
    std::optional<JSON> value(std::string_view key) const;

private:
    mutable std::mutex m_mutex;
    JSON::Object m_values;
};

// The value stored under key, or none.
std::optional<JSON> streamValue(const StreamState& state, std::string_view key);

// The most UTF-16 code units of an outcome's summary, whichever way the agent gave it.
inline constexpr std::size_t summaryLimit = 4000;

// text trimmed of white space and newlines; when still longer than limit UTF-16 code units,
// "…" and its last limit units (the end of a tool's output matters most).
std::string clipText(std::string_view text, std::size_t limit);

// The outcome of a structured report: an object with a string "summary" succeeds, with its
// "escalations" and "replies" arrays (unchecked) and the given exit code; anything else is none.
std::optional<AgentOutcome> readReport(const std::optional<JSON>& report, std::optional<std::int32_t> exitCode);

// The most bytes one command-line argument may hold on Linux (MAX_ARG_STRLEN, less the final
// NUL); the system refuses to start a program with a longer one.
inline constexpr std::size_t longestArgumentBytes = 131071;

// Throws AgentError naming what of the command line is too long, before the system refuses it
// with a less helpful message. rolePrompt is the argument that carries the role's instructions.
void checkArgumentLengths(const std::vector<std::string>& arguments, std::string_view rolePrompt = {});

// A private temporary folder of one run: made with mode 0700 under $TMPDIR (or /tmp; made with
// its missing parents, 0700, when it does not exist), removed with everything in it when the
// object dies, on every path out of the run.
class RunFolder {
public:
    // Makes "<prefix>" followed by six random characters; throws AgentError on failure.
    explicit RunFolder(std::string_view prefix);
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    // Creates the new file name in the folder with mode 0600 (never opening one that exists)
    // and writes bytes into it; returns its path. Throws AgentError on failure.
    std::filesystem::path writeFile(std::string_view name, std::string_view bytes) const;

private:
    std::filesystem::path m_path;
};

// The summaries of a run the runner stopped.
inline constexpr std::string_view stoppedClosedSummary = "Stopped: Tessaront was closed.";
inline constexpr std::string_view stoppedTooLongSummary = "Stopped: the run took too long.";

// The outcome of a run the runner stopped: cancelled when the token was stopped, else the time
// limit passed.
AgentOutcome stoppedOutcome(const std::stop_token& stop);

}
