// MCPConnection: one transport to an MCP server, where servers live, and the rules both
// transports share (the answer of a request, the time limit of an operation).
#pragma once

#include "foundation/system/Environment.h"
#include "foundation/Error.h"
#include "foundation/json/JSON.h"
#include "foundation/time/MonotonicClock.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tessaront {

// A failure of the MCP client; its message is the whole text.
class MCPFailure : public Error {
public:
    explicit MCPFailure(std::string message) : Error(std::move(message)) {}

    std::string_view typeName() const noexcept override { return "MCPFailure"; }
};

// One transport to an MCP server. request and notify may be called from several threads at once.
class MCPConnection {
public:
    virtual ~MCPConnection() = default;

    // Sends one JSON-RPC request and returns the result of its answer. A stop of the token ends
    // the wait at once with a failure; an answer that comes later is ignored.
    virtual JSON request(const std::string& method, const JSON& params, std::stop_token stop) = 0;
    // Sends one notification (only "jsonrpc" and "method").
    virtual void notify(const std::string& method, std::stop_token stop) = 0;
    // Ends the connection; any number of times, never fails.
    virtual void close() noexcept = 0;
};

namespace MCPTools {

// A server reached by address; headers go with every request (the connection's key or sign-in).
struct HTTPTarget {
    std::string url;
    std::map<std::string, std::string> headers;
};

// A server started as a command. env holds the connection's own variables, merged over the
// reduced environment every such server receives (stdioEnvironment).
struct CommandTarget {
    // A bare name looked up on the PATH, or a path.
    std::string program;
    std::vector<std::string> arguments;
    Environment env;
};

// Where an MCP server lives.
using Target = std::variant<HTTPTarget, CommandTarget>;

inline constexpr std::string_view protocolVersion = "2025-06-18";
inline constexpr std::string_view clientName = "tessaront-runner";
inline constexpr std::string_view clientVersion = "1";
// A server that pages forever is asked this many times, no more.
inline constexpr int maxListRequests = 20;
inline constexpr std::chrono::milliseconds toolCallLimit = std::chrono::seconds(120);
inline constexpr std::string_view timedOutText = "Request timed out";
inline constexpr std::string_view cancelledText = "Request cancelled";

}

// The answer rule of both transports for one incoming message while request id waits: none when
// it is not that request's answer, else its result (an empty object when it has none). An error
// answer throws MCPFailure "MCP error <code>".
std::optional<JSON> mcpResult(const JSON& message, std::int64_t id);

// Runs operation with a token that stops when limit passes on clock or stop stops. Whichever ends
// first decides: a limit that passes first fails with MCPFailure "Request timed out", even when
// the operation then returns. Returns once the operation has ended.
void runWithMCPTimeout(std::chrono::milliseconds limit, std::stop_token stop,
                       const std::function<void(std::stop_token)>& operation,
                       MonotonicClock& clock = MonotonicClock::steady());

template <class Operation>
auto withMCPTimeout(std::chrono::milliseconds limit, std::stop_token stop, Operation&& operation,
                    MonotonicClock& clock = MonotonicClock::steady())
{
    using Value = decltype(operation(std::stop_token()));
    std::optional<Value> value;
    runWithMCPTimeout(limit, stop, [&](std::stop_token inner) { value.emplace(operation(inner)); }, clock);
    return std::move(*value);
}

}
