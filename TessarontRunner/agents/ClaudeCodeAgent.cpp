// The Claude Code agent: its configuration file, argument list, stream handling and outcome.
#include "TessarontRunner/agents/ClaudeCodeAgent.h"

#include "TessarontRunner/process/ProcessRunner.h"
#include "TessarontRunner/agents/ReportSchema.h"
#include "TessarontRunner/agents/Steps.h"
#include "foundation/text/TextUnits.h"
#include "contracts/Records.h"

#include <chrono>

namespace tessaront {

namespace {

// Bounds the tool's own text, standard error or result, inside a failure message. failed does not
// clip, so its callers do so first.
constexpr std::size_t quoteLimit = 2000;

std::string exitCodeText(const std::optional<std::int32_t>& exitCode) {
    return exitCode ? std::to_string(*exitCode) : "null";
}

std::string resultText(const JSON& event) {
    const JSON* result = event.find("result");
    return result && result->stringValue() ? *result->stringValue() : std::string();
}

// Trims the finished message because the quoted part at its end is often empty and would leave a
// trailing space.
AgentOutcome failed(std::string summary, std::optional<std::int32_t> exitCode) {
    AgentOutcome outcome;
    outcome.status = AgentOutcome::Status::failed;
    outcome.summary = TextUnits::trimmedOfBlanks(summary);
    outcome.exitCode = exitCode;
    return outcome;
}

}

// The token stands here in plain text. That is why the configuration goes into a private file and
// not onto the command line, which other users of the machine can usually read.
JSON claudeMCPConfig(const GuardEndpoint& guard) {
    return JSON::object({
        {"mcpServers", JSON::object({
            {"tessaront", JSON::object({
                {"type", "http"},
                {"url", guard.url},
                {"headers", JSON::object({{"Authorization", "Bearer " + guard.token}})},
            })},
        })},
    });
}

std::vector<std::string> claudeArguments(const AgentTask& task, const std::optional<std::filesystem::path>& mcpConfig) {
    std::vector<std::string> arguments{
        "-p",
        "--output-format", "stream-json",
        "--verbose",
        "--max-turns", std::to_string(task.maxTurns),
        "--permission-mode", "bypassPermissions",
        "--permission-prompts", "none",
        "--strict-mcp-config",
    };
    // Without a guard no configuration is named, but the strict flag above is passed all the same.
    if (mcpConfig) {
        arguments.push_back("--mcp-config");
        arguments.push_back(mcpConfig->string());
    }
    if (task.role.tools == Role::Tools::readOnly) {
        // A read-only role gets no tool that edits files.
        arguments.push_back("--disallowedTools");
        // The tool names stay one comma-separated argument.
        arguments.push_back(std::string(claudeEditingTools));
    }
    arguments.push_back("--no-session-persistence");
    arguments.push_back("--json-schema");
    arguments.push_back(std::string(ReportSchema::text));
    arguments.push_back("--append-system-prompt");
    arguments.push_back(task.role.prompt);
    return arguments;
}

// Called for each output line while the tool runs. A line that is not JSON is skipped and does not
// end the run; a later "result" event replaces an earlier one.
void claudeStreamLine(std::string_view line, StreamState& state, const StepHandler& onStep) {
    auto event = parseJSON(line);
    if (!event)
        return;
    if (const JSON* type = event->find("type"); type && type->stringValue() && *type->stringValue() == "result")
        state.store("result", *event);
    if (onStep && event->objectValue()) {
        if (auto step = Steps::claudeStep(*event))
            onStep(*step);
    }
}

// The order of the tests matters. An aborted run may already have sent a result, so the abort is
// looked at first; a missing result comes next, because everything below reads the event.
AgentOutcome finishClaudeCode(const ProcessResult& process, const std::optional<JSON>& resultEvent,
                              const AgentTask& task, const std::stop_token& stop) {
    if (process.aborted)
        return stoppedOutcome(stop);
    if (!resultEvent) {
        return failed("Claude Code exited with " + exitCodeText(process.exitCode) + " without a result. " +
                          clipText(process.stderrText, quoteLimit),
                      process.exitCode);
    }
    const JSON& event = *resultEvent;
    const JSON* subtypeValue = event.find("subtype");
    std::optional<std::string> subtype;
    if (subtypeValue && subtypeValue->stringValue())
        subtype = *subtypeValue->stringValue();
    const JSON* isError = event.find("is_error");
    bool reportsError = isError && isError->boolValue() && *isError->boolValue();

    // The error flag, the subtype and the exit code must all agree: a "success" event with exit
    // code 1 is a failure. A tool ended by a signal has no exit code, which does not equal 0
    // either.
    if (!reportsError && subtype == "success" && process.exitCode == 0) {
        // A structured report with a string summary is preferred. When there is none the run still
        // succeeds, with the plain result text as its summary and no report, escalations or
        // replies.
        if (auto outcome = readReport(event.member("structured_output"), process.exitCode))
            return *outcome;
        AgentOutcome outcome;
        outcome.status = AgentOutcome::Status::succeeded;
        outcome.summary = clipText(resultText(event), summaryLimit);
        outcome.exitCode = process.exitCode;
        return outcome;
    }
    // The count comes from the event when it is a number, else from the task: with maxTurns 40 and
    // no "num_turns" the message begins "Stopped after 40 turns."
    if (subtype == "error_max_turns") {
        const JSON* turns = event.find("num_turns");
        std::string count = turns && turns->numberValue() ? jsonNumberText(*turns->numberValue()) : std::to_string(task.maxTurns);
        return failed("Stopped after " + count + " turns." + " " + clipText(resultText(event), quoteLimit), process.exitCode);
    }
    return failed("Claude Code failed (" + subtype.value_or("error") + ")." + " " + clipText(resultText(event), quoteLimit),
                  process.exitCode);
}

AgentOutcome ClaudeCodeAgent::run(const AgentTask& task, std::stop_token stop) {
    // Declared at function level and not inside the if, because the tool opens mcp.json by its
    // path and the folder must still exist while it runs.
    std::optional<RunFolder> folder;
    std::optional<std::filesystem::path> mcpConfig;
    if (task.guardEndpoint) {
        folder.emplace("tessaront-mcp-");
        mcpConfig = folder->writeFile("mcp.json", encodeJSON(claudeMCPConfig(*task.guardEndpoint)));
    }
    auto arguments = claudeArguments(task, mcpConfig);
    // Runs before the process starts, so an oversized role prompt gives an AgentError and no
    // half-made run.
    checkArgumentLengths(arguments, task.role.prompt);

    StreamState state;
    ProcessRequest request;
    request.executable = m_command;
    request.arguments = std::move(arguments);
    request.directory = task.cwd;
    // The task prompt travels on standard input, so the length limit of an argument does not apply
    // to it.
    request.input = task.prompt;
    request.timeLimit = std::chrono::duration_cast<std::chrono::milliseconds>(task.timeout);
    // The handler refers to the local state and to the caller's task, so it must not be used after
    // this function returns.
    request.onLine = [&state, &task](std::string_view line) { claudeStreamLine(line, state, task.onStep); };
    // The folder (and the token in it) goes when this function ends, on every path.
    ProcessResult result = runProcess(request, stop);
    // The result is read after the process has ended, when the last event has replaced the earlier
    // ones. It is none if no "result" event came.
    return finishClaudeCode(result, state.value("result"), task, stop);
}

}
