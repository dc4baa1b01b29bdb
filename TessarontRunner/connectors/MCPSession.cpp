// The MCP handshake, the paged tool listing, tool calls and the time limit that bounds them.
#include "TessarontRunner/connectors/MCPSession.h"

#include "TessarontRunner/connectors/ErrorText.h"
#include "TessarontRunner/connectors/HTTPConnection.h"
#include "TessarontRunner/connectors/SchemaError.h"
#include "TessarontRunner/connectors/StdioConnection.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace tessaront {

namespace {

// Opens a session with an MCP server over HTTP or a started command, then lists its tools or calls
// one. A session is handed out only after the handshake has succeeded, so listing and calling need
// not check for it. Each exchange runs under a time limit that works by requesting a stop, so it
// relies on the connection heeding its token. Handshake and listing failures come out as
// SchemaError with a shared prefix, while those of a tool call pass through unchanged.
constexpr std::string_view notListedText = "The MCP server did not list its tools: ";

void mcpInitialize(MCPConnection& connection, std::stop_token stop)
{
    JSON params = JSON::object({
        {"protocolVersion", std::string(MCPTools::protocolVersion)},
        {"capabilities", JSON::object()},
        {"clientInfo", JSON::object({{"name", std::string(MCPTools::clientName)},
                                     {"version", std::string(MCPTools::clientVersion)}})},
    });
    // Whatever version and capabilities the server answers with are accepted.
    connection.request("initialize", params, stop);
    // Sent only after the initialize request has returned, as the protocol demands; if that
    // request throws, this is never sent.
    connection.notify("notifications/initialized", stop);
}

// Appends to what earlier pages gave, so one list is filled across calls. A result without a tools
// array adds nothing, and an entry without a string name is passed over instead of failing the
// page.
void appendTools(const JSON& result, std::vector<ToolDescriptor>& tools)
{
    const JSON* list = result.find("tools");
    if (!list || !list->arrayValue())
        return;
    for (const JSON& entry : *list->arrayValue()) {
        const JSON* name = entry.find("name");
        if (!name || !name->stringValue())
            continue;
        ToolDescriptor tool;
        tool.name = *name->stringValue();
        if (const JSON* description = entry.find("description");
            description && description->stringValue() && !description->stringValue()->empty())
            tool.description = *description->stringValue();
        if (const JSON* schema = entry.find("inputSchema"))
            tool.inputSchema = *schema;
        if (const JSON* annotations = entry.find("annotations"); annotations && annotations->objectValue())
            tool.annotations = *annotations;
        tools.push_back(std::move(tool));
    }
}

std::shared_ptr<MCPConnection> startConnection(const MCPTools::Target& target, std::chrono::milliseconds timeout)
{
    if (const auto* http = std::get_if<MCPTools::HTTPTarget>(&target))
        return std::make_shared<HTTPConnection>(http->url, http->headers, timeout);
    const auto& command = std::get<MCPTools::CommandTarget>(target);
    return startStdioServer(command.program, command.arguments, command.env);
}

}

// Gives nullopt for a message that does not answer request id, which tells it apart from a
// matching answer without a result: that one counts as an empty object.
std::optional<JSON> mcpResult(const JSON& message, std::int64_t id)
{
    const auto* object = message.objectValue();
    if (!object || object->empty())
        return std::nullopt;
    const JSON* messageId = message.find("id");
    // Ids are compared as numbers: for id 7, a message carrying 7 matches, while one carrying the
    // string "7" does not.
    if (!messageId || !messageId->numberValue() || *messageId->numberValue() != static_cast<double>(id))
        return std::nullopt;
    if (const JSON* error = message.find("error")) {
        // Only the numeric code goes into the text; the server's own error message is left out.
        std::string text = "MCP error ";
        if (const JSON* code = error->find("code"); code && code->numberValue())
            text += jsonNumberText(*code->numberValue());
        throw MCPFailure(text);
    }
    if (const JSON* result = message.find("result"))
        return *result;
    return JSON::object();
}

