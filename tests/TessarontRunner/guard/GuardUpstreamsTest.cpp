// Job connections opened for the guard against real MCP servers (the reference server over
// standard I/O and over HTTP, and the connector tests' own server), a REST API that records
// every request, and a GraphQL schema file.
#include "TessarontRunner/guard/GuardUpstreams.h"

#include "TessarontRunner/schema/GraphQLTools.h"
#include "TessarontRunner/schema/OpenAPITools.h"
#include "TessarontRunner/schema/SchemaDocuments.h"
#include "TessarontRunner/connectors/SchemaError.h"
#include "TessarontRunner/guard/LocalGuardProxy.h"
#include "TessarontRunner/guard/MCPUpstream.h"
#include "foundation/crypto/SHA256.h"
#include "tests/TessarontRunner/mcp/MCPPeers.h"
#include "tests/support/PeerProcess.h"
#include "foundation/net/HTTPClient.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/MemorySecretStore.h"
#include "tests/support/Requirements.h"
#include "foundation/net/URLRules.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>

namespace tessaront {
namespace {

using namespace std::chrono_literals;

// Registration happens during static initialisation, before gtest starts running tests, so the
// environment is set up ahead of the first one. GoogleTest takes ownership of the pointer, so
// nothing here may delete it. The variable exists to give the call a place at namespace scope.
const auto* loopbackOnly = testing::AddGlobalTestEnvironment(new test::LoopbackOnlyNetwork(__FILE__));

// Quotes keep a path with spaces together as one argument of the command line. Quotes inside the
// path itself are not escaped.
std::string quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

// The fixed name "Everything" decides the served names, so the tool "echo" becomes
// "everything__echo", and it also prefixes each reason in the summary's list of unavailable
// connections.
JobConnector connection(std::string id, std::string source, ConnectorKind kind = ConnectorKind::mcp) {
    JobConnector c;
    c.id = std::move(id);
    c.name = "Everything";
    c.kind = std::move(kind);
    c.source = std::move(source);
    // Both groups allow calls, so a call that is still held in these tests is held for another
    // reason, such as a tool that was never confirmed.
    c.groups = {ToolMode::alwaysAllow, ToolMode::alwaysAllow};
    return c;
}

// Reads the first content item, which is expected to carry a text. A result without content gives
// back a marker and the whole JSON, so a failed comparison shows what arrived instead.
std::string resultText(const JSON& result) {
    const JSON* content = result.find("content");
    if (!content || !content->arrayValue() || content->arrayValue()->empty())
        return "<no content> " + result.text();
    return *content->arrayValue()->front().find("text")->stringValue();
}

class GuardUpstreamsTest : public testing::Test {
protected:
    // The test's own servers must go first. What still runs after that was started by a guard or
    // an upstream and not ended by it, and the check would otherwise report the servers in
    // m_servers too.
    void TearDown() override {
        m_servers.clear();
        EXPECT_EQ(test::runningPeerServers(), std::vector<std::string>{}) << "a server outlived its guard";
    }

    // The permission and the connection's source both use this text, because a command runs only
    // if it matches the one that was allowed for that connection id.
    std::string everythingCommand() const {
        return quoted(test::nodeExecutable()) + " " + quoted(test::everythingServer) + " stdio";
    }
    void allow(const std::string& id, const std::string& command) { ConnectorSecrets(m_store).allowCommand(id, command); }

