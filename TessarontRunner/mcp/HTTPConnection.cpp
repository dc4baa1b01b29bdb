// The streamable HTTP transport. Event-stream answers are read as they arrive and the transfer
// ends at the request's answer, so a server that keeps its stream open does not hold the call.
#include "TessarontRunner/mcp/HTTPConnection.h"

#include "foundation/text/UTF8.h"

#include <exception>
#include <utility>

namespace tessaront {

namespace {

bool isSuccess(long status)
{
    return status >= 200 && status <= 299;
}

MCPFailure postFailure(long status)
{
    return MCPFailure("Error POSTing to endpoint (HTTP " + std::to_string(status) + ")");
}

// Looks for one request's answer among the messages of a response body.
class AnswerSearch {
public:
    explicit AnswerSearch(std::int64_t id) : m_id(id) {}

    // Offers one message; true once the answer has been found (or turned out to be an error).
    bool offer(const JSON& message)
    {
        if (found())
            return true;
        try {
            m_result = mcpResult(message, m_id);
        } catch (const MCPFailure&) {
            m_failure = std::current_exception();
        }
        return found();
    }

    bool found() const { return m_result || m_failure; }

    // The result; throws the error answer, or MCPFailure when there was no answer.
    JSON take(const std::string& method)
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
        if (!m_result)
            throw MCPFailure("The server sent no answer to " + method);
        return std::move(*m_result);
    }

private:
    std::int64_t m_id;
    std::optional<JSON> m_result;
    std::exception_ptr m_failure;
};

}

HTTPConnection::HTTPConnection(std::string url, std::map<std::string, std::string> headers,
                               std::chrono::milliseconds timeout)
    : m_url(std::move(url)), m_headers(std::move(headers)), m_timeout(timeout),
      m_client(HTTPClient::Options{Connections::reused, {}})
{
}

std::optional<std::string> HTTPConnection::session() const
{
    std::lock_guard lock(m_mutex);
    return m_session;
}

std::optional<std::string> HTTPConnection::version() const
{
    std::lock_guard lock(m_mutex);
    return m_version;
}

HTTPRequest HTTPConnection::baseRequest(const JSON& message) const
{
    HTTPRequest request;
    request.method = "POST";
    request.url = m_url;
    request.headers.add("Accept", "application/json, text/event-stream");
    request.headers.add("Content-Type", "application/json");
    {
        std::lock_guard lock(m_mutex);
        if (m_session)
            request.headers.add("Mcp-Session-Id", *m_session);
        if (m_version)
            request.headers.add("MCP-Protocol-Version", *m_version);
    }
    for (const auto& [name, value] : m_headers)
        request.headers.set(name, value);
    request.body = encodeJSON(message);
    // The time-out is time without data: a server that streams progress events keeps the call
    // alive. The session's limit of the whole operation stays the hard cap.
    request.timeLimit.reset();
    request.idleLimit = std::chrono::duration_cast<std::chrono::seconds>(m_timeout) + std::chrono::seconds(1);
    // Never followed: the headers may hold the connection's key.
    request.redirects = Redirects::refuse;
    return request;
}

JSON HTTPConnection::request(const std::string& method, const JSON& params, std::stop_token stop)
{
    std::int64_t id;
    {
        std::lock_guard lock(m_mutex);
        id = m_nextId++;
    }
    JSON message = JSON::object({{"jsonrpc", "2.0"}, {"id", JSON(static_cast<double>(id))}, {"method", method}, {"params", params}});
    HTTPRequest post = baseRequest(message);

    AnswerSearch search(id);
    SSEParser events;
    std::optional<bool> eventStream;
    auto offerEvents = [&](const std::vector<std::string>& data) {
        for (const auto& text : data)
            if (auto parsed = parseJSON(UTF8::sanitized(text)); parsed && search.offer(*parsed))
                return true;
        return false;
    };
    std::string body;
    post.onBody = [&](const HTTPResponse& head, std::string_view chunk) {
        if (!isSuccess(head.status))
            return BodyAction::stop;
        if (!eventStream)
            eventStream = head.headers.find("Content-Type").value_or("").find("text/event-stream") != std::string::npos;
        if (!*eventStream) {
            body.append(chunk);
            return BodyAction::more;
        }
        return offerEvents(events.feed(chunk)) ? BodyAction::stop : BodyAction::more;
    };
    HTTPResponse response = m_client.send(post, stop);
    if (!isSuccess(response.status))
        throw postFailure(response.status);

    if (auto session = response.headers.find("Mcp-Session-Id")) {
        std::lock_guard lock(m_mutex);
        m_session = *session;
    }
    if (!eventStream)
        eventStream = response.headers.find("Content-Type").value_or("").find("text/event-stream") != std::string::npos;
    if (*eventStream) {
        if (!search.found())
            offerEvents(events.finish());
    } else if (auto parsed = parseJSON(body)) {
        if (const auto* batch = parsed->arrayValue()) {
            for (const auto& element : *batch)
                if (search.offer(element))
                    break;
        } else {
            search.offer(*parsed);
        }
    }
    JSON result = search.take(method);
    if (method == "initialize")
        if (const JSON* version = result.find("protocolVersion"); version && version->stringValue()) {
            std::lock_guard lock(m_mutex);
            m_version = *version->stringValue();
        }
    return result;
}

void HTTPConnection::notify(const std::string& method, std::stop_token stop)
{
    HTTPRequest post = baseRequest(JSON::object({{"jsonrpc", "2.0"}, {"method", method}}));
    // Nothing in a notification's answer is read.
    post.onBody = [](const HTTPResponse&, std::string_view) { return BodyAction::stop; };
    HTTPResponse response = m_client.send(post, stop);
    if (!isSuccess(response.status))
        throw postFailure(response.status);
}

std::vector<std::string> SSEParser::feed(std::string_view bytes)
{
    std::vector<std::string> events;
    m_partial.append(bytes);
    std::size_t start = 0;
    for (std::size_t end; (end = m_partial.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string_view line(m_partial.data() + start, end - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        takeLine(line, events);
    }
    m_partial.erase(0, start);
    return events;
}

std::vector<std::string> SSEParser::finish()
{
    std::vector<std::string> events;
    if (!m_partial.empty()) {
        std::string last = std::exchange(m_partial, {});
        takeLine(last, events);
    }
    takeLine({}, events);
    return events;
}

void SSEParser::takeLine(std::string_view line, std::vector<std::string>& events)
{
    if (line.empty()) {
        if (m_dataLines.empty())
            return;
        std::string data;
        for (std::size_t i = 0; i < m_dataLines.size(); ++i) {
            if (i > 0)
                data += '\n';
            data += m_dataLines[i];
        }
        m_dataLines.clear();
        events.push_back(std::move(data));
        return;
    }
    if (!line.starts_with("data:"))
        return;
    line.remove_prefix(5);
    if (line.starts_with(' '))
        line.remove_prefix(1);
    m_dataLines.emplace_back(line);
}

std::vector<std::string> parseSSE(std::string_view text)
{
    SSEParser parser;
    auto events = parser.feed(text);
    for (auto& last : parser.finish())
        events.push_back(std::move(last));
    return events;
}

}
