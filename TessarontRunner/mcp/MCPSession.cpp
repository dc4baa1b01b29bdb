// The MCP handshake, the paged tool listing, tool calls and the time limit that bounds them.
#include "TessarontRunner/mcp/MCPSession.h"

#include "foundation/ErrorText.h"
#include "TessarontRunner/mcp/MCPTransport.h"
#include "TessarontRunner/connectors/SchemaError.h"

#include <exception>

namespace tessaront {

namespace {

constexpr std::string_view notListedText = "The MCP server did not list its tools: ";

// The order is fixed by the protocol: the notification may follow only once the server has
// answered initialize. A failing request throws, so the notification is then not sent.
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
    connection.notify("notifications/initialized", stop);
}

// Adds one page's tools to those of earlier pages. An entry without a string name is skipped,
// since a tool is called by its name. The other fields are optional, and a description or
// annotations of the wrong type are ignored without losing the tool.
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

}

MCPSession openMCPSession(const MCPTools::Target& target, std::chrono::milliseconds timeout, std::stop_token stop)
{
    // A command that cannot start fails here as it is; the time limit covers only the handshake.
    std::shared_ptr<MCPConnection> connection = openMCPTransport(target, timeout);
    try {
        runWithMCPTimeout(timeout, stop, [&](std::stop_token inner) { mcpInitialize(*connection, inner); });
    } catch (const std::exception& failure) {
        // The session is not handed out on this path, so nobody else could close the transport. A
        // stop during the handshake ends here too and becomes a SchemaError.
        connection->close();
        throw SchemaError(std::string(notListedText) + shortErrorText(failure));
    }
    return MCPSession{connection, timeout};
}

std::vector<ToolDescriptor> MCPSession::listTools(std::stop_token stop) const
{
    try {
        return withMCPTimeout(timeout, stop, [&](std::stop_token inner) {
            std::vector<ToolDescriptor> tools;
            JSON params = JSON::object();
            // sent counts the request about to be made. With a limit of 20, the 20th answer ends
            // the loop even if it names another cursor, and the tools gathered so far are returned
            // rather than a failure.
            for (int sent = 1;; ++sent) {
                JSON result = connection->request("tools/list", params, inner);
                appendTools(result, tools);
                const JSON* cursor = result.find("nextCursor");
                if (!cursor || !cursor->stringValue() || sent >= MCPTools::maxListRequests)
                    return tools;
                params = JSON::object({{"cursor", *cursor->stringValue()}});
            }
        });
    } catch (const SchemaError&) {
        // Passed on as it is, so the introductory text is not put in front of a message that is
        // already complete.
        throw;
    } catch (const std::exception& failure) {
        throw SchemaError(std::string(notListedText) + shortErrorText(failure));
    }
}

JSON MCPSession::callTool(const std::string& name, const JSON& arguments, std::stop_token stop) const
{
    JSON result = withMCPTimeout(callLimit, stop, [&](std::stop_token inner) {
        return connection->request("tools/call", JSON::object({{"name", name}, {"arguments", arguments}}), inner);
    });
    // Only the members named below are copied; whatever else the server put into its result does
    // not reach the caller. Missing content becomes an empty array, while content that is not an
    // array becomes a default JSON value, so the two cases stay distinguishable.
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
    // Set only for a boolean true: false, a missing member and a value of another type all leave
    // isError out.
    if (const JSON* isError = result.find("isError"); isError && isError->boolValue() && *isError->boolValue())
        reduced.set("isError", true);
    return reduced;
}

std::vector<ToolDescriptor> listMCPServerTools(const MCPTools::Target& target, std::chrono::milliseconds timeout,
                                               std::stop_token stop)
{
    MCPSession session = openMCPSession(target, timeout, stop);
    // The session is used for this one listing, so the transport is closed on success and on
    // failure alike, and the failure then passes on unchanged.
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