    // The openers read this store while a guard runs, so a test can change a secret between two
    // calls and see the effect.
    MemorySecretStore m_store;
    std::vector<std::unique_ptr<test::PeerServer>> m_servers;
};

// Two guards run one after the other, because approvals are handed over when a guard is made: the
// first has none and holds the call, the second has them and lets it through.
TEST_F(GuardUpstreamsTest, AllowedCommandServerThroughTheGuard) {
    allow("c1", everythingCommand());
    // The record is read back and extended rather than built anew, so that it still holds what
    // allowCommand put there when it is written again.
    ConnectorSecret secret = *ConnectorSecrets(m_store).read("c1");
    secret.env = "GUARD_TEST_KEY";
    secret.value = "k-123";
    ConnectorSecrets(m_store).write("c1", secret);

    // Two spaces in front and a line break behind must not count as an edit: the command still has
    // to match the allowed one. A real change, such as an added " --more", is refused in the next
    // test.
    JobConnector everything = connection("c1", "  " + everythingCommand() + "\n");
    // The mode allows the tool, but the third value, the confirmed fingerprint, is missing. That
    // makes the tool unconfirmed, which outweighs the mode.
    everything.tools = {{"echo", ToolMode::alwaysAllow, std::nullopt, std::nullopt}};
    auto guard = LocalGuardProxy::make({everything}, {}, nullptr, GuardUpstreams::opener(m_store));
    guard->start();
    std::vector<std::string> names;
    for (const auto& tool : guard->listTools())
        names.push_back(*tool.find("name")->stringValue());
    // Served names join the connection's name in lower case and the tool's name with two
    // underscores. The hyphen in "get-env" is kept.
    EXPECT_NE(std::find(names.begin(), names.end(), "everything__echo"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "everything__get-env"), names.end());

    // Unconfirmed, so held; an approval lets exactly that call through.
    JSON arguments = JSON::object({{"message", "hello"}});
    EXPECT_EQ(guard->call("everything__echo", arguments).member("isError"), JSON(true));
    guard->stop();

    // An approval names the connection id, the tool as its server calls it (not the served name)
    // and the hash of the arguments. All three have to match the call.
    auto approved = LocalGuardProxy::make({everything}, {{"c1", "echo", GuardRules::argumentsHash(arguments)}, {"c1", "get-env", GuardRules::argumentsHash(JSON::object())}},
                                          nullptr, GuardUpstreams::opener(m_store));
    approved->start();
    EXPECT_EQ(resultText(approved->call("everything__echo", arguments)), "Echo: hello");
    // Absent arguments are treated as an empty object, so this call matches the approval made with
    // the hash of {}.
    std::string environment = resultText(approved->call("everything__get-env", std::nullopt));
    // The tool reports the environment of the server process, which shows that the secret's env
    // and value reached it as a variable.
    EXPECT_NE(environment.find("GUARD_TEST_KEY"), std::string::npos) << environment;
    EXPECT_NE(environment.find("k-123"), std::string::npos) << environment;
    auto summary = approved->stop();
    EXPECT_TRUE(summary.unavailable.empty());
    // Checked while the guard object still exists, so it is stop() and not the destructor that has
    // to end the process.
    EXPECT_TRUE(test::runningPeerServers().empty()) << "stopping the guard stops the server";
}

// A connection that cannot be opened does not make start() fail. The guard runs on without its
// tools, and stop() reports the reason behind the connection's name.
TEST_F(GuardUpstreamsTest, ConnectionsThatDoNotOpen) {
    // Permission is stored for the id "edited" alone. The case "none" uses the very same command
    // and is still refused, so a permission does not carry over to another connection.
    allow("edited", everythingCommand());
    struct Case {
        const char* name;
        JobConnector connector;
        std::string text;
    } cases[] = {
        {"no secret on this computer", connection("none", everythingCommand()),
         "Everything: This computer has not allowed the command of this connection."},
        {"command edited after it was allowed", connection("edited", everythingCommand() + " --more"),
         "Everything: This computer has not allowed the command of this connection."},
        {"unknown kind", connection("k", everythingCommand(), ConnectorKind("ftp")), "Everything: The kind ftp is unknown."},
        {"a leading space makes an address a command", connection("sp", " http://127.0.0.1:1/mcp"),
         "Everything: This computer has not allowed the command of this connection."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto guard = LocalGuardProxy::make({c.connector}, {}, nullptr, GuardUpstreams::opener(m_store));
        guard->start();
        EXPECT_TRUE(guard->listTools().empty());
        EXPECT_EQ(guard->stop().unavailable, std::vector<std::string>{c.text});
    }
}

// The upstream is opened directly, with no guard in between, so the call to "get-env" needs
// neither a confirmation nor an approval.
TEST_F(GuardUpstreamsTest, EmptyKeyAddsNoVariable) {
    allow("c1", everythingCommand());
    ConnectorSecret secret = *ConnectorSecrets(m_store).read("c1");
    secret.env = "GUARD_TEST_KEY";
    secret.value = "";
    ConnectorSecrets(m_store).write("c1", secret);
    auto upstream = MCPUpstream::openCommand(connection("c1", everythingCommand()), secret, 30s);
    auto tool = std::find_if(upstream.tools.begin(), upstream.tools.end(), [](const auto& t) { return t.name == "get-env"; });
    // Must stop the test here, since the iterator is dereferenced in the next step.
    ASSERT_NE(tool, upstream.tools.end());
    // The search is for the variable's name, because an empty value could not be told apart in the
    // text: a line "GUARD_TEST_KEY=" would count as a failure.
    EXPECT_EQ(resultText(upstream.call(*tool, JSON::object(), {})).find("GUARD_TEST_KEY"), std::string::npos);
    // No guard owns this upstream, so the test has to close it itself; otherwise its server would
    // still run when TearDown looks.
    upstream.close();
}

// This server starts but fails when asked for its tools, so the process already exists at the
// moment the connection is given up and has to be ended on that path too.
TEST_F(GuardUpstreamsTest, ServerWhoseListingFailsIsStoppedFirst) {
    const std::filesystem::path script = TESSARONT_SOURCE_DIR "/tests/support/guard/list-fails-server.mjs";
    std::string command = quoted(test::nodeExecutable()) + " " + quoted(script);
    allow("pages", command);
    auto guard = LocalGuardProxy::make({connection("pages", command)}, {}, nullptr, GuardUpstreams::opener(m_store));
    guard->start();
    auto summary = guard->stop();
    // The size is asserted first because the next line reads element 0.
    ASSERT_EQ(summary.unavailable.size(), 1u);
    EXPECT_TRUE(summary.unavailable[0].starts_with("Everything: ")) << summary.unavailable[0];
    // Its process was ended when the listing failed, before the guard went on.
    bool running = false;
    // Looks through the running processes for the script's file name in their command lines, so
    // the process is found whoever started it.
    for (const auto& process : test::runningProcesses())
        running = running || process.command.find("list-fails-server.mjs") != std::string::npos;
    EXPECT_FALSE(running);
}

// A key is bound to the origin it was set for. Here it belongs to another origin than the
// server's, so the connection must fail to open although the server is running and reachable.
TEST_F(GuardUpstreamsTest, ServerAtAnAddressWithItsKey) {
    auto& server = m_servers.emplace_back(std::make_unique<test::PeerServer>(std::vector<std::string>{test::testServer.string(), "--http", "--json"}));
    std::string line = server->waitForLine("listening ");
    std::string url = "http://127.0.0.1:" + line.substr(line.find(' ') + 1) + "/mcp";
    ConnectorSecret secret;
    secret.header = "X-Key";
    secret.value = "abc";
    secret.origin = "https://elsewhere.example";
    ConnectorSecrets(m_store).write("c1", secret);
    auto guard = LocalGuardProxy::make({connection("c1", url)}, {}, nullptr, GuardUpstreams::opener(m_store));
    guard->start();
    // The message names both origins, the one stored with the key and the one of the address
    // without its path, so the expected text has to be put together at run time.
    EXPECT_EQ(guard->stop().unavailable,
              std::vector<std::string>{"Everything: The key of this connection was set for https://elsewhere.example, not " +
                                       *URLRules::origin(url) + ". Set it again in Tessaront on this computer."})
        << "refused before any session is opened";
}

// An MCP server that answers a call with an endless stream of events: a guard stopped during the
// call used to wait for the 120 s call limit; the job's result waited with it.
TEST_F(GuardUpstreamsTest, AStopEndsACallThatStreamsWithoutEnd) {
    auto& server = m_servers.emplace_back(std::make_unique<test::PeerServer>(std::vector<std::string>{test::testServer.string(), "--http"}));
    std::string line = server->waitForLine("listening ");
    std::string url = "http://127.0.0.1:" + line.substr(line.find(' ') + 1) + "/mcp";
    JSON arguments = JSON::object({{"seconds", 600}});
    // The server does not list the tool that streams; the guard is told of it.
    UpstreamOpener open = [&](const JobConnector&) {
        // This is a real session over HTTP, so the stop has to break off a real network read and
        // not a fake one.
        Upstream upstream = MCPUpstream::fromSession(openMCPSession(MCPTools::HTTPTarget{url, {}}, 20s));
        upstream.tools.push_back({"progress", std::nullopt, JSON::object({{"type", "object"}}), std::nullopt});
        return upstream;
    };
    // The added tool has no policy and would be held as unconfirmed. The approval for exactly
    // these arguments lets the call reach the server.
    auto guard = LocalGuardProxy::make({connection("c1", url)}, {{"c1", "progress", GuardRules::argumentsHash(arguments)}},
                                       nullptr, open);
    std::string endpoint = guard->start();
    // As the agent calls it: through the guard's endpoint.
    auto call = std::async(std::launch::async, [&] {
        HTTPRequest request;
        request.method = "POST";
        request.url = endpoint;
        request.headers.set("Authorization", "Bearer " + guard->token());
        request.headers.set("Content-Type", "application/json");
        // The agent uses the served name, while the approval above uses the server's own name
        // "progress".
        request.body = encodeJSON(JSON::object({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/call"},
                                                {"params", JSON::object({{"name", "everything__progress"}, {"arguments", arguments}})}}));
        return HTTPClient().send(request);
    });
    // The events keep coming; the call does not end by itself.
    if (call.wait_for(1s) != std::future_status::timeout)
        FAIL() << "ended by itself: " << call.get().body;
    auto started = std::chrono::steady_clock::now();
    guard->stop();
    // The bound lies well under the 120 s call limit and the 600 seconds asked for, so neither of
    // them can be what ended the call in time.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
    // get() would block for as long as the call runs, so the test first makes sure that the answer
    // is there.
    ASSERT_EQ(call.wait_for(20s), std::future_status::ready);
    auto answer = parseJSON(call.get().body);
    ASSERT_TRUE(answer);
    const JSON* result = answer->find("result");
    ASSERT_TRUE(result);
    // A call that was cut off is still answered as a tool result with isError set, not as a
    // JSON-RPC error, so the agent gets a text it can read.
    EXPECT_EQ(result->member("isError"), JSON(true));
    EXPECT_TRUE(resultText(*result).starts_with("The call failed: ")) << resultText(*result);
}

TEST_F(GuardUpstreamsTest, ReferenceServerOverHTTP) {
    if (!test::LoopbackOnlyNetwork::isolated())
        return test::missingRequirement("a loopback-only network namespace");
    // This server is told its port through the PORT variable, so a free one has to be found before
    // it starts.
    int port = test::freeLoopbackPort();
    m_servers.push_back(std::make_unique<test::PeerServer>(std::vector<std::string>{test::everythingServer, "streamableHttp"},
                                                           Environment{{"PORT", std::to_string(port)}}));
    // Starting the guard before the server listens would leave the connection unavailable and its
    // tool unserved.
    m_servers.back()->waitForLine("listening on port");
    // An address needs no allowed command, and a connection without a key needs no secret, so
    // nothing is put into the store for "web".
    JobConnector everything = connection("web", "http://127.0.0.1:" + std::to_string(port) + "/mcp");
    JSON arguments = JSON::object({{"message", "over http"}});
    auto guard = LocalGuardProxy::make({everything}, {{"web", "echo", GuardRules::argumentsHash(arguments)}}, nullptr,
                                       GuardUpstreams::opener(m_store));
    guard->start();
    EXPECT_EQ(resultText(guard->call("everything__echo", arguments)), "Echo: over http");
    EXPECT_TRUE(guard->stop().unavailable.empty());
}

// A job connection whose tools are all confirmed as the document gives them, so calls pass.
JobConnector confirmed(std::string id, std::string name, ConnectorKind kind, std::string source,
                       const std::vector<ToolDescriptor>& tools) {
    // connection() names everything "Everything"; the next line replaces that, so the served names
    // follow the given name, as in "shop__get_item" for "Shop".
    JobConnector c = connection(std::move(id), std::move(source), std::move(kind));
    c.name = std::move(name);
    for (const auto& t : tools)
        c.tools.push_back({t.name, ToolMode::alwaysAllow, t.fingerprint(), std::nullopt});
    return c;
}

// Keeps the order of the guard's listing; a caller that compares the whole list sorts it first if
// the order does not matter.
std::vector<std::string> listedNames(LocalGuardProxy& guard) {
    std::vector<std::string> names;
    for (const auto& tool : guard.listTools())
        names.push_back(*tool.find("name")->stringValue());
    return names;
}

// The document names no server, so the API's address has to come from where the document was
// downloaded.
const char* const shopDocument = R"({"openapi":"3.0.0","paths":{
  "/items/{id}":{"get":{"operationId":"get_item","parameters":[{"name":"id","in":"path"},{"name":"q","in":"query"}]}},
  "/items":{"post":{"operationId":"create_item","requestBody":{"content":{"application/json":{"schema":{"type":"object"}}}}}}}})";

