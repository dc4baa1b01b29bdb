// Test label: guard
// Job connections opened for the guard against real MCP servers: the reference server over
// standard I/O and over HTTP, and the connector tests' own server.
#include "TessarontRunner/guard/GuardUpstreams.h"

#include "TessarontRunner/connectors/SchemaError.h"
#include "TessarontRunner/guard/LocalGuardProxy.h"
#include "TessarontRunner/guard/MCPUpstream.h"
#include "foundation/crypto/SHA256.h"
#include "tests/TessarontRunner/connectors/MCPPeers.h"
#include "tests/support/MemorySecretStore.h"
#include "tests/support/Requirements.h"
#include "foundation/net/URLRules.h"

#include <gtest/gtest.h>

namespace tessaront {
namespace {

using namespace std::chrono_literals;

const auto* loopbackOnly = testing::AddGlobalTestEnvironment(new test::LoopbackOnlyNetwork);

std::string quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

JobConnector connection(std::string id, std::string source, ConnectorKind kind = ConnectorKind::mcp) {
    JobConnector c;
    c.id = std::move(id);
    c.name = "Everything";
    c.kind = std::move(kind);
    c.source = std::move(source);
    c.groups = {ToolMode::alwaysAllow, ToolMode::alwaysAllow};
    return c;
}

std::string resultText(const JSON& result) {
    const JSON* content = result.find("content");
    if (!content || !content->arrayValue() || content->arrayValue()->empty())
        return "<no content> " + result.text();
    return *content->arrayValue()->front().find("text")->stringValue();
}

class GuardUpstreamsTest : public testing::Test {
protected:
    void TearDown() override {
        m_servers.clear();
        EXPECT_EQ(test::runningPeerServers(), std::vector<std::string>{}) << "a server outlived its guard";
    }

    std::string everythingCommand() const {
        return quoted(test::nodeExecutable()) + " " + quoted(test::everythingServer) + " stdio";
    }
    void allow(const std::string& id, const std::string& command) { ConnectorSecrets(m_store).allowCommand(id, command); }

