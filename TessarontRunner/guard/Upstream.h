// Upstream: one job connection as the guard uses it once opened: its tools, a call, a close.
#pragma once

#include "TessarontRunner/connectors/ToolDescriptor.h"
#include "foundation/json/JSON.h"

#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace tessaront {

struct Upstream {
    // The tools as the source lists them at opening, in its order.
    std::vector<ToolDescriptor> tools;
    // Calls one of tools with an arguments object; returns the MCP tool result ("content",
    // optionally "structuredContent" and "isError"). Throws when the call fails, and soon after
    // stop is requested (the guard stops). Safe to run several at once.
    std::function<JSON(const ToolDescriptor& tool, const JSON& arguments, std::stop_token stop)> call;
    // Releases the connection; called once, when the guard stops. Never throws.
    std::function<void()> close;
};

// The tool result of a refused, held or failed call: {"content": [{"type": "text", "text":
// message}], "isError": true}.
JSON errorToolResult(std::string_view message);

}
