// The runner loop's discovery round with the real discoverer against the fake cloud: one tick,
// paused, posts the tools of an MCP server started as an allowed command, of a REST API from its
// OpenAPI document and of a live GraphQL endpoint, why a too large document was not read, and that
// an OAuth-protected MCP server waits for a sign-in.
#include "TessarontRunner/discovery/ConnectorDiscoverer.h"
#include "TessarontRunner/jobs/JobRunning.h"
#include "TessarontRunner/loop/HTTPRunnerAPI.h"
#include "TessarontRunner/loop/RunnerLog.h"
#include "TessarontRunner/loop/RunnerLoop.h"
#include "contracts/Records.h"
#include "tests/TessarontRunner/mcp/MCPPeers.h"
#include "tests/support/FakeCloud.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/PinnedNode.h"
#include "tests/support/MemorySecretStore.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace tessaront {
namespace {

using namespace std::chrono_literals;
using test::FakeCloud;
using Call = FakeCloud::Call;

const std::filesystem::path peers = TESSARONT_TEST_PEERS_DIR;
// The initializer registers the environment before main runs; googletest then owns the object, so
// nothing here deletes it.
const auto* loopbackOnly = testing::AddGlobalTestEnvironment(new test::LoopbackOnlyNetwork(__FILE__));

std::string fileText(const std::filesystem::path& path)
{
    // Binary mode keeps the document's bytes as they are on disk, with no newline translation.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// No test here queues a job, so reaching either method means the loop ran something it was never
// given.
class NoJobs final : public JobRunning {
public:
    JSON run(const Job&, std::stop_token) override { throw std::runtime_error("no job was queued"); }
    JSON runWithSteps(const Job&, const StepHandler&, std::stop_token) override { throw std::runtime_error("no job was queued"); }
};

class LinesLog final : public RunnerLog {
public:
    // Being noexcept, an allocation failure while storing the line would end the process instead
    // of reaching the loop.
    void write(std::string_view message) noexcept override
    {
        std::lock_guard lock(m_mutex);
        m_lines.emplace_back(message);
    }
    std::vector<std::string> lines() const
    {
        // The copy is made while the lock is held, so a caller can go through the lines while
        // others are still being written.
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// A discovery without a tools array, such as one that holds only an error, gives an empty list, so
// the size checks fail instead of a null pointer being followed. Each tool that is listed must
// have a string name.
std::vector<std::string> toolNames(const JSON& discovery)
{
    std::vector<std::string> names;
    if (const JSON* tools = discovery.find("tools"); tools && tools->arrayValue())
        for (const JSON& tool : *tools->arrayValue())
            names.push_back(*tool.find("name")->stringValue());
    return names;
}

TEST(DiscoveryPassTest, APausedTickPostsTheToolsOfEveryKindOfConnection)
{
    test::TemporaryFolder folder;
    auto sdl = folder.path() / "schema.graphql";
    // Two query fields and one mutation make the three tools expected further down. The temporary
    // stream closes at the end of the statement, so the schema is on disk before the server that
    // reads it starts.
    std::ofstream(sdl) << "type Query { viewer: String \"One repository\" repository(name: String!): String }\n"
                          "type Mutation { star(id: ID!): Boolean }\n";
    test::PeerServer graphql({(std::filesystem::path(TESSARONT_SOURCE_DIR) / "tests/support/graphql/introspection-server.mjs").string(),
                              sdl.string()});
    auto line = graphql.waitForLine("listening ");
    // The marker "listening " is ten characters long, so a line ending in "listening 4000" leaves
    // "4000" as the port.
    auto graphqlURL = "http://127.0.0.1:" + line.substr(line.find("listening ") + 10) + "/graphql";

    // An MCP server behind the SDK's OAuth support: it answers 401 with a resource-metadata challenge.
    test::PeerServer oauth({(std::filesystem::path(TESSARONT_SOURCE_DIR) / "tests/support/mcp/oauth-server.mjs").string()});
    auto oauthLine = oauth.waitForLine("listening ");
    auto oauthURL = "http://127.0.0.1:" + oauthLine.substr(oauthLine.find("listening ") + 10) + "/mcp";

    const std::string petstore = fileText(peers / "@readme/oas-examples/3.0/yaml/petstore.yaml");
    const std::string github = fileText(peers / "@octokit/openapi/generated/api.github.com.json");
    // The handler holds both texts by reference; they are declared first and so outlive the
    // server. Any path other than /petstore.yaml gets the large document.
    test::LoopbackHTTPServer documents([&](const test::ServerRequest& request) {
        test::ServerResponse response;
        response.body = request.path == "/petstore.yaml" ? petstore : github;
        return response;
    });

    FakeCloud cloud;
    cloud.addRunner("runner-1", "token-1");
    HTTPClient client;
    HTTPRunnerAPI api(cloud.url(), "token-1", client);
    NoJobs jobs;
    LinesLog log;
    MemorySecretStore secrets;
    const std::string command = test::nodeExecutable().string() + " " + test::everythingServer.string() + " stdio";
    // The permission is stored for this connector id with this exact command text, and the same
    // string is used as the connector's source below.
    ConnectorSecrets(secrets).allowCommand("c-mcp", command);
    auto discoverer = ConnectorDiscoverer::standard(secrets);
    // The loop calls the discoverer through a reference, so the discoverer has to be declared
    // before the loop and outlive it.
    RunnerLoop loop(api, jobs, "dev", "linux",
                    [&](const PendingConnector& connector, std::stop_token stop) { return discoverer.discover(connector, stop); },
                    {}, log);

    // The checks below index the posted discoveries in this order. The c-shell command was never
    // allowed, and it would leave a file named "ran" if it were started.
    cloud.setPendingConnectors({{"p1", "c-mcp", ConnectorKind::mcp, command},
                                {"p1", "c-rest", ConnectorKind::rest, documents.url() + "/petstore.yaml"},
                                {"p2", "c-graphql", ConnectorKind::graphql, graphqlURL},
                                {"p2", "c-big", ConnectorKind::rest, documents.url() + "/github.json"},
                                {"p2", "c-shell", ConnectorKind::mcp, "touch " + (folder.path() / "ran").string()},
                                {"p2", "c-oauth", ConnectorKind::mcp, oauthURL}});
    cloud.setPaused(true);

    // Pausing holds back only the claim: discovery still runs, and the tick reports paused.
    EXPECT_EQ(loop.tick({}), RunnerLoop::Tick::paused);
    EXPECT_TRUE(cloud.requests(Call::claim).empty());
    EXPECT_EQ(log.lines(), std::vector<std::string>{});
    auto posted = cloud.snapshot().discoveries;
    // An assertion rather than an expectation, because the lines below index up to posted[5].
    ASSERT_EQ(posted.size(), 6u);

    EXPECT_EQ(posted[0].first, "p1/c-mcp");
    auto mcpNames = toolNames(posted[0].second);
    EXPECT_NE(std::find(mcpNames.begin(), mcpNames.end(), "echo"), mcpNames.end()) << posted[0].second.text();

    EXPECT_EQ(posted[1].first, "p1/c-rest");
    auto restNames = toolNames(posted[1].second);
    // This has to stop the test on a mismatch, since the next line reads the first name.
    ASSERT_EQ(restNames.size(), 20u) << posted[1].second.text();
    EXPECT_EQ(restNames[0], "updatePet");

    EXPECT_EQ(posted[2].first, "p2/c-graphql");
    EXPECT_EQ(toolNames(posted[2].second).size(), 3u) << posted[2].second.text();
    const JSON& first = posted[2].second.find("tools")->arrayValue()->front();
    EXPECT_EQ(*first.find("group"), JSON("read_only"));
    EXPECT_EQ(first.find("fingerprint")->stringValue()->size(), 64u);

    // Index 3 is c-big: its failure is posted as an answer of its own, and the connectors after it
    // are still handled.
    EXPECT_EQ(posted[3].second, JSON::object({{"error", "The schema is larger than 10 MB."}}));
    EXPECT_EQ(posted[4].second,
              JSON::object({{"error", "This computer has not allowed the command. Allow it in Tessaront on this computer."}}));
    // The posted error alone would not prove that the command stayed unstarted; the absent file
    // does.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "ran")) << "a command nobody allowed was run";
    EXPECT_EQ(posted[5].first, "p2/c-oauth");
    EXPECT_EQ(posted[5].second, JSON::object({{"signIn", true}})) << posted[5].second.text();
    // Looked at before the next tick, which runs discovery again and could hide a process left
    // over from this one.
    EXPECT_EQ(test::runningPeerServers(), std::vector<std::string>{});

    // The next tick, no longer paused, lists them again and then claims.
    cloud.setPaused(false);
    EXPECT_EQ(loop.tick({}), RunnerLoop::Tick::idle);
    // The fake cloud keeps adding up and the connectors are still pending, so six from the paused
    // tick and six from this one make twelve.
    EXPECT_EQ(cloud.snapshot().discoveries.size(), 12u);
    // The paused tick made no claim, so this single one belongs to the second tick.
    EXPECT_EQ(cloud.requests(Call::claim).size(), 1u);
}

}
}