    MemorySecretStore m_store;
    std::vector<std::unique_ptr<test::PeerServer>> m_servers;
};

TEST_F(GuardUpstreamsTest, AllowedCommandServerThroughTheGuard) {
    allow("c1", everythingCommand());
    ConnectorSecret secret = *ConnectorSecrets(m_store).read("c1");
    secret.env = "GUARD_TEST_KEY";
    secret.value = "k-123";
    ConnectorSecrets(m_store).write("c1", secret);

    JobConnector everything = connection("c1", "  " + everythingCommand() + "\n");
    everything.tools = {{"echo", ToolMode::alwaysAllow, std::nullopt, std::nullopt}};
    auto guard = LocalGuardProxy::make({everything}, {}, nullptr, GuardUpstreams::opener(m_store));
    guard->start();
    std::vector<std::string> names;
    for (const auto& tool : guard->listTools())
        names.push_back(*tool.find("name")->stringValue());
    EXPECT_NE(std::find(names.begin(), names.end(), "everything__echo"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "everything__get-env"), names.end());

    // Unconfirmed, so held; an approval lets exactly that call through.
    JSON arguments = JSON::object({{"message", "hello"}});
    EXPECT_EQ(guard->call("everything__echo", arguments).member("isError"), JSON(true));
    guard->stop();

    auto approved = LocalGuardProxy::make({everything}, {{"c1", "echo", GuardRules::argumentsHash(arguments)}, {"c1", "get-env", GuardRules::argumentsHash(JSON::object())}},
                                          nullptr, GuardUpstreams::opener(m_store));
    approved->start();
    EXPECT_EQ(resultText(approved->call("everything__echo", arguments)), "Echo: hello");
    std::string environment = resultText(approved->call("everything__get-env", std::nullopt));
    EXPECT_NE(environment.find("GUARD_TEST_KEY"), std::string::npos) << environment;
    EXPECT_NE(environment.find("k-123"), std::string::npos) << environment;
    auto summary = approved->stop();
    EXPECT_TRUE(summary.unavailable.empty());
    EXPECT_TRUE(test::runningPeerServers().empty()) << "stopping the guard stops the server";
}

TEST_F(GuardUpstreamsTest, ConnectionsThatDoNotOpen) {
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

TEST_F(GuardUpstreamsTest, EmptyKeyAddsNoVariable) {
    allow("c1", everythingCommand());
    ConnectorSecret secret = *ConnectorSecrets(m_store).read("c1");
    secret.env = "GUARD_TEST_KEY";
    secret.value = "";
    ConnectorSecrets(m_store).write("c1", secret);
    auto upstream = MCPUpstream::openCommand(connection("c1", everythingCommand()), secret, 30s);
    auto tool = std::find_if(upstream.tools.begin(), upstream.tools.end(), [](const auto& t) { return t.name == "get-env"; });
    ASSERT_NE(tool, upstream.tools.end());
    EXPECT_EQ(resultText(upstream.call(*tool, JSON::object())).find("GUARD_TEST_KEY"), std::string::npos);
    upstream.close();
}

TEST_F(GuardUpstreamsTest, ServerWhoseListingFailsIsStoppedFirst) {
    const std::filesystem::path script = TESSARONT_SOURCE_DIR "/tests/support/guard/list-fails-server.mjs";
    std::string command = quoted(test::nodeExecutable()) + " " + quoted(script);
    allow("pages", command);
    auto guard = LocalGuardProxy::make({connection("pages", command)}, {}, nullptr, GuardUpstreams::opener(m_store));
    guard->start();
    auto summary = guard->stop();
    ASSERT_EQ(summary.unavailable.size(), 1u);
    EXPECT_TRUE(summary.unavailable[0].starts_with("Everything: ")) << summary.unavailable[0];
    // Its process was ended when the listing failed, before the guard went on.
    bool running = false;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        if (entry.path().filename().string().find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream file(entry.path() / "cmdline");
        std::string line((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::ifstream statFile(entry.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
        auto afterName = stat.rfind(')');
        bool zombie = afterName != std::string::npos && stat.size() > afterName + 2 && stat[afterName + 2] == 'Z';
        running = running || (line.find("list-fails-server.mjs") != std::string::npos && !zombie);
    }
    EXPECT_FALSE(running);
}

TEST_F(GuardUpstreamsTest, ServerAtAnAddressWithItsKey) {
    std::string line;
    auto& server = m_servers.emplace_back(std::make_unique<test::PeerServer>(std::vector<std::string>{test::testServer.string(), "--http", "--json"}));
    (void)server;
    line = m_servers.back()->waitForLine("listening ");
    std::string url = "http://127.0.0.1:" + line.substr(line.find(' ') + 1) + "/mcp";
    // The test server's listing never ends, so the session is opened straight, as the opener does.
    ConnectorSecret secret;
    secret.header = "X-Key";
    secret.value = "abc";
    secret.origin = *URLRules::origin(url);
    auto headers = GuardUpstreams::boundKeyHeaders("c1", url, secret);
    EXPECT_EQ(headers, (std::map<std::string, std::string>{{"X-Key", "abc"}}));
    MCPSession session = openMCPSession(MCPTools::HTTPTarget{url, headers}, 30s);
    JSON seen = session.callTool("headers", JSON::object());
    EXPECT_NE(seen.text().find("abc"), std::string::npos) << seen.text();
    session.connection->close();

    secret.origin = "https://elsewhere.example";
    try {
        GuardUpstreams::boundKeyHeaders("c1", url, secret);
        ADD_FAILURE() << "a key bound elsewhere was sent";
    } catch (const SchemaError& error) {
        EXPECT_EQ(error.message(), "The key of this connection was set for https://elsewhere.example, not " +
                                       *URLRules::origin(url) + ". Set it again in Tessaront on this computer.");
    }
}

TEST_F(GuardUpstreamsTest, ReferenceServerOverHTTP) {
    if (!test::LoopbackOnlyNetwork::isolated())
        return test::missingRequirement("a loopback-only network namespace");
    int port = test::freeLoopbackPort();
    m_servers.push_back(std::make_unique<test::PeerServer>(std::vector<std::string>{test::everythingServer, "streamableHttp"},
                                                           Environment{{"PORT", std::to_string(port)}}));
    m_servers.back()->waitForLine("listening on port");
    JobConnector everything = connection("web", "http://127.0.0.1:" + std::to_string(port) + "/mcp");
    JSON arguments = JSON::object({{"message", "over http"}});
    auto guard = LocalGuardProxy::make({everything}, {{"web", "echo", GuardRules::argumentsHash(arguments)}}, nullptr,
                                       GuardUpstreams::opener(m_store));
    guard->start();
    EXPECT_EQ(resultText(guard->call("everything__echo", arguments)), "Echo: over http");
    EXPECT_TRUE(guard->stop().unavailable.empty());
}

TEST(GraphQLUpstreamTest, CallsAreAnsweredAsNotAvailable) {
    auto upstream = MCPUpstream::graphQL({{"viewer", std::string("query viewer"), std::nullopt, std::nullopt}});
    EXPECT_EQ(upstream.call(upstream.tools[0], JSON::object()).text(),
              R"({"content":[{"text":"GraphQL calls are not available in this runner yet.","type":"text"}],"isError":true})");
}

}
}
