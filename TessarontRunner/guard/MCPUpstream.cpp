// MCP sessions held open for the guard of one job, and the GraphQL stand-in.
#include "TessarontRunner/guard/MCPUpstream.h"

#include "TessarontRunner/connectors/SchemaError.h"
#include "TessarontRunner/mcp/StdioConnection.h"
#include "contracts/Records.h"

namespace tessaront::MCPUpstream {

// Listing comes first because it is the step that can fail: the two functions handed to the guard
// are built only once the tools are known.
Upstream fromSession(MCPSession session) {
    Upstream upstream;
    try {
        upstream.tools = session.listTools();
    } catch (...) {
        // A server whose listing fails is stopped before the failure reaches the guard.
        session.connection->close();
        throw;
    }
    // The function keeps its own copy of the session, because the parameter is gone by the time a
    // tool is called.
    upstream.call = [session](const ToolDescriptor& tool, const JSON& arguments, std::stop_token stop) {
        return session.callTool(tool.name, arguments, stop);
    };
    upstream.close = [connection = session.connection] { connection->close(); };
    return upstream;
}

Upstream openCommand(const JobConnector& connector, const std::optional<ConnectorSecret>& secret,
                     std::chrono::milliseconds timeout) {
    // The check covers the whole source text before it is split, so a refused command is neither
    // parsed nor started. The secret is dereferenced further down without a test of its own, so
    // this check must also refuse an absent one.
    if (!ConnectorSecrets::isAllowedCommand(secret, connector.source))
        throw SchemaError("This computer has not allowed the command of this connection.");
    CommandLine command = splitCommandLine(connector.source);
    MCPTools::CommandTarget target{command.program, command.arguments, {}};
    if (secret->env && !secret->env->empty() && secret->value && !secret->value->empty())
        target.env[*secret->env] = *secret->value;
    return fromSession(openMCPSession(target, timeout));
}

Upstream openAddress(const std::string& url, std::map<std::string, std::string> keyHeaders,
                     std::chrono::milliseconds timeout) {
    return fromSession(openMCPSession(MCPTools::HTTPTarget{url, std::move(keyHeaders)}, timeout));
}

Upstream graphQL(std::vector<ToolDescriptor> tools) {
    Upstream upstream;
    upstream.tools = std::move(tools);
    upstream.call = [](const ToolDescriptor&, const JSON&, std::stop_token) {
        return errorToolResult("GraphQL calls are not available in this runner yet.");
    };
    // An empty function rather than an unset one: calling an unset std::function throws
    // std::bad_function_call.
    upstream.close = [] {};
    return upstream;
}

}
