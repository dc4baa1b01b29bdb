// HTTPConnection: MCP over streamable HTTP. Each message is one POST to the server's endpoint;
// its answer comes back in the same response as JSON or as server-sent events.
#pragma once

#include "TessarontRunner/mcp/MCPConnection.h"
#include "foundation/net/HTTPClient.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace tessaront {

// Keeps the server's session id and protocol version and sends them back on every message.
// Several requests may be in flight at once; each takes its own id first.
class HTTPConnection final : public MCPConnection {
public:
    // timeout bounds the time without data of each POST (its whole seconds plus one); the
    // caller bounds the whole call (the session's time limits).
    HTTPConnection(std::string url, std::map<std::string, std::string> headers, std::chrono::milliseconds timeout);

    JSON request(const std::string& method, const JSON& params, std::stop_token stop) override;
    void notify(const std::string& method, std::stop_token stop) override;
    // No message ends the server's session.
    void close() noexcept override {}

    // The server's session id, once an answer named one.
    std::optional<std::string> session() const;
    // The protocol version the server answered initialize with.
    std::optional<std::string> version() const;

private:
    HTTPRequest baseRequest(const JSON& message) const;

    const std::string m_url;
    const std::map<std::string, std::string> m_headers;
    const std::chrono::milliseconds m_timeout;
    // Every message of a session goes to one endpoint: one kept connection serves them all.
    const HTTPClient m_client;

    mutable std::mutex m_mutex;
    std::optional<std::string> m_session;
    std::int64_t m_nextId = 1;
    std::optional<std::string> m_version;
};

// Splits an event stream into its events' data, fed in chunks as they arrive.
class SSEParser {
public:
    // Adds bytes; returns the data of every event they complete, in order.
    std::vector<std::string> feed(std::string_view bytes);
    // Ends the stream; returns the data of a last event left open.
    std::vector<std::string> finish();

private:
    void takeLine(std::string_view line, std::vector<std::string>& events);

    std::string m_partial;
    std::vector<std::string> m_dataLines;
};

// The data strings of an event-stream body's events, in order.
std::vector<std::string> parseSSE(std::string_view text);

}
