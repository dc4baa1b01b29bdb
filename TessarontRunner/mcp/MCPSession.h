// MCPSession: the runner's client side of the Model Context Protocol towards one server
// (handshake, paged tool listing, tool calls), over one of two transports behind MCPConnection.
#pragma once

#include "TessarontRunner/mcp/MCPConnection.h"
#include "TessarontRunner/connectors/ToolDescriptor.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tessaront {

// An open, initialized session. Copies share the one transport; usable from several threads.
struct MCPSession {
    std::shared_ptr<MCPConnection> connection;
    // The limit for opening and for listing.
    std::chrono::milliseconds timeout;
    // The limit of one tool call, whatever timeout is; only tests change it.
    std::chrono::milliseconds callLimit = MCPTools::toolCallLimit;

    // Every tool of the server in its order, all pages within timeout. Fails with SchemaError.
    std::vector<ToolDescriptor> listTools(std::stop_token stop = {}) const;
    // Calls one tool within callLimit and returns {"content", "structuredContent"?, "isError"?}.
    // Failures (MCPFailure, the transport's) pass unchanged.
    JSON callTool(const std::string& name, const JSON& arguments, std::stop_token stop = {}) const;
};

// Starts the transport and performs the handshake within timeout. A command that cannot start
// fails as its transport says; a failed handshake closes the connection and fails with
// SchemaError.
MCPSession openMCPSession(const MCPTools::Target& target, std::chrono::milliseconds timeout, std::stop_token stop = {});

// Opens a session, lists its tools and closes it, whatever happens.
std::vector<ToolDescriptor> listMCPServerTools(const MCPTools::Target& target, std::chrono::milliseconds timeout,
                                               std::stop_token stop = {});

}
