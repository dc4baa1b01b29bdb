// Transport creation for both kinds of MCP server.
#include "TessarontRunner/mcp/MCPTransport.h"

#include "TessarontRunner/mcp/HTTPConnection.h"
#include "TessarontRunner/mcp/StdioConnection.h"

namespace tessaront {

// Only the HTTP branch uses timeout; a request over stdio waits until its stop token ends it. The
// stdio branch starts the child before returning, so a missing program already throws here.
std::shared_ptr<MCPConnection> openMCPTransport(const MCPTools::Target& target, std::chrono::milliseconds timeout)
{
    if (const auto* http = std::get_if<MCPTools::HTTPTarget>(&target))
        return std::make_shared<HTTPConnection>(http->url, http->headers, timeout);
    const auto& command = std::get<MCPTools::CommandTarget>(target);
    return startStdioServer(command.program, command.arguments, command.env);
}

}
