// MCPUpstream: an MCP server as an upstream of the guard: a session opened for the whole job,
// its tools listed once, calls forwarded, the session closed when the guard stops. Also the
// upstream of a GraphQL connection, whose calls are answered as not available.
#pragma once

#include "TessarontRunner/connectors/ConnectorSecrets.h"
#include "TessarontRunner/mcp/MCPSession.h"
#include "TessarontRunner/guard/Upstream.h"

#include <chrono>
#include <optional>

namespace tessaront {

struct JobConnector;

namespace MCPUpstream {

// The upstream of an open session: lists its tools (closing the session when that fails, then
// throwing), calls through the session, closes its connection. Takes the session over.
Upstream fromSession(MCPSession session);

// Starts the connection's command as an MCP server. Only a command this computer allowed (its
// trimmed text's SHA-256 in the secret) runs; otherwise SchemaError "This computer has not
// allowed the command of this connection.". The secret's env and value, both non-empty, become
// one variable of the server's environment.
Upstream openCommand(const JobConnector& connector, const std::optional<ConnectorSecret>& secret,
                     std::chrono::milliseconds timeout);

// Opens the MCP server at url with the key headers of the connection.
Upstream openAddress(const std::string& url, std::map<std::string, std::string> keyHeaders,
                     std::chrono::milliseconds timeout);

// A GraphQL connection's upstream: its tools listed, every call answered with "GraphQL calls are
// not available in this runner yet." as an error result, without any traffic.
Upstream graphQL(std::vector<ToolDescriptor> tools);

}

}
