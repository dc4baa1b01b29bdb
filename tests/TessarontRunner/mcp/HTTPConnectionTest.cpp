// The streamable HTTP transport against a scripted loopback server, the answer rule and the
// event-stream splitter.
#include "TessarontRunner/mcp/HTTPConnection.h"

#include "foundation/ErrorText.h"
#include "tests/support/LoopbackHTTPServer.h"

#include <gtest/gtest.h>

namespace tessaront {
namespace {

using namespace std::chrono_literals;

// Builds one scripted response. An empty content type leaves the header out altogether, and extra
// fields are added after it.
test::ServerResponse answer(int status, std::string contentType, std::string body, HTTPHeaders extra = {})
{
    test::ServerResponse response;
    response.status = status;
    if (!contentType.empty())
        response.headers.add("Content-Type", contentType);
    for (const auto& [name, value] : extra.fields())
        response.headers.add(name, value);
    response.body = std::move(body);
    return response;
}

// Folds success and failure into one text, encoded JSON or the short error text, so a table needs
// a single column for both.
std::string outcomeOf(const std::function<JSON()>& call)
{
    try {
        return encodeJSON(call());
    } catch (const std::exception& error) {
        return shortErrorText(error);
    }
}

// A "data:" line loses at most one leading blank, and the data lines of one event are joined by a
// line feed. "data: " with nothing after it counts as an event with empty text, while a bare
// "data" without the colon adds nothing, not even an empty line.
TEST(ParseSSE, SplitsEventsAndJoinsTheirDataLines)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {"one event", "event: message\ndata: {\"a\":1}\n\n", {"{\"a\":1}"}},
        {"data over two lines", "data: {\"a\":\ndata: 1}\n\n", {"{\"a\":\n1}"}},
        {"carriage returns and line feeds", "id: 1\r\ndata: x\r\n\r\ndata: y\r\n\r\n", {"x", "y"}},
        {"a lone carriage return is no break", "data: a\rdata: b\n\n", {"a\rdata: b"}},
        {"no blank after data:", "data:word\n\n", {"word"}},
        {"only one blank is removed", "data:  two\n\n", {" two"}},
        {"comments, retry and a bare data line are ignored", ": ping\nretry: 10\ndata\ndata: kept\n\n", {"kept"}},
        {"an empty data line is an event", "id: prime\ndata: \n\ndata: next\n\n", {"", "next"}},
        {"blank lines without data add nothing", "\n\n\ndata: a\n\n\n\n", {"a"}},
        {"the last event needs no blank line", "data: a\n\ndata: b", {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseSSE(c.text), c.events);
        // Fed one byte at a time, the same events come out.
        SSEParser parser;
        std::vector<std::string> events;
        // Single bytes split field names and CR LF pairs across calls, so the parser has to carry
        // unfinished lines and events from one feed to the next.
        for (char byte : c.text)
            for (auto& event : parser.feed(std::string_view(&byte, 1)))
                events.push_back(event);
        // Hands out an event that no blank line has closed, such as "b" in the last case.
        for (auto& event : parser.finish())
            events.push_back(event);
        EXPECT_EQ(events, c.events);
    }
}

// There are three ways out: a value for the answer to id 3, no value for any other message, and
// MCPFailure for an error answer. Ids compare as numbers, so 3.0 matches and the string "3" does
// not. A matching message without a result yields {}, and an error wins over a result beside it. A
// batch is no answer at this level; HTTPConnection picks the right element out of one.
TEST(MCPResult, PicksThePendingRequestsAnswer)
{
    struct Case {
        const char* message;
        std::string outcome; // canonical result, "none", or the failure text
    };
    const std::vector<Case> cases = {
        {R"({"jsonrpc":"2.0","id":3,"result":{"tools":[]}})", R"({"tools":[]})"},
        {R"({"id":3.0,"result":null})", "null"},
        {R"({"id":3})", "{}"},
        {R"({"id":"3","result":1})", "none"},
        {R"({"id":4,"result":1})", "none"},
        {R"({"jsonrpc":"2.0","method":"notifications/progress"})", "none"},
        {R"({})", "none"},
        {R"([{"id":3,"result":1}])", "none"},
        {R"({"id":3,"error":{"code":-32601,"message":"nope","data":{}}})", "MCP error -32601"},
        {R"({"id":3,"error":{"code":-32000.5}})", "MCP error -32000.5"},
        {R"({"id":3,"error":{"message":"no code"}})", "MCP error "},
        {R"({"id":3,"error":"text","result":1})", "MCP error "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::string outcome;
        try {
            // The parse result is dereferenced unchecked, so each message in the table must be
            // valid JSON.
            auto result = mcpResult(*parseJSON(c.message), 3);
            // A JSON null is still a result and encodes as "null"; only a missing value becomes
            // "none".
            outcome = result ? encodeJSON(*result) : "none";
        } catch (const MCPFailure& failure) {
            outcome = failure.message();
        }
        EXPECT_EQ(outcome, c.outcome);
    }
}

// Each case uses a new connection whose first request has id 1, so answers with id 2 or 9 belong
// to others and are passed over.
TEST(HTTPConnection, ReadsTheAnswerFromJSONOrEventStreamBodies)
{
    struct Case {
        const char* name;
        test::ServerResponse response;
        std::string outcome;
    };
    // In the case with invalid UTF-8, the byte ff comes out as the replacement character U+FFFD,
    // encoded as ef bf bd, and the rest of the answer is kept.
    const std::vector<Case> cases = {
        {"a progress notification, then the answer",
         answer(200, "text/event-stream",
                "event: message\ndata: {\"jsonrpc\":\"2.0\",\"method\":\"notifications/progress\"}\n\n"
                "event: message\ndata: {\"jsonrpc\":\"2.0\",\"id\":1,\"result\":{\"ok\":true}}\n\n"),
         R"({"ok":true})"},
        {"an answer over two data lines", answer(200, "text/event-stream; charset=utf-8", "data: {\"id\":1,\ndata: \"result\":2}\n\n"),
         "2"},
        {"an empty priming event first", answer(200, "text/event-stream", "id: 0\ndata: \n\ndata: {\"id\":1,\"result\":3}\n\n"), "3"},
        {"invalid UTF-8 inside a string", answer(200, "text/event-stream", "data: {\"id\":1,\"result\":\"a\xff\"}\n\n"),
         "\"a\xef\xbf\xbd\""},
        {"an error answer", answer(200, "text/event-stream", "data: {\"id\":1,\"error\":{\"code\":-32000}}\n\n"),
         "MCP error -32000"},
        {"a batch of two answers", answer(200, "application/json", R"([{"id":9,"result":"other"},{"id":1,"result":"mine"}])"),
         R"("mine")"},
        {"a single JSON answer", answer(200, "application/json", R"({"jsonrpc":"2.0","id":1,"result":{}})"), "{}"},
        {"only answers to others", answer(200, "application/json", R"({"id":2,"result":1})"),
         "The server sent no answer to tools/list"},
        {"an accepted empty answer", answer(202, "", ""), "The server sent no answer to tools/list"},
        {"a body that is not JSON", answer(200, "application/json", "<html>"), "The server sent no answer to tools/list"},
        {"an event stream named in upper case is no event stream",
         answer(200, "TEXT/EVENT-STREAM", "data: {\"id\":1,\"result\":1}\n\n"), "The server sent no answer to tools/list"},
        {"a refused key", answer(401, "application/json", R"({"error":"unauthorized"})"), "Error POSTing to endpoint (HTTP 401)"},
        {"a redirect", answer(307, "", "", {{"Location", "/elsewhere"}}), "Error POSTing to endpoint (HTTP 307)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Any path but /mcp gives a valid answer, so a client that followed the redirect would
        // yield "redirected" instead of the HTTP 307 error.
        test::LoopbackHTTPServer server([&](const test::ServerRequest& request) {
            return request.path == "/mcp" ? c.response : answer(200, "application/json", R"({"id":1,"result":"redirected"})");
        });
        HTTPConnection connection(server.url() + "/mcp", {{"Authorization", "Bearer key"}}, 5s);
        EXPECT_EQ(outcomeOf([&] { return connection.request("tools/list", JSON::object(), {}); }), c.outcome);
        // Exactly one request shows that the client neither followed the redirect nor tried again
        // after a failure.
        EXPECT_EQ(server.requests().size(), 1u);
    }
}

TEST(HTTPConnection, SendsTheSessionIdAndVersionTheServerGaveOnEveryLaterMessage)
{
    test::LoopbackHTTPServer server([](const test::ServerRequest& request) {
        // The closing quote matters: without it, the text would also match
        // "notifications/initialized", and the notification would get this answer.
        if (request.body.find("\"initialize\"") != std::string::npos)
            return answer(200, "application/json", R"({"id":1,"result":{"protocolVersion":"2025-03-26"}})",
                          {{"Mcp-Session-Id", "session-1"}});
        if (request.body.find("notifications/") != std::string::npos)
            return answer(202, "", "");
        // The id is echoed from the request because it grows with each request, and an answer with
        // another id would be ignored.
        std::string id = encodeJSON(*parseJSON(request.body)->find("id"));
        // The header name is in lower case here and the session id is a new one, so the client
        // must match the name regardless of case and replace the id it holds.
        return answer(200, "application/json", R"({"result":{},"id":)" + id + "}", {{"mcp-session-id", "session-2"}});
    });
    HTTPConnection connection(server.url() + "/mcp", {{"Accept", "application/json"}, {"X-Key", "k"}}, 5s);
    // Asks for 2025-06-18 while the server answers 2025-03-26; the later headers must carry the
    // server's choice.
    connection.request("initialize", JSON::object({{"protocolVersion", "2025-06-18"}}), {});
    connection.notify("notifications/initialized", {});
    connection.request("tools/list", JSON::object(), {});
    connection.request("tools/list", JSON::object(), {});

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4u);
    // Bodies are compared as text, so the keys must come in this sorted order.
    EXPECT_EQ(requests[0].body, R"({"id":1,"jsonrpc":"2.0","method":"initialize","params":{"protocolVersion":"2025-06-18"}})");
    // A notification has no id and uses none up, so the next request has id 2. Its params are left
    // out when not given, while a request with an empty object sends "params":{}.
    EXPECT_EQ(requests[1].body, R"({"jsonrpc":"2.0","method":"notifications/initialized"})");
    EXPECT_EQ(requests[2].body, R"({"id":2,"jsonrpc":"2.0","method":"tools/list","params":{}})");
    // Before the first answer there is neither a session nor an agreed version to send.
    EXPECT_FALSE(requests[0].header("Mcp-Session-Id"));
    EXPECT_FALSE(requests[0].header("MCP-Protocol-Version"));
    struct Expected {
        const char* session;
        const char* version;
    };
    // Entry i - 1 belongs to request i. The answer to request 2 changes the session, so only
    // request 3 carries session-2.
    const Expected later[] = {{"session-1", "2025-03-26"}, {"session-1", "2025-03-26"}, {"session-2", "2025-03-26"}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto& request = requests[i];
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.header("Content-Type"), "application/json");
        // The connection's own header replaces the standard one of that name.
        EXPECT_EQ(request.headers.findAll("Accept"), std::vector<std::string>{"application/json"});
        EXPECT_EQ(request.header("X-Key"), "k");
        if (i > 0) {
            EXPECT_EQ(request.header("Mcp-Session-Id"), later[i - 1].session);
            EXPECT_EQ(request.header("MCP-Protocol-Version"), later[i - 1].version);
        }
    }
    EXPECT_EQ(connection.session(), "session-2");
    EXPECT_EQ(connection.version(), "2025-03-26");
}

TEST(HTTPConnection, EachPostMayBeSilentForTheWholeSecondsOfTheTimeoutAndOneMore)
{
    test::LoopbackHTTPServer server([](const test::ServerRequest&) { return test::ServerResponse::stalled(); });
    // 1999 ms keeps its one whole second: the limit is 2 seconds, not 1999 ms or 3 seconds.
    HTTPConnection connection(server.url() + "/mcp", {}, 1999ms);
    // Measured in real time, since the timeout runs on the network and not on a manual clock.
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(outcomeOf([&] { return connection.request("tools/list", JSON::object(), {}); }),
              "The request to 127.0.0.1 timed out: no data for 2 seconds.");
    // Only the lower bound is checked; a busy machine may take longer, and the 2 seconds in the
    // error text already rule out a longer limit.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 2s);
    server.releaseStalled();
}

// Unlike a request, a notification expects no answer, so an empty body with a success status is
// enough.
TEST(HTTPConnection, ANotificationAcceptsAnySuccessAndRefusesOtherStatuses)
{
    for (int status : {200, 202, 204, 400, 404, 500}) {
        SCOPED_TRACE(status);
        test::LoopbackHTTPServer server([&](const test::ServerRequest&) { return answer(status, "", ""); });
        HTTPConnection connection(server.url() + "/mcp", {}, 5s);
        std::string outcome = "sent";
        try {
            connection.notify("notifications/initialized", {});
        } catch (const MCPFailure& failure) {
            // Only MCPFailure is turned into text; an exception of another type would fail the
            // test.
            outcome = failure.message();
        }
        // Of the statuses tried, 200, 202 and 204 lie below 300 and count as sent; 404, for
        // example, must give "Error POSTing to endpoint (HTTP 404)", the same text a request fails
        // with.
        EXPECT_EQ(outcome, status < 300 ? "sent" : "Error POSTing to endpoint (HTTP " + std::to_string(status) + ")");
    }
}

}
}
