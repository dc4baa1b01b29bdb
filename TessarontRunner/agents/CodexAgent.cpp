// The Codex agent: its schema file, configuration override, argument list, stream handling and
// outcome.
#include "TessarontRunner/agents/CodexAgent.h"

#include "foundation/system/Environment.h"
#include "TessarontRunner/process/ProcessRunner.h"
#include "TessarontRunner/agents/ReportSchema.h"
#include "TessarontRunner/agents/Steps.h"
#include "foundation/text/TextUnits.h"
#include "contracts/Records.h"

#include <chrono>

namespace tessaront {

namespace {

constexpr std::size_t quoteLimit = 2000;

// Accepts null so that lookups can be chained: an event without "item" simply gives null for the
// item's type and text. The returned pointer points into the given value and lives no longer than
// it.
const std::string* stringMember(const JSON* value, std::string_view key) {
    if (!value)
        return nullptr;
    const JSON* found = value->find(key);
    return found ? found->stringValue() : nullptr;
}

}

// Builds one configuration value in a single string. writeJSON adds the quotes and escapes, so a
// quote character in the url cannot end the value early. The override carries the name of the
// environment variable, not the token, which keeps the token off the command line.
std::string codexMCPOverride(const std::optional<GuardEndpoint>& guard) {
    if (!guard)
        return "mcp_servers={}";
    std::string out = "mcp_servers={tessaront={url=";
    writeJSON(JSON(guard->url), out);
    out += ",bearer_token_env_var=";
    writeJSON(JSON(std::string(guardTokenVariable)), out);
    out += ",default_tools_approval_mode=\"approve\",required=true}}";
    return out;
}

// The final "-" makes the tool read its prompt from standard input, where run puts codexInput; the
// two have to stay together. Full access is given for Tools::write alone, so a role with another
// setting falls to the read-only sandbox.
std::vector<std::string> codexArguments(const AgentTask& task, const std::filesystem::path& schemaPath) {
    return {
        "exec",
        "--json",
        "--ephemeral",
        "-c", codexMCPOverride(task.guardEndpoint),
        // A read-only role's commands run in the tool's read-only sandbox.
        "--sandbox", task.role.tools == Role::Tools::write ? "danger-full-access" : "read-only",
        "--output-schema", schemaPath.string(),
        "-",
    };
}

// The role's instructions have no argument of their own here, so they go ahead of the task, set
// off by a rule. This is also why run calls checkArgumentLengths without a role prompt.
std::string codexInput(const AgentTask& task) { return task.role.prompt + "\n\n---\n\n" + task.prompt; }

void codexStreamLine(std::string_view line, StreamState& state, const StepHandler& onStep) {
    auto event = parseJSON(line);
    if (!event)
        return;
    const std::string* type = stringMember(&*event, "type");
    const JSON* item = event->find("item");
    const std::string* itemType = stringMember(item, "type");
    const std::string* itemText = stringMember(item, "text");
    // Each completed agent message replaces the one before, so the last one remains, and
    // finishCodex looks for the report in it.
    if (type && *type == "item.completed" && itemType && *itemType == "agent_message" && itemText) {
        state.store("message", *itemText);
    } else if (type && (*type == "turn.failed" || *type == "error")) {
        // The reason is looked for in the nested error object, then on the event itself, and last
        // the event type stands in. A bare "turn.failed" event is thus stored as "turn.failed",
        // and finishCodex has some text to show.
        const std::string* reason = stringMember(event->find("error"), "message");
        if (!reason)
            reason = stringMember(&*event, "message");
        state.store("failure", reason ? *reason : *type);
    }
    if (onStep && event->objectValue()) {
        if (auto step = Steps::codexStep(*event))
            onStep(*step);
    }
}

// A stored failure outranks the exit code, so a run that reported one fails even when the tool
// exits with 0. Only with no failure text does the exit code decide.
AgentOutcome finishCodex(const ProcessResult& process, const std::optional<JSON>& message,
                         const std::optional<JSON>& failure, const std::stop_token& stop) {
    if (process.aborted)
        return stoppedOutcome(stop);
    std::string reason;
    if (failure && failure->stringValue()) {
        reason = *failure->stringValue();
    } else if (process.exitCode == 0) {
        const std::string* text = message ? message->stringValue() : nullptr;
        // The report arrives as JSON text inside the message and so needs a parse of its own. Text
        // that is no report becomes the summary as it is, clipped; with no message the summary is
        // empty.
        std::optional<JSON> report = text ? parseJSON(*text) : std::nullopt;
        if (auto outcome = readReport(report, process.exitCode))
            return *outcome;
        AgentOutcome outcome;
        outcome.status = AgentOutcome::Status::succeeded;
        outcome.summary = clipText(text ? *text : std::string(), summaryLimit);
        outcome.exitCode = process.exitCode;
        return outcome;
    } else {
        // Exit code 2 with "bad flag" on standard error gives "Codex failed: exit 2. bad flag".
        reason = "exit " + (process.exitCode ? std::to_string(*process.exitCode) : std::string("null")) + ". " +
                 clipText(process.stderrText, quoteLimit);
    }
    AgentOutcome outcome;
    outcome.status = AgentOutcome::Status::failed;
    outcome.summary = TextUnits::trimmedOfBlanks("Codex failed: " + reason);
    outcome.exitCode = process.exitCode;
    return outcome;
}

AgentOutcome CodexAgent::run(const AgentTask& task, std::stop_token stop) {
    // Made for each run, guard or not, since the schema is passed as a file. It must outlive
    // runProcess because the tool opens the file by its path.
    RunFolder folder("tessaront-schema-");
    auto schemaPath = folder.writeFile("report.json", ReportSchema::text);
    auto arguments = codexArguments(task, schemaPath);
    checkArgumentLengths(arguments);

    // The token reaches the tool only through its environment, and only when there is a guard;
    // a value inherited from elsewhere is never passed on.
    Environment environment = processEnvironment();
    environment.erase(std::string(guardTokenVariable));
    if (task.guardEndpoint)
        environment[std::string(guardTokenVariable)] = task.guardEndpoint->token;

    StreamState state;
    ProcessRequest request;
    request.executable = m_command;
    request.arguments = std::move(arguments);
    request.directory = task.cwd;
    request.input = codexInput(task);
    request.timeLimit = std::chrono::duration_cast<std::chrono::milliseconds>(task.timeout);
    request.environment = std::move(environment);
    // Lines are handled on the reader thread while this thread waits in runProcess; state is the
    // locked meeting point of the two.
    request.onLine = [&state, &task](std::string_view line) { codexStreamLine(line, state, task.onStep); };
    ProcessResult result = runProcess(request, stop);
    // Both values may be none: a run can end without a message, without a failure, or without
    // either.
    return finishCodex(result, state.value("message"), state.value("failure"), stop);
}

}