// The OpenAPI document is downloaded from the API itself, which records every request.
TEST_F(GuardUpstreamsTest, RestConnectionThroughTheGuard) {
    test::LoopbackHTTPServer api([](const test::ServerRequest& request) {
        if (request.path == "/docs/openapi.json")
            return test::ServerResponse::json(200, shopDocument);
        return test::ServerResponse::json(200, R"({"ok":true})");
    });
    // No origin is set here. The first use binds the key to the origin of the document.
    ConnectorSecret secret;
    secret.header = "X-Key";
    secret.value = "k-1";
    ConnectorSecrets(m_store).write("r1", secret);
    // Built from the same text the server hands out, so the fingerprints agree with those of the
    // tools the guard derives. With any difference the calls below would be held instead of sent.
    auto tools = OpenAPITools::openAPITools(*parseJSON(shopDocument), std::nullopt);
    JobConnector shop = confirmed("r1", "Shop", ConnectorKind::rest, api.url() + "/docs/openapi.json", tools);

    auto guard = LocalGuardProxy::make({shop}, {}, nullptr, GuardUpstreams::opener(m_store));
    guard->start();
    auto names = listedNames(*guard);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"shop__create_item", "shop__get_item"}));
    // The result's text is the status line, an empty line and the body as received.
    EXPECT_EQ(guard->call("shop__get_item", JSON::object({{"id", "a/b"}, {"q", "x&y"}})).text(),
              R"({"content":[{"text":"HTTP 200\n\n{\"ok\":true}","type":"text"}]})");
    EXPECT_FALSE(guard->call("shop__create_item", JSON::object({{"body", JSON::object({{"n", 1}})}})).find("isError"));

    // The key moved to another server after the guard started: the next call is refused before
    // anything is sent.
    secret.origin = "https://elsewhere.example";
    // The guard is already running, so the refusal below comes about only if the stored secret is
    // looked at again for the call.
    ConnectorSecrets(m_store).write("r1", secret);
    JSON refused = guard->call("shop__get_item", JSON::object({{"id", "1"}}));
    EXPECT_EQ(refused.member("isError"), JSON(true));
    EXPECT_NE(refused.text().find("The key of this connection was set for https://elsewhere.example"), std::string::npos)
        << refused.text();
    // A refused call leaves the connection available; the list is for connections that did not
    // open.
    EXPECT_TRUE(guard->stop().unavailable.empty());

    auto requests = api.requests();
    // One download and two calls make three. A fourth request would mean that the refused call
    // reached the API.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].target, "/docs/openapi.json");
    EXPECT_EQ(requests[0].header("X-Key"), "k-1") << "the key is bound to the document's origin on first use";
    EXPECT_EQ(requests[1].method, "GET");
    // The slash in "a/b" is encoded so that the id stays one path segment, and the "&" in "x&y" so
    // that it does not begin another query parameter.
    EXPECT_EQ(requests[1].target, "/items/a%2Fb?q=x%26y");
    EXPECT_EQ(requests[1].header("X-Key"), "k-1");
    EXPECT_EQ(requests[2].method, "POST");
    EXPECT_EQ(requests[2].target, "/items");
    // The value of the "body" argument is sent as it is, without the argument's name around it.
    EXPECT_EQ(requests[2].body, R"({"n":1})");
    EXPECT_EQ(requests[2].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[2].header("X-Key"), "k-1");
}

