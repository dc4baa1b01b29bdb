// CodexAgent: runs the Codex command-line tool for one job and reads its outcome from the
// tool's JSONL event stream.
#pragma once

#include "TessarontRunner/agents/Agent.h"

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace tessaront {

struct ProcessResult;

// The environment variable that hands the guard's bearer token to the tool.
inline constexpr std::string_view guardTokenVariable = "TESSARONT_GUARD_TOKEN";

// The agent over the "codex" tool: role and task prompt together on standard input, the report
// schema in a file, the guard through a configuration override with the token in the
// environment.
class CodexAgent final : public Agent {
public:
    // command: the executable, a bare name looked up on PATH or a path.
    explicit CodexAgent(std::string command = "codex") : m_command(std::move(command)) {}

    AgentOutcome run(const AgentTask& task, std::stop_token stop) override;

    const std::string& command() const { return m_command; }

private:
    std::string m_command;
};

// The "-c" override that names the guard as the tool's only MCP server, or none at all.
std::string codexMCPOverride(const std::optional<GuardEndpoint>& guard);

// The argument list of a run; schemaPath is the path of "report.json". A read-only role runs in
// the tool's read-only sandbox, a writing role with full access.
std::vector<std::string> codexArguments(const AgentTask& task, const std::filesystem::path& schemaPath);

// The tool's standard input: the role's prompt, a separator and the task prompt.
std::string codexInput(const AgentTask& task);

// Handles one line of the tool's standard output: keeps the last agent message and the last
// failure and reports the line's progress step.
void codexStreamLine(std::string_view line, StreamState& state, const StepHandler& onStep);

// The outcome of a finished run from its process result and the kept message and failure.
AgentOutcome finishCodex(const ProcessResult& process, const std::optional<JSON>& message,
                         const std::optional<JSON>& failure, const std::stop_token& stop);

}
