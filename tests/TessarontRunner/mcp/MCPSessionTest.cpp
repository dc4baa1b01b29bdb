// MCP sessions against real servers: the reference "everything" and filesystem servers, and a
// small SDK server of the tests for paging, error answers and stalled calls. The whole program
// runs in a network namespace that has only loopback.
#include "TessarontRunner/mcp/MCPSession.h"

#include "foundation/ErrorText.h"
#include "TessarontRunner/mcp/HTTPConnection.h"
#include "TessarontRunner/connectors/SchemaError.h"
#include "foundation/net/HTTPClient.h"
#include "tests/TessarontRunner/mcp/MCPPeers.h"
#include "tests/support/PinnedNode.h"
#include "tests/support/Requirements.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

namespace tessaront {
namespace {

using namespace std::chrono_literals;
using test::PeerServer;

// The initialiser runs before main, so the environment is registered before the first test starts.
// GoogleTest owns the object and deletes it; the variable exists to give the call a place at
// namespace scope.
const auto* loopbackOnly = testing::AddGlobalTestEnvironment(new test::LoopbackOnlyNetwork(__FILE__));

constexpr auto listLimit = 30s;

class MCPSessionTest : public testing::Test {
protected:
    void TearDown() override
    {
        // The servers kept here are children of this program too and would be counted below, so
        // they are stopped first. What is still running after that was started by a session over
        // standard I/O.
        m_servers.clear();
        EXPECT_EQ(test::runningPeerServers(), std::vector<std::string>{}) << "a server outlived its session";
    }

    MCPTools::Target everythingOverStdio() { return MCPTools::CommandTarget{test::nodeExecutable().string(), {test::everythingServer, "stdio"}, {}}; }

    // Needs the loopback-only network: this server listens on every interface.
    std::optional<MCPTools::Target> everythingOverHTTP()
    {
        // The caller decides what a missing namespace means: a test may give up there or go on
        // with standard I/O alone.
        if (!test::LoopbackOnlyNetwork::isolated())
            return std::nullopt;
        // This server takes its port from the environment and not from its own choice, so a number
        // has to be picked before it starts.
        int port = test::freeLoopbackPort();
        auto& server = m_servers.emplace_back(std::make_unique<PeerServer>(
            std::vector<std::string>{test::everythingServer, "streamableHttp"}, Environment{{"PORT", std::to_string(port)}}));
        // A request sent before this line is printed could find nothing listening yet.
        server->waitForLine("listening on port");
        return MCPTools::HTTPTarget{"http://127.0.0.1:" + std::to_string(port) + "/mcp", {}};
    }

    enum class Transport { stdio, httpEvents, httpJSON };

    // Over standard I/O this returns a command that the session starts itself, and headers are
    // unused. For both HTTP transports the server is started here, kept in m_servers until
    // TearDown, and reached by address.
    MCPTools::Target testServer(Transport transport, std::vector<std::string> flags = {},
                                std::map<std::string, std::string> headers = {})
    {
        // The script path has to come first, because Node passes what follows it on to the script.
        flags.insert(flags.begin(), test::testServer);
        if (transport == Transport::stdio)
            return MCPTools::CommandTarget{test::nodeExecutable().string(), flags, {}};
        flags.push_back("--http");
        if (transport == Transport::httpJSON)
            flags.push_back("--json");
        auto& server = m_servers.emplace_back(std::make_unique<PeerServer>(flags));
        // The server chooses its own port and prints it. From "listening 4100" the text after the
        // first space, "4100", goes into the address.
        std::string line = server->waitForLine("listening ");
        return MCPTools::HTTPTarget{"http://127.0.0.1:" + line.substr(line.find(' ') + 1) + "/mcp", headers};
    }

    static constexpr std::array transports = {std::pair{Transport::stdio, "standard I/O"},
                                              std::pair{Transport::httpEvents, "HTTP with event streams"},
                                              std::pair{Transport::httpJSON, "HTTP with JSON answers"}};