// A document on this computer names the API; a key bound to another origin is never sent to it.
TEST_F(GuardUpstreamsTest, RestDocumentFromAFileWithAKeyBoundElsewhere) {
    test::LoopbackHTTPServer api([](const test::ServerRequest&) { return test::ServerResponse::json(200, "{}"); });
    // The API's port is known only at run time, so the server address is put into the document
    // here.
    std::string text = R"({"openapi":"3.1.0","servers":[{"url":")" + api.url() +
                       R"(/v1"}],"paths":{"/ping":{"get":{"operationId":"ping"}}}})";
    auto file = std::filesystem::path(testing::TempDir()) / "guard-rest-openapi.JSON";
    // The temporary stream is destroyed at the end of this statement, which writes out and closes
    // the file before a guard opens it.
    std::ofstream(file) << text;
    for (bool boundElsewhere : {false, true}) {
        SCOPED_TRACE(boundElsewhere ? "bound elsewhere" : "bound to the API");
        ConnectorSecret secret;
        secret.header = "Authorization";
        secret.value = "Bearer t";
        secret.origin = boundElsewhere ? "http://127.0.0.1:1" : *URLRules::origin(api.url());
        ConnectorSecrets(m_store).write("f1", secret);
        auto tools = OpenAPITools::openAPITools(*parseJSON(text), std::nullopt);
        auto guard = LocalGuardProxy::make({confirmed("f1", "Pinger", ConnectorKind::rest, file.string(), tools)}, {},
                                           nullptr, GuardUpstreams::opener(m_store));
        guard->start();
        // The tools are listed in both rounds, since reading a local document needs no key. The
        // binding matters once a call is to be sent.
        EXPECT_EQ(listedNames(*guard), std::vector<std::string>{"pinger__ping"});
        JSON result = guard->call("pinger__ping", std::nullopt);
        // Compares two truth values: the call must fail when the key is bound elsewhere and must
        // succeed when it is not.
        EXPECT_EQ(result.member("isError") == JSON(true), boundElsewhere) << result.text();
        guard->stop();
    }
    auto requests = api.requests();
    ASSERT_EQ(requests.size(), 1u) << "nothing reaches the API with a key bound elsewhere";
    // The path "/v1" of the server address comes before the operation's path "/ping".
    EXPECT_EQ(requests[0].target, "/v1/ping");
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer t");
}

