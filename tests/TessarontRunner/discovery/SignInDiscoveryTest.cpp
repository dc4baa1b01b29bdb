// Discovery of a real OAuth-protected MCP server (the official SDK's auth support) by the
// runner's discoverer: before a sign-in the report asks for one; after it the tools are listed with
// the stored token, which is refreshed when it expires within the window.
#include "tests/TessarontRunner/mcp/MCPPeers.h"

#include "TessarontRunner/discovery/ConnectorDiscoverer.h"
#include "TessarontRunner/connectors/SchemaError.h"
#include "TessarontRunner/mcp/MCPSignIn.h"
#include "foundation/net/BrowserOpener.h"
#include "foundation/net/URLQuery.h"
#include "tests/support/MemorySecretStore.h"

#include <gtest/gtest.h>

namespace tessaront {
namespace {

using namespace std::chrono_literals;

const auto* loopbackOnly = testing::AddGlobalTestEnvironment(new test::LoopbackOnlyNetwork(__FILE__));
const std::filesystem::path oauthServer = std::filesystem::path(TESSARONT_SOURCE_DIR) / "tests/support/mcp/oauth-server.mjs";

// Follows the authorization address to its redirect, as a consenting user's browser does.
class FollowingBrowser final : public BrowserOpener {
public:
    void open(const std::string& url) override {
        HTTPRequest authorize;
        authorize.url = url;
        auto location = HTTPClient().send(authorize).headers.find("Location");
        ASSERT_TRUE(location);
        HTTPRequest callback;
        callback.url = *location;
        EXPECT_EQ(HTTPClient().send(callback).status, 200);
    }
};

TEST(SignInDiscovery, AServerThatAsksForASignInIsReportedThenListedWithItsToken) {
    test::PeerServer server({oauthServer.string(), "--expires-in", "30"});
    auto line = server.waitForLine("listening ");
    auto mcp = "http://127.0.0.1:" + line.substr(line.find("listening ") + 10) + "/mcp";
    MemorySecretStore store;
    auto discoverer = ConnectorDiscoverer::standard(store);
    PendingConnector pending{"p1", "c1", ConnectorKind::mcp, mcp};

    auto before = discoverer.discover(pending);
    EXPECT_EQ(before.signIn, true);
    EXPECT_EQ(before.error, std::nullopt);
    EXPECT_EQ(before.tools, std::nullopt);

    // The sign-in the application starts for a connection reported as asking for one.
    FollowingBrowser browser;
    discoverer.signIn("c1", mcp, browser);
    auto first = ConnectorSecrets(store).read("c1")->oauth->accessToken;

    // Thirty seconds of life is within the refresh window: discovery refreshes, then lists.
    auto after = discoverer.discover(pending);
    EXPECT_EQ(after.error, std::nullopt);
    ASSERT_TRUE(after.tools);
    ASSERT_EQ(after.tools->size(), 1u);
    EXPECT_EQ(after.tools->at(0).name, "whoami");
    EXPECT_NE(ConnectorSecrets(store).read("c1")->oauth->accessToken, first);
}

TEST(SignInDiscovery, OnlyAnAddressCanAskForASignIn) {
    MemorySecretStore store;
    auto discoverer = ConnectorDiscoverer::standard(store);
    FollowingBrowser browser;
    for (const std::string source : {"npx -y some-mcp-server", "/home/me/server.js", "ftp://example.com/mcp"}) {
        SCOPED_TRACE(source);
        try {
            discoverer.signIn("c1", source, browser);
            ADD_FAILURE() << "signed in";
        } catch (const SchemaError& error) {
            EXPECT_EQ(error.message(), "Only an MCP server with an address can ask for a sign-in.");
        }
    }
    EXPECT_EQ(ConnectorSecrets(store).read("c1"), std::nullopt);
}

}
}
