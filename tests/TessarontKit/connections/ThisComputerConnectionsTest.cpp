// This computer's connection keys and sign-in over the real keyring (gnome-keyring on the test's
// private bus): what a saved key becomes and where the runner then sends it, the sign-in questions,
// allowed commands that the runner's discovery honours with a real MCP server, removal, and a
// browser sign-in to an OAuth-protected MCP server, one per connection at a time.
#include "TessarontKit/connections/ThisComputerConnections.h"

#include "TessarontRunner/discovery/ConnectorDiscoverer.h"
#include "TessarontRunner/connectors/ConnectorSecrets.h"
#include "TessarontRunner/connectors/ConnectionAddress.h"
#include "foundation/net/BrowserOpener.h"
#include "foundation/secrets/KeychainSecretStore.h"
#include "tests/TessarontRunner/mcp/MCPPeers.h"
#include "tests/support/Requirements.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace tessaront {
namespace {

// Writes through ThisComputerKeys and ThisComputerSignIn into the keyring, then reads the record
// back or hands it to the runner's ConnectorDiscoverer, so both sides are held to the same stored
// form. A connection has one record, in which the key, the allowed command and the sign-in live
// together; several tests therefore change one part and check the others. Connection ids come from
// id(), which also marks them for removal in TearDown. The network environment is registered here
// during static initialization, before the tests run, and GoogleTest owns it from then on.
const auto* loopbackOnly = testing::AddGlobalTestEnvironment(new test::LoopbackOnlyNetwork(__FILE__));
const std::filesystem::path oauthServer = std::filesystem::path(TESSARONT_SOURCE_DIR) / "tests/support/mcp/oauth-server.mjs";

class ThisComputerConnectionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Returns before the keyring is opened, which leaves the pointer null.
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            return test::missingRequirement("no D-Bus session; run under scripts/with-keyring.sh");
        keyring = std::make_unique<KeychainSecretStore>();
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when SetUp stopped early, so the pointer may still be
        // null.
        if (keyring)
            for (const auto& id : used)
                keyring->remove(ConnectorSecrets::service, id);
    }
    // The process id keeps runs that share a keyring apart, and removing the entry first clears
    // anything left under the same name. The id is listed before it is used, so it is cleaned up
    // even if the test fails midway. Asking twice for one name gives the same id with an empty
    // record, which the loop over key forms relies on.
    std::string id(const std::string& name) {
        used.push_back("this-computer-" + name + "-" + std::to_string(::getpid()));
        keyring->remove(ConnectorSecrets::service, used.back());
        return used.back();
    }
    // Reads the keyring anew on each call, so a test sees what was really written; nullopt means
    // there is no record.
    std::optional<ConnectorSecret> stored(const std::string& connection) {
        return ConnectorSecrets(*keyring).read(connection);
    }

    std::unique_ptr<KeychainSecretStore> keyring;
    std::vector<std::string> used;
};

TEST_F(ThisComputerConnectionsTest, ASavedKeyGoesWhereTheFormSaysAndReplacesASignIn) {
    struct Case {
        std::string name;
        ConnectorKeyForm form;
        std::optional<std::string> header, env, value;
    };
    // Key, header and variable are trimmed. Text after the colon becomes a prefix: "Authorization:
    // Token" with "sk-1" gives the value "Token sk-1", while "X-Api-Key" sends the key bare. An
    // empty header means the default, and the default typed in another case is stored in its usual
    // spelling. A variable name wins over a header, which is then not stored at all.
    const Case cases[] = {
        {"default header", {" sk-1\n", "Authorization: Bearer", ""}, "Authorization", {}, "Bearer sk-1"},
        {"default in other case", {"sk-1", "  AUTHORIZATION: bearer ", ""}, "Authorization", {}, "Bearer sk-1"},
        {"empty header", {"sk-1", "", ""}, "Authorization", {}, "Bearer sk-1"},
        {"bare header", {"sk-1", "X-Api-Key", ""}, "X-Api-Key", {}, "sk-1"},
        {"header with a prefix", {"sk-1", "Authorization: Token", ""}, "Authorization", {}, "Token sk-1"},
        {"environment wins", {"sk-1", "X-Api-Key", " ACME_KEY "}, {}, "ACME_KEY", "sk-1"},
    };
    ThisComputerKeys keys(*keyring);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto connection = id("key");
        // The record starts with an allowed command and a sign-in, so the save has something to
        // keep and something to drop.
        keys.allowCommand(connection, "node server.js");
        ConnectorSecrets(*keyring).update(connection, [](ConnectorSecret& record) {
            record.oauth = OAuthTokens{"https://a", std::nullopt, "https://a/token", "client", std::nullopt, "at",
                                       std::nullopt, std::nullopt};
        });
        // Neither an allowed command nor a sign-in counts as a key, although the record exists.
        EXPECT_FALSE(keys.hasKey(connection));
        keys.saveKey(connection, c.form);
        auto record = stored(connection);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->header, c.header);
        EXPECT_EQ(record->env, c.env);
        EXPECT_EQ(record->value, c.value);
        EXPECT_EQ(record->oauth, std::nullopt);
        EXPECT_TRUE(keys.hasKey(connection));
        EXPECT_FALSE(keys.isSignedIn(connection, "https://a"));
        EXPECT_TRUE(keys.isCommandAllowed(connection, "node server.js"));
    }
}