TEST_F(GuardUpstreamsTest, GraphQLConnectionsListButRefuseCalls) {
    const std::string sdl = "type Query { viewer: String }\ntype Mutation { like(id: ID!): Boolean }\n";
    auto file = std::filesystem::path(testing::TempDir()) / "guard-schema.graphql";
    // The file starts with blank space that the text parsed below lacks. The tools must still have
    // the same fingerprints, or the calls would be held and give another answer.
    std::ofstream(file) << "\n  " << sdl;
    auto tools = GraphQLTools::toolsFromSDL(sdl);
    // One field of Query and one of Mutation make two tools.
    ASSERT_EQ(tools.size(), 2u);
    auto guard = LocalGuardProxy::make({confirmed("g1", "Graph", ConnectorKind::graphql, file.string(), tools)}, {},
                                       nullptr, GuardUpstreams::opener(m_store));
    guard->start();
    auto names = listedNames(*guard);
    ASSERT_EQ(names.size(), 2u);
    for (const auto& name : names)
        EXPECT_EQ(guard->call(name, JSON::object()).text(),
                  R"({"content":[{"text":"GraphQL calls are not available in this runner yet.","type":"text"}],"isError":true})");
    // A call that cannot be carried out does not make the connection count as unavailable.
    EXPECT_TRUE(guard->stop().unavailable.empty());
}

// Without a guard the upstream gives the very same text as in the test above, so the guard passes
// that result on unchanged.
TEST(GraphQLUpstreamTest, CallsAreAnsweredAsNotAvailable) {
    auto upstream = MCPUpstream::graphQL({{"viewer", std::string("query viewer"), std::nullopt, std::nullopt}});
    EXPECT_EQ(upstream.call(upstream.tools[0], JSON::object(), {}).text(),
              R"({"content":[{"text":"GraphQL calls are not available in this runner yet.","type":"text"}],"isError":true})");
}

}
}
