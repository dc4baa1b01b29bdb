// ClaudeCodeAgent: runs the Claude Code command-line tool for one job and reads its outcome from
// the tool's JSON event stream.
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

// The agent over the "claude" tool: the task prompt on standard input, the role's prompt and the
// report schema on the command line, the guard (when the job has one) in a private MCP
// configuration file.
class ClaudeCodeAgent final : public Agent {
public:
    // command: the executable, a bare name looked up on PATH or a path.
    explicit ClaudeCodeAgent(std::string command = "claude") : m_command(std::move(command)) {}

    AgentOutcome run(const AgentTask& task, std::stop_token stop) override;

    const std::string& command() const { return m_command; }

private:
    std::string m_command;
};

// The tool's MCP configuration naming only the guard.
JSON claudeMCPConfig(const GuardEndpoint& guard);

// The tool's file-editing tools, denied to a read-only role ("--disallowedTools").
inline constexpr std::string_view claudeEditingTools = "Edit,Write,MultiEdit,NotebookEdit";

// The argument list of a run; mcpConfig is the path of the configuration file when there is a
// guard. A read-only role gets the editing tools disallowed.
std::vector<std::string> claudeArguments(const AgentTask& task, const std::optional<std::filesystem::path>& mcpConfig);

// Handles one line of the tool's standard output: keeps the last "result" event and reports the
// line's progress step.
void claudeStreamLine(std::string_view line, StreamState& state, const StepHandler& onStep);

// The outcome of a finished run from its process result and its last "result" event.
AgentOutcome finishClaudeCode(const ProcessResult& process, const std::optional<JSON>& resultEvent,
                              const AgentTask& task, const std::stop_token& stop);

}