TEST_F(ThisComputerConnectionsTest, AFormThatCannotTravelIsRefusedAndNothingIsWritten) {
    ThisComputerKeys keys(*keyring);
    auto connection = id("refused");
    // A good key is stored first, so the checks prove that a refused form leaves the old record
    // alone, not merely that it writes nothing new.
    keys.saveKey(connection, {"good", "X-Api-Key", ""});
    // A line break inside the key could start a header of its own, "X Api" is no valid header
    // name, and ":Bearer" has no name before the colon. LD_PRELOAD and PATH would change which
    // code a started process loads or finds.
    for (const ConnectorKeyForm& form : {ConnectorKeyForm{"a\r\nX-Evil: 1", "", ""},
                                         ConnectorKeyForm{"k", "X Api", ""}, ConnectorKeyForm{"k", ":Bearer", ""},
                                         ConnectorKeyForm{"k", "", "LD_PRELOAD"},
                                         ConnectorKeyForm{"k", "", "PATH"}}) {
        SCOPED_TRACE(form.key + "|" + form.header + "|" + form.env);
        EXPECT_THROW(keys.saveKey(connection, form), KeyFormError);
        EXPECT_EQ(stored(connection)->value, "good");
    }
}

TEST_F(ThisComputerConnectionsTest, TheKeyIsBoundToTheAddressesOriginAndTheRunnerSendsItThere) {
    ThisComputerKeys keys(*keyring);
    auto connection = id("bound");
    const std::string source = "http://127.0.0.1:8931/mcp";
    keys.saveKey(connection, {"sk-9", "Authorization: Bearer", ""});
    auto discoverer = ConnectorDiscoverer::standard(*keyring);
    auto url = connectionWebURL(source);
    ASSERT_TRUE(url);
    auto headers = discoverer.keyHeaders(connection, *url, stored(connection));
    EXPECT_EQ(headers["Authorization"], "Bearer sk-9");
    EXPECT_EQ(stored(connection)->origin, "http://127.0.0.1:8931");
    // Bound now: another origin never gets it.
    auto elsewhere = connectionWebURL("http://127.0.0.1:9999/mcp");
    // Only the port differs, and that already makes another origin. The record is read again for
    // this call, so it carries the binding made above.
    EXPECT_ANY_THROW(discoverer.keyHeaders(connection, *elsewhere, stored(connection)));
}