    // Owns the HTTP servers of the running test; they must stay up until its sessions are closed.
    std::vector<std::unique_ptr<PeerServer>> m_servers;
};

// Turns a call into a text that can be compared. A call that ends normally gives "(no failure)",
// so the comparison fails with a readable difference instead of passing unnoticed.
std::string failureText(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::exception& error) {
        return shortErrorText(error);
    }
    return "(no failure)";
}

// Looks at the first content entry alone. A missing or empty list and an entry without text each
// give a text of their own, so a failed comparison tells which one it was.
std::string firstText(const JSON& result)
{
    const JSON* content = result.find("content");
    if (!content || !content->arrayValue() || content->arrayValue()->empty())
        return "(no content)";
    const JSON* text = content->arrayValue()->front().find("text");
    return text && text->stringValue() ? *text->stringValue() : "(no text)";
}

// An MCP server over HTTP that answers from a script: initialize with initializeResult, the n-th
// tools/list with the n-th page (an empty page after the last), tools/call with callResult.
class ScriptedServer {
public:
    // The handler copies the scripted answers but reaches m_mutex and m_listed through this, so a
    // ScriptedServer must stay where it was built.
    ScriptedServer(std::string initializeResult, std::vector<std::string> pages, std::string callResult = "{}")
        : m_server([this, initializeResult, pages, callResult](const test::ServerRequest& request) {
              JSON message = parseJSON(request.body).value_or(JSON());
              const JSON* id = message.find("id");
              // In JSON-RPC a message without an id is a notification and gets no result, so it is
              // acknowledged with 202 and an empty body. A body that does not parse ends here too,
              // as it yields no id.
              if (!id)
                  return test::ServerResponse::json(202, "");
              // The starting value serves any request that is neither initialize nor tools/list,
              // so a tools/call needs no branch of its own.
              std::string result = callResult;
              const std::string method = message.find("method") && message.find("method")->stringValue()
                                             ? *message.find("method")->stringValue()
                                             : "";
              if (method == "initialize")
                  result = initializeResult;
              if (method == "tools/list") {
                  std::lock_guard lock(m_mutex);
                  // With two pages, requests 0 and 1 get them and request 2 gets an empty list
                  // without nextCursor, which ends a listing that asked too often. The surplus
                  // request still shows in received().
                  result = m_listed < pages.size() ? pages[m_listed] : R"({"tools":[]})";
                  ++m_listed;
              }
              // The id goes back exactly as it came, so the client can match the answer. The
              // result is pasted in as raw text, which lets a case send one that is no object,
              // such as null or a string.
              return test::ServerResponse::json(200, R"({"jsonrpc":"2.0","id":)" + encodeJSON(*id) + R"(,"result":)" + result + "}");
          })
    {
    }

    MCPTools::Target target() const { return MCPTools::HTTPTarget{m_server.url() + "/mcp", {}}; }

    // The methods and params of every message received, as canonical texts.
    std::vector<std::string> received() const
    {
        std::vector<std::string> texts;
        for (const auto& request : m_server.requests()) {
            JSON message = parseJSON(request.body).value_or(JSON());
            // The id and the jsonrpc member are left out, so the expected texts do not depend on
            // how the client numbers its requests.
            JSON shown = JSON::object({{"method", message.find("method") ? *message.find("method") : JSON()}});
            if (const JSON* params = message.find("params"))
                shown.set("params", *params);
            texts.push_back(encodeJSON(shown));
        }
        return texts;
    }

private:
    std::mutex m_mutex;
    std::size_t m_listed = 0;
    // Declared last so that the mutex and the page count exist before the server can call the
    // handler, and outlast it when the object is destroyed.
    test::LoopbackHTTPServer m_server;
};

// A member the descriptor lacks is left out, while one that holds JSON null is written as null.
// The expected texts rely on this to tell an absent inputSchema from a null one.
std::string toolText(const ToolDescriptor& tool)
{
    JSON text = JSON::object({{"name", tool.name}});
    if (tool.description)
        text.set("description", *tool.description);
    if (tool.inputSchema)
        text.set("inputSchema", *tool.inputSchema);
    if (tool.annotations)
        text.set("annotations", *tool.annotations);
    return encodeJSON(text);
}

// Keeps the order of the tools, so comparing two results checks order, names and fingerprints
// together, and a difference shows the name of the tool concerned.
std::vector<std::pair<std::string, std::string>> namesAndFingerprints(const std::vector<ToolDescriptor>& tools)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& tool : tools)
        out.emplace_back(tool.name, tool.fingerprint());
    return out;
}