// Runs operation on the calling thread while a second thread watches the clock. Running out of
// time only requests a stop, so this returns no sooner than operation does.
void runWithMCPTimeout(std::chrono::milliseconds limit, std::stop_token stop,
                       const std::function<void(std::stop_token)>& operation)
{
    std::stop_source inner;
    // If the caller's stop was requested earlier, the callback runs at once and operation starts
    // with a stopped token.
    std::stop_callback forward(stop, [&] { inner.request_stop(); });
    std::mutex mutex;
    std::condition_variable_any changed;
    bool finished = false;
    bool timedOut = false;
    auto deadline = std::chrono::steady_clock::now() + limit;

    std::jthread timer([&](std::stop_token timerStop) {
        std::unique_lock lock(mutex);
        if (changed.wait_until(lock, timerStop, deadline, [&] { return finished; }) || timerStop.stop_requested())
            return;
        timedOut = true;
        // request_stop runs the registered callbacks on this thread. Were the lock still held, a
        // slow callback would keep the operation's thread waiting to set finished.
        lock.unlock();
        inner.request_stop();
    });

    std::exception_ptr failure;
    try {
        operation(inner.get_token());
    } catch (...) {
        // Kept until the timer has been joined, because only then is it settled whether time ran
        // out.
        failure = std::current_exception();
    }
    {
        std::lock_guard lock(mutex);
        finished = true;
    }
    changed.notify_all();
    timer.join();

    // Tested before failure, since an operation stopped by the timer may throw an error of its own
    // that would hide the cause. After the join, timedOut can be read without the lock.
    if (timedOut)
        throw MCPFailure(std::string(MCPTools::timedOutText));
    if (failure)
        std::rethrow_exception(failure);
}

MCPSession openMCPSession(const MCPTools::Target& target, std::chrono::milliseconds timeout, std::stop_token stop)
{
    // A command that cannot start fails here as it is; the time limit covers only the handshake.
    std::shared_ptr<MCPConnection> connection = startConnection(target, timeout);
    try {
        runWithMCPTimeout(timeout, stop, [&](std::stop_token inner) { mcpInitialize(*connection, inner); });
    } catch (const std::exception& failure) {
        connection->close();
        throw SchemaError(std::string(notListedText) + shortErrorText(failure));
    }
    return MCPSession{connection, timeout};
}

std::vector<ToolDescriptor> MCPSession::listTools(std::stop_token stop) const
{
    try {
        // One limit spans all the pages together, not each request.
        return withMCPTimeout(timeout, stop, [&](std::stop_token inner) {
            std::vector<ToolDescriptor> tools;
            JSON params = JSON::object();
            for (int sent = 1;; ++sent) {
                JSON result = connection->request("tools/list", params, inner);
                appendTools(result, tools);
                const JSON* cursor = result.find("nextCursor");
                // Reaching the request cap is no error: with a cap of 3 and a server that always
                // sends a cursor, three pages are read and their tools returned.
                if (!cursor || !cursor->stringValue() || sent >= MCPTools::maxListRequests)
                    return tools;
                params = JSON::object({{"cursor", *cursor->stringValue()}});
            }
        });
    } catch (const SchemaError&) {
        // Passed on as it is, so the prefix is not added to it below.
        throw;
    } catch (const std::exception& failure) {
        throw SchemaError(std::string(notListedText) + shortErrorText(failure));
    }
}

JSON MCPSession::callTool(const std::string& name, const JSON& arguments, std::stop_token stop) const
{
    // Tool calls are bounded by callLimit, not by the timeout the session was opened with.
    JSON result = withMCPTimeout(callLimit, stop, [&](std::stop_token inner) {
        return connection->request("tools/call", JSON::object({{"name", name}, {"arguments", arguments}}), inner);
    });
    JSON reduced = JSON::object();
    const JSON* content = result.find("content");
    if (!content)
        reduced.set("content", JSON::array());
    else if (content->arrayValue())
        reduced.set("content", *content);
    else
        reduced.set("content", JSON());
    if (const JSON* structured = result.find("structuredContent"))
        reduced.set("structuredContent", *structured);
    // Set only when true, so a missing isError and a false one look the same to the caller.
    if (const JSON* isError = result.find("isError"); isError && isError->boolValue() && *isError->boolValue())
        reduced.set("isError", true);
    return reduced;
}

std::vector<ToolDescriptor> listMCPServerTools(const MCPTools::Target& target, std::chrono::milliseconds timeout,
                                               std::stop_token stop)
{
    MCPSession session = openMCPSession(target, timeout, stop);
    try {
        auto tools = session.listTools(stop);
        session.connection->close();
        return tools;
    } catch (...) {
        session.connection->close();
        throw;
    }
}

}