TEST_F(ThisComputerConnectionsTest, SignInQuestions) {
    ThisComputerKeys keys(*keyring);
    auto connection = id("signed");
    ConnectorSecrets(*keyring).update(connection, [](ConnectorSecret& record) {
        record.oauth = OAuthTokens{"https://mcp.example.com", "https://mcp.example.com/mcp", "https://t", "c",
                                   std::nullopt, "at", std::nullopt, 1.0 /* long expired */};
    });
    // A second record whose address has no path, for the rows that compare it with and without a
    // trailing slash.
    auto bare = id("bare");
    ConnectorSecrets(*keyring).update(bare, [](ConnectorSecret& record) {
        record.oauth = OAuthTokens{"https://mcp.example.com", "https://mcp.example.com", "https://t", "c",
                                   std::nullopt, "at", std::nullopt, std::nullopt};
    });
    struct Case {
        std::string connection, source;
        bool signedIn;
    };
    // Scheme and host compare without regard to case, and port 443 is the same as none for https.
    // Another path, port or scheme is a different server. Without a path, a trailing slash makes
    // no difference. Text that is not a full web address is never signed in, nor is a connection
    // without a record. The first row also shows that expired tokens still count as a sign-in.
    const Case cases[] = {
        {connection, "https://mcp.example.com/mcp", true},
        {connection, "HTTPS://MCP.example.com:443/mcp", true},
        {connection, "https://mcp.example.com/other", false},
        {connection, "https://mcp.example.com:8443/mcp", false},
        {connection, "http://mcp.example.com/mcp", false},
        {bare, "https://mcp.example.com", true},
        {bare, "https://mcp.example.com/", true},
        {bare, "https://MCP.EXAMPLE.COM:443/", true},
        {bare, "mcp.example.com", false},
        {bare, "npx server", false},
        {bare, "https://", false},
        {id("none"), "https://mcp.example.com", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(keys.isSignedIn(c.connection, c.source), c.signedIn);
    }
    // Holding tokens does not make hasKey true.
    EXPECT_FALSE(keys.hasKey(connection));
}

TEST_F(ThisComputerConnectionsTest, AnAllowedCommandIsWhatTheRunnerStartsAndRemovalForgetsIt) {
    ThisComputerKeys keys(*keyring);
    auto connection = id("everything");
    const std::string command = test::nodeExecutable().string() + " " + test::everythingServer.string() + " stdio";
    PendingConnector pending{"p1", connection, ConnectorKind::mcp, command};
    auto discoverer = ConnectorDiscoverer::standard(*keyring);

    EXPECT_FALSE(keys.isCommandAllowed(connection, command));
    // A command that is not allowed yields a report without tools; discover does not throw.
    auto before = discoverer.discover(pending);
    EXPECT_FALSE(before.tools.has_value());

    // Surrounding whitespace is ignored both when allowing and when asking, but the rest has to
    // match in full: the same command with " --other" added is not allowed.
    keys.allowCommand(connection, "\n " + command + "\t\n");
    EXPECT_TRUE(keys.isCommandAllowed(connection, command));
    EXPECT_TRUE(keys.isCommandAllowed(connection, command + "  "));
    EXPECT_FALSE(keys.isCommandAllowed(connection, command + " --other"));
    EXPECT_FALSE(keys.hasKey(connection));
    // The discoverer and the request are the same as before, so the change in the keyring alone
    // makes the difference, and it takes effect without building a new discoverer.
    auto after = discoverer.discover(pending);
    ASSERT_TRUE(after.tools.has_value()) << after.error.value_or("");
    EXPECT_FALSE(after.tools->empty());

    keys.forget(connection);
    // Forgetting deletes the whole record, not just the command in it, and doing so again is
    // harmless.
    EXPECT_EQ(stored(connection), std::nullopt);
    EXPECT_FALSE(keys.isCommandAllowed(connection, command));
    EXPECT_NO_THROW(keys.forget(connection));
}

// Follows the authorization address to its redirect, as a consenting user's browser does; before
// that it lets the test try something while the sign-in waits for the browser.
class FollowingBrowser final : public BrowserOpener {
public:
    // Runs inside open(), before the redirect is followed, so at that moment the sign-in that
    // opened the browser cannot have finished.
    std::function<void()> whileOpen;
    std::vector<std::string> opened;
    void open(const std::string& url) override {
        opened.push_back(url);
        if (whileOpen)
            whileOpen();
        HTTPRequest authorize;
        authorize.url = url;
        // Relies on the client returning the redirect itself instead of following it; otherwise
        // the Location header would not be here to read.
        auto location = HTTPClient().send(authorize).headers.find("Location");
        // In this function the ASSERT returns from open() only, not from the test, and the
        // callback is then not sent.
        ASSERT_TRUE(location);
        HTTPRequest callback;
        callback.url = *location;
        // This request blocks until it is answered, so whatever waits at the redirect address must
        // already be serving while open() runs.
        EXPECT_EQ(HTTPClient().send(callback).status, 200);
    }
};

TEST_F(ThisComputerConnectionsTest, ABrowserSignInIsStoredOncePerConnectionAtATime) {
    test::PeerServer server({oauthServer.string()});
    auto line = server.waitForLine("listening ");
    // "listening " is ten characters long, so skipping ten from where it starts leaves the port
    // the server printed.
    auto mcp = "http://127.0.0.1:" + line.substr(line.find("listening ") + 10) + "/mcp";
    ThisComputerKeys keys(*keyring);
    FollowingBrowser browser;
    ThisComputerSignIn signer(*keyring, browser);
    auto connection = id("oauth");
    // Stored beforehand to show that a sign-in is added to the record and does not overwrite it.
    keys.allowCommand(connection, "kept");

    bool refused = false;
    // Tries a second sign-in for the same connection from within the first. It has to be refused
    // at once: if it waited for its turn, the first could never finish, because its redirect is
    // followed only after this returns.
    browser.whileOpen = [&] {
        try {
            signer.signIn(connection, mcp, {});
        } catch (const SignInBusyError& error) {
            refused = true;
            EXPECT_FALSE(error.message().empty());
        }
    };
    EXPECT_FALSE(keys.isSignedIn(connection, mcp));
    signer.signIn(connection, mcp, {});
    EXPECT_TRUE(refused);
    // The refused attempt did not open a page of its own.
    EXPECT_EQ(browser.opened.size(), 1u);
    EXPECT_TRUE(keys.isSignedIn(connection, mcp));
    EXPECT_TRUE(keys.isCommandAllowed(connection, "kept"));

    // The runner's discovery now lists the server's tools with the stored sign-in.
    auto report = ConnectorDiscoverer::standard(*keyring).discover({"p1", connection, ConnectorKind::mcp, mcp});
    ASSERT_TRUE(report.tools.has_value()) << report.error.value_or("");
    EXPECT_FALSE(report.tools->empty());

    // Once it ended, the same connection may sign in again.
    browser.whileOpen = {};
    // The hook was emptied first, or this sign-in would start a nested one again.
    EXPECT_NO_THROW(signer.signIn(connection, mcp, {}));
    try {
        signer.signIn(connection, "npx some-server", {});
        // Reached only if nothing was thrown. ADD_FAILURE records the failure and lets the test go
        // on.
        ADD_FAILURE() << "signed in to a command";
    } catch (const Error& error) {
        EXPECT_EQ(error.message(), "Only an MCP server with an address can ask for a sign-in.");
    }
}

}
}