TEST(MCPSessionScripted, AnyHandshakeAnswerIsAcceptedAndEveryPageIsReadAsTheServerGivesIt)
{
    // The expected texts list their keys in alphabetical order, as encodeJSON writes them; a text
    // in another order would not match.
    constexpr const char* initialize =
        R"({"method":"initialize","params":{"capabilities":{},"clientInfo":{"name":"tessaront-runner","version":"1"},)"
        R"("protocolVersion":"2025-06-18"}})";
    constexpr const char* initialized = R"({"method":"notifications/initialized"})";
    constexpr const char* firstList = R"({"method":"tools/list","params":{}})";
    struct Case {
        const char* name;
        const char* initializeResult;
        // The n-th entry answers the n-th tools/list. A nextCursor that is a string asks for
        // another page even when it is empty, so "" leads to a second request with cursor "",
        // while the number 5 ends the listing.
        std::vector<std::string> pages;
        std::vector<std::string> tools;
        std::vector<std::string> received;
    };
    // In the second case the entries without a name, with the name 7 and with bare text are
    // skipped, but the empty name stays and so does the second "a". An empty description and
    // annotations that are no object are dropped; inputSchema is kept whatever it holds, even "s"
    // or null. In the last case tools that are no array give nothing, yet the cursor "n" beside
    // them is still followed.
    const std::vector<Case> cases = {
        {"another protocol version and no tools member", R"({"protocolVersion":"1999-01-01"})", {"{}"}, {},
         {initialize, initialized, firstList}},
        {"no capabilities; entries kept, changed and skipped",
         "{}",
         {R"({"tools":[{"name":""},{"description":"no name"},{"name":7},"text",)"
          R"({"name":"a","description":"","annotations":[1],"inputSchema":"s"},)"
          R"({"name":"b","description":"d","annotations":{"readOnlyHint":true},"inputSchema":{"type":"object"}},)"
          R"({"name":"a","inputSchema":null,"annotations":null}]})"},
         {R"({"name":""})", R"({"inputSchema":"s","name":"a"})",
          R"({"annotations":{"readOnlyHint":true},"description":"d","inputSchema":{"type":"object"},"name":"b"})",
          R"({"inputSchema":null,"name":"a"})"},
         {initialize, initialized, firstList}},
        {"an empty cursor asks again; a cursor that is no string ends",
         R"("not an object")",
         {R"({"tools":[{"name":"x"}],"nextCursor":""})", R"({"tools":[{"name":"y"}],"nextCursor":5})"},
         {R"({"name":"x"})", R"({"name":"y"})"},
         {initialize, initialized, firstList, R"({"method":"tools/list","params":{"cursor":""}})"}},
        {"tools that are no array, then a page that is no object",
         "{}",
         {R"({"tools":{"name":"x"},"nextCursor":"n"})", R"([{"name":"z"}])"},
         {},
         {initialize, initialized, firstList, R"({"method":"tools/list","params":{"cursor":"n"}})"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(c.initializeResult, c.pages);
        std::vector<std::string> tools;
        for (const auto& tool : listMCPServerTools(server.target(), 10s))
            tools.push_back(toolText(tool));
        EXPECT_EQ(tools, c.tools);
        // The whole sequence is compared, so the test also fails when the initialized notification
        // is missing or comes after the first tools/list.
        EXPECT_EQ(server.received(), c.received);
    }
}

TEST(MCPSessionScripted, AToolCallsResultIsReducedToContentStructuredContentAndIsError)
{
    // Content that is present but no array becomes null, while absent content, or a result that is
    // no object, becomes an empty list. isError survives as the JSON value true and not as false,
    // 1 or "true". structuredContent is kept even when null, and _meta is dropped.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {R"({"content":"text"})", R"({"content":null})"},
        {R"({"content":{"type":"text"}})", R"({"content":null})"},
        {R"({"content":null})", R"({"content":null})"},
        {"{}", R"({"content":[]})"},
        {R"("a string")", R"({"content":[]})"},
        {"null", R"({"content":[]})"},
        {R"({"content":[{"type":"text","text":"t"}],"isError":false})", R"({"content":[{"text":"t","type":"text"}]})"},
        {R"({"content":[],"isError":"true"})", R"({"content":[]})"},
        {R"({"content":[],"isError":1})", R"({"content":[]})"},
        {R"({"content":[],"structuredContent":null,"isError":true,"_meta":{}})",
         R"({"content":[],"isError":true,"structuredContent":null})"},
    };
    for (const auto& [result, reduced] : cases) {
        SCOPED_TRACE(result);
        ScriptedServer server("{}", {}, result);
        MCPSession session = openMCPSession(server.target(), 10s);
        EXPECT_EQ(encodeJSON(session.callTool("t", JSON::object({{"q", JSON::array({1})}}))), reduced);
        // Closed before the messages are read, so a further request sent by the close would be
        // last in the list and fail the comparison.
        session.connection->close();
        EXPECT_EQ(server.received().back(), R"({"method":"tools/call","params":{"arguments":{"q":[1]},"name":"t"}})");
    }
}

TEST_F(MCPSessionTest, TheEverythingServerListsTheSameToolsOverStandardIOAndHTTP)
{
    auto overStdio = listMCPServerTools(everythingOverStdio(), listLimit);
    // The number belongs to the server installed in the peers folder; a release of it with other
    // tools needs another number here.
    EXPECT_EQ(overStdio.size(), 13u);
    auto echo = std::find_if(overStdio.begin(), overStdio.end(), [](const auto& tool) { return tool.name == "echo"; });
    // Must stop the test on failure, because the next lines read through the iterator.
    ASSERT_NE(echo, overStdio.end());
    EXPECT_TRUE(echo->description);
    EXPECT_TRUE(echo->inputSchema && echo->inputSchema->objectValue());

    auto http = everythingOverHTTP();
    if (!http)
        return test::missingRequirement("no loopback-only network (needs root): the HTTP server would listen on every interface");
    auto overHTTP = listMCPServerTools(*http, listLimit);
    // Compared first because a difference in names or fingerprints is short to read; the full
    // descriptors follow.
    EXPECT_EQ(namesAndFingerprints(overHTTP), namesAndFingerprints(overStdio));
    EXPECT_EQ(overHTTP, overStdio);
}

TEST_F(MCPSessionTest, AToolCallReturnsItsContentOverBothTransports)
{
    std::vector<std::pair<const char*, MCPTools::Target>> targets = {{"standard I/O", everythingOverStdio()}};
    // Without the namespace the standard I/O half still runs. The missing HTTP half counts as a
    // failure just where requirements are enforced.
    if (auto http = everythingOverHTTP())
        targets.emplace_back("HTTP", *http);
    else if (test::requirementsEnforced())
        ADD_FAILURE() << "no loopback-only network (needs root): the HTTP server would listen on every interface";
    for (const auto& [name, target] : targets) {
        SCOPED_TRACE(name);
        MCPSession session = openMCPSession(target, listLimit);
        JSON result = session.callTool("echo", JSON::object({{"message", "hello, server"}}));
        EXPECT_EQ(firstText(result), "Echo: hello, server");
        // A successful call has no isError member at all, since the reduction keeps it for true
        // alone.
        EXPECT_FALSE(result.find("isError"));
        session.connection->close();
    }
}

TEST_F(MCPSessionTest, TheFilesystemServerReadsAFileOfItsFolderAndRefusesOthers)
{
    test::TemporaryFolder folder;
    // The stream is a temporary that ends with this statement, which flushes and closes the file
    // before the server reads it.
    std::ofstream(folder.path() / "notes.txt") << "a note for the agent\n";
    MCPSession session = openMCPSession(
        MCPTools::CommandTarget{test::nodeExecutable().string(), {test::filesystemServer, folder.path().string()}, {}}, listLimit);
    auto tools = session.listTools();
    EXPECT_TRUE(std::any_of(tools.begin(), tools.end(), [](const auto& tool) { return tool.name == "read_text_file"; }));

    JSON read = session.callTool("read_text_file", JSON::object({{"path", (folder.path() / "notes.txt").string()}}));
    EXPECT_EQ(firstText(read), "a note for the agent\n");
    EXPECT_FALSE(read.find("isError"));

    // The refusal comes back as a result with isError set and not as an exception, so callTool
    // returns normally here.
    JSON refused = session.callTool("read_text_file", JSON::object({{"path", "/etc/hostname"}}));
    ASSERT_TRUE(refused.find("isError"));
    EXPECT_EQ(*refused.find("isError"), JSON(true));
    session.connection->close();
}

TEST_F(MCPSessionTest, ALongListingStopsAfterTwentyRequestsAndKeepsEveryPage)
{
    for (const auto& [transport, name] : transports) {
        SCOPED_TRACE(name);
        MCPSession session = openMCPSession(testServer(transport), listLimit);
        auto tools = session.listTools();
        // Twenty requests bring one paged tool each, behind seven other tools: tools[7] is paged-0
        // and tools[26] is paged-19. The size is asserted because the loop below indexes up to 26.
        ASSERT_EQ(tools.size(), 7u + 20u);
        for (int page = 0; page < 20; ++page)
            EXPECT_EQ(tools[7 + page].name, "paged-" + std::to_string(page));
        EXPECT_EQ(tools[7].description, "Page 0");
        // The server's own count of list requests shows that the client stopped asking, and did
        // not merely drop later pages.
        EXPECT_EQ(firstText(session.callTool("list-requests", JSON::object())), "20");
        session.connection->close();
    }
}

TEST_F(MCPSessionTest, ATimeLimitEndsAStalledCallOnTimeAndTheSessionGoesOn)
{
    for (const auto& [transport, name] : transports) {
        SCOPED_TRACE(name);
        MCPSession session = openMCPSession(testServer(transport), listLimit);
        // Set after the session is open, so starting the server and the handshake keep their
        // thirty seconds and just the calls are cut short.
        session.callLimit = 400ms;
        auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(failureText([&] { session.callTool("stall", JSON::object()); }), "Request timed out");
        auto took = std::chrono::steady_clock::now() - started;
        // Checks that the call was not ended early. A busy machine may end it later, so the time
        // has no upper bound here.
        EXPECT_GE(took, 400ms);
        // An answer on the same session shows that the abandoned call did not block it. The count
        // is 0 because opening a session does the handshake without listing tools.
        EXPECT_EQ(firstText(session.callTool("list-requests", JSON::object())), "0");
        session.connection->close();
    }
}

// Over HTTP the time-out is time without data: a call whose server streams progress events goes
// on past it, a silent one ends with it, and the call limit stays the hard cap.
TEST_F(MCPSessionTest, AStreamingCallOutlivesTheTimeoutUntilTheCallLimit)
{
    MCPSession session = openMCPSession(testServer(Transport::httpEvents), 1s);
    // Far above what the next two calls need, so the four-second call can finish and the silent
    // one is ended by the lack of data, not by this limit.
    session.callLimit = 60s;
    EXPECT_EQ(firstText(session.callTool("progress", JSON::object({{"seconds", 4}}))), "done after 4 s");
    EXPECT_EQ(failureText([&] { session.callTool("stall", JSON::object()); }),
              "The request to 127.0.0.1 timed out: no data for 2 seconds.");
    // Now the limit is shorter than the ten seconds the call would stream for. Arriving progress
    // events do not extend it, and the text is that of the call limit, not that of missing data.
    session.callLimit = 3s;
    EXPECT_EQ(failureText([&] { session.callTool("progress", JSON::object({{"seconds", 10}})); }), "Request timed out");
    session.connection->close();
}

TEST_F(MCPSessionTest, AServerThatNeverAnswersTheHandshakeFailsToOpenOnTime)
{
    // No session is ever handed out here, so nobody can close it; TearDown then checks that the
    // process started for the failed opening is gone as well.
    std::string text = failureText([&] { openMCPSession(testServer(Transport::stdio, {"--silent"}), 500ms); });
    EXPECT_EQ(text, "The MCP server did not list its tools: Request timed out");
}

TEST_F(MCPSessionTest, ErrorAnswersBecomeMCPFailuresAndResultsAreReduced)
{
    for (const auto& [transport, name] : transports) {
        SCOPED_TRACE(name);
        MCPSession session = openMCPSession(testServer(transport, {"--banner"}), listLimit);
        // Caught here and not through failureText, because the type MCPFailure matters as well as
        // its text.
        try {
            session.callTool("fail", JSON::object());
            ADD_FAILURE() << "no failure";
        } catch (const MCPFailure& failure) {
            EXPECT_EQ(failure.message(), "MCP error -32042");
        }
        // A tool that reports isError still returns its result; the exception above is for an
        // error answer of the protocol.
        EXPECT_EQ(encodeJSON(session.callTool("structured", JSON::object())),
                  R"({"content":[{"text":"done","type":"text"}],"isError":true,"structuredContent":{"answer":42}})");
        session.connection->close();
    }
}

TEST_F(MCPSessionTest, AnAnswerPastTheCapFailsTheCallClearly)
{
    // Both transports have the same cap but word it differently: over HTTP the text names the host
    // that answered.
    const std::vector<std::pair<Transport, const char*>> cases = {
        {Transport::stdio, "The MCP server sent a message larger than 16 MiB."},
        {Transport::httpEvents, "The answer from 127.0.0.1 is larger than 16 MiB."},
        {Transport::httpJSON, "The answer from 127.0.0.1 is larger than 16 MiB."},
    };
    for (const auto& [transport, expected] : cases) {
        MCPSession session = openMCPSession(testServer(transport), listLimit);
        EXPECT_EQ(failureText([&] { session.callTool("huge", JSON::object()); }), expected);
        session.connection->close();
    }
}

TEST_F(MCPSessionTest, HTTPMessagesCarryTheSessionTheVersionAndTheConnectionsHeaders)
{
    auto target = testServer(Transport::httpEvents, {}, {{"X-Connection-Key", "key-1"}});
    MCPSession session = openMCPSession(target, listLimit);
    // The tool sends back the request headers it received as a JSON object inside the text of its
    // first content entry, hence the second parse. The names are looked up in lower case, as Node
    // reports them.
    auto headers = parseJSON(firstText(session.callTool("headers", JSON::object())));
    ASSERT_TRUE(headers);
    // The session id belongs to the HTTP connection and not to the common type. The cast gives
    // null for another transport, and the assertion stops the test before it is used.
    auto* http = dynamic_cast<HTTPConnection*>(session.connection.get());
    ASSERT_TRUE(http && http->session());
    EXPECT_EQ(*headers->find("mcp-session-id"), JSON(*http->session()));
    EXPECT_EQ(*headers->find("mcp-protocol-version"), JSON("2025-06-18"));
    EXPECT_EQ(*headers->find("x-connection-key"), JSON("key-1"));
    session.connection->close();
}

TEST_F(MCPSessionTest, ACommandThatIsNoServerFailsClearly)
{
    struct Case {
        const char* name;
        MCPTools::CommandTarget target;
        const char* message;
    };
    // The first two commands fail to start, and the spawn error is reported as it is. The third
    // does start: sh reads one line, the initialize message, and exits, so its closed output ends
    // the handshake and the text gets the prefix of a failed opening.
    const std::vector<Case> cases = {
        {"not on the PATH", {"tessaront-no-such-mcp-server", {"--stdio"}, {}}, "spawn tessaront-no-such-mcp-server ENOENT"},
        {"a missing path", {"/nonexistent/mcp-server", {}, {}}, "spawn /nonexistent/mcp-server ENOENT"},
        {"a program that ends without answering", {"sh", {"-c", "read line"}, {}},
         "The MCP server did not list its tools: Connection closed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureText([&] { listMCPServerTools(c.target, listLimit); }), c.message);
    }
}

}
}
