// Opens the transport that reaches an MCP server where it lives.
#pragma once

#include "TessarontRunner/mcp/MCPConnection.h"

#include <chrono>
#include <memory>

namespace tessaront {

// An HTTP connection for an address, a started server for a command (which may fail as its
// transport says). No handshake is made.
std::shared_ptr<MCPConnection> openMCPTransport(const MCPTools::Target& target, std::chrono::milliseconds timeout);

}
