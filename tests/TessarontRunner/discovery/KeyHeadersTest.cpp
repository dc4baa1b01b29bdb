// Connection addresses and origins, and the key headers: a key is bound to the origin of its first
// use and never sent to another; a signed-in connection's token goes only through the sign-in.
#include "TessarontRunner/connectors/ConnectionAddress.h"
#include "foundation/net/URLRules.h"
#include "TessarontRunner/mcp/MCPSignIn.h"

#include "TessarontRunner/discovery/ConnectorDiscoverer.h"
#include "TessarontRunner/connectors/SchemaError.h"
#include "TessarontRunner/mcp/SignInNeeded.h"
#include "tests/support/MemorySecretStore.h"

#include <gtest/gtest.h>

namespace tessaront {
namespace {

using namespace std::chrono_literals;

TEST(KeyHeadersTest, WebAddressesAndTheirOrigins)
{
    struct Case {
        const char* source;
        std::optional<std::string> origin; // none: not a web address
        std::string path = "/";
    } cases[] = {
        {"https://api.example.com/v1/openapi.json", "https://api.example.com", "/v1/openapi.json"},
        {"https://API.Example.COM:443/x", "https://api.example.com", "/x"},
        {"HTTPS://api.example.com:443/x", "https://api.example.com", "/x"},
        {"HTTP://api.example.com:80/x", "http://api.example.com", "/x"},
        {"http://localhost:80", "http://localhost"},
        {"http://127.0.0.1:8080/mcp?x=1#f", "http://127.0.0.1:8080", "/mcp"},
        {"https://example.com:8443", "https://example.com:8443"},
        {"http://example.com:443/", "http://example.com:443"},
        {"https://user:pw@example.com/p", "https://example.com", "/p"},
        {"http://[::1]:3000/mcp", "http://[::1]:3000", "/mcp"},
        {"https://example.com?q", "https://example.com"},
        {"ftp://example.com/a", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"https:///nohost", std::nullopt},
        {"https://", std::nullopt},
        {"/home/me/schema.yaml", std::nullopt},
        {"schema.yaml", std::nullopt},
        {"npx -y @modelcontextprotocol/server-everything", std::nullopt},
        {"node server.js https://example.com", std::nullopt},
        {"https://exa mple.com/", std::nullopt},
        {"https://example.com:99999/", std::nullopt},
        {"https://example.com:12ab/", std::nullopt},
        {"https://a@b@example.com/", std::nullopt},
        {"https://example.com/\xC3\xA9", std::nullopt},
        {" https://example.com", std::nullopt},
        {"https:example.com", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        auto url = connectionWebURL(c.source);
        // Has to end the test on a mismatch, because the checks below dereference both values.
        ASSERT_EQ(url.has_value(), c.origin.has_value());
        if (!url)
            continue;
        EXPECT_EQ(url->text, c.source);
        // Scheme and host are lowered, a user and password are left out, and a port is dropped
        // only if it is the default of its own scheme: http with 443 keeps it. The next line holds
        // a second function to the same result.
        EXPECT_EQ(connectionOrigin(*url), *c.origin);
        EXPECT_EQ(urlOrigin(*url), *c.origin);
        // Query and fragment are not part of the path, so /mcp?x=1#f gives /mcp.
        EXPECT_EQ(pathOrSlash(*url), c.path);
    }
}

// Calls keyHeaders directly, so the listing has nothing to do and returns no tools. Discoverers
// made here share one store, which is where a binding made by one call is found by the next.
class KeyHeadersBindingTest : public testing::Test {
protected:
    ConnectorDiscoverer discoverer(ConnectorDiscoverer::SignInOperations signIn = {})
    {
        return ConnectorDiscoverer(m_store, {}, &ConnectorDiscoverer::readRegularFile,
                                   [](const MCPTools::Target&, std::chrono::milliseconds, std::stop_token) {
                                       return std::vector<ToolDescriptor>{};
                                   },
                                   5s, std::move(signIn));
    }
    // value() throws for text that is not a web address, so a mistyped address ends the test at
    // once.
    static WebURL url(const std::string& text) { return connectionWebURL(text).value(); }
    // Reads the store afresh each time. A result kept in a variable does not show a binding made
    // after it was read.
    std::optional<ConnectorSecret> stored() { return m_secrets.read("c1"); }

    MemorySecretStore m_store;
    ConnectorSecrets m_secrets{m_store};
};

TEST_F(KeyHeadersBindingTest, TheFirstUseBindsTheKeyAndAnotherOriginIsRefused)
{
    m_secrets.write("c1", ConnectorSecret::fromKey("s3cret", std::nullopt, std::nullopt, std::nullopt));
    auto d = discoverer();
    auto headers = d.keyHeaders("c1", url("https://api.example.com/v1/mcp"), stored());
    // Without a header name the key is sent as a Bearer token; with one, as in the tests below, it
    // goes bare under that name.
    EXPECT_EQ(headers, (std::map<std::string, std::string>{{"Authorization", "Bearer s3cret"}}));
    // The test never set an origin: keyHeaders wrote it to the store on this first use.
    EXPECT_EQ(stored()->origin, "https://api.example.com");

    // The same origin with the default port written out is the same origin.
    EXPECT_EQ(d.keyHeaders("c1", url("https://API.example.com:443/other"), stored()), headers);

    // Another host, another port and another scheme, each of which alone makes a different origin
    // even if the path stays the same.
    for (std::string moved : {"https://evil.example.net/v1/mcp", "https://api.example.com:8443/v1/mcp",
                              "http://api.example.com/v1/mcp"}) {
        SCOPED_TRACE(moved);
        try {
            d.keyHeaders("c1", url(moved), stored());
            ADD_FAILURE() << "the key was handed out for another origin";
        } catch (const SchemaError& error) {
            EXPECT_EQ(error.message(), "The key of this connection was set for https://api.example.com, not " +
                                           connectionOrigin(url(moved)) + ". Set it again in Tessaront on this computer.");
        }
    }
    EXPECT_EQ(stored()->origin, "https://api.example.com") << "a refused use must not rebind the key";
}

// The sign-in stored https://h for HTTPS://h:443/mcp while the key headers computed
// https://h:443, so a key bound by one road was refused by the other. One origin rule now.
TEST_F(KeyHeadersBindingTest, OneOriginForEveryRoad)
{
    for (std::string address : {"HTTPS://api.example.com:443/mcp", "https://API.example.com/mcp", "Http://h:80/x",
                                "https://h:8443/x", "http://[::1]:80/mcp"}) {
        SCOPED_TRACE(address);
        auto web = url(address);
        EXPECT_EQ(MCPSignIn::origin(address), connectionOrigin(web));
        EXPECT_EQ(URLRules::origin(address), connectionOrigin(web));

        // Bound by the sign-in, used by the key headers.
        ConnectorSecret signedIn = ConnectorSecret::fromKey("k", std::string("X-Key"), std::nullopt, std::nullopt);
        // keyHeaders now meets a key that is already bound, and hands it out only if the origin it
        // works out itself agrees with this one.
        signedIn.origin = MCPSignIn::origin(address);
        m_secrets.write("c1", signedIn);
        EXPECT_EQ(discoverer().keyHeaders("c1", web, stored()), (std::map<std::string, std::string>{{"X-Key", "k"}}));

        // Bound by the key headers, the same text as the sign-in's.
        m_secrets.write("c1", ConnectorSecret::fromKey("k", std::string("X-Key"), std::nullopt, std::nullopt));
        // Called only for its effect on the store: the record was just replaced by one without an
        // origin, so this use has to bind it again.
        discoverer().keyHeaders("c1", web, stored());
        EXPECT_EQ(stored()->origin, MCPSignIn::origin(address));
    }
}

TEST_F(KeyHeadersBindingTest, AStaleReadOfTheSecretCannotRebindIt)
{
    m_secrets.write("c1", ConnectorSecret::fromKey("k", "X-Api-Key", std::nullopt, std::nullopt));
    auto before = stored(); // read before another use bound it
    auto d = discoverer();
    d.keyHeaders("c1", url("https://one.example.com/"), stored());
    // The secret passed in still shows no origin, so a check of that alone would let the key go to
    // the second address and bind it anew. The refusal has to come from the record in the store,
    // which the call above bound to the first.
    EXPECT_THROW(d.keyHeaders("c1", url("https://two.example.com/"), before), SchemaError);
    EXPECT_EQ(stored()->origin, "https://one.example.com");
}

TEST_F(KeyHeadersBindingTest, NoHeadersWithoutAKeyOrForAnEnvironmentKey)
{
    auto d = discoverer();
    EXPECT_TRUE(d.keyHeaders("c1", url("https://a.example.com/"), std::nullopt).empty());
    m_secrets.write("c1", ConnectorSecret::fromKey("k", std::nullopt, "API_KEY", std::nullopt));
    EXPECT_TRUE(d.keyHeaders("c1", url("https://a.example.com/"), stored()).empty());
    // The key is meant for an environment variable and was not sent to the address, so that
    // address must not become its origin.
    EXPECT_EQ(stored()->origin, std::nullopt);
    ConnectorSecret emptyValue;
    emptyValue.header = "X-Key";
    emptyValue.value = "";
    m_secrets.write("c1", emptyValue);
    // An empty value gives no header at all, not a header with empty text.
    EXPECT_TRUE(d.keyHeaders("c1", url("https://a.example.com/"), stored()).empty());
}

TEST_F(KeyHeadersBindingTest, ASignInIsSentOnlyThroughTheSignInRefresh)
{
    ConnectorSecret secret;
    secret.oauth = OAuthTokens{"https://mcp.example.com", "https://mcp.example.com/mcp", "https://auth.example.com/token",
                               "client", std::nullopt, "old-token", "refresh", 0};
    m_secrets.write("c1", secret);
    // With no refresh operation the stored token is not sent as it stands, even to the address it
    // belongs to; the caller is told that a sign-in is needed.
    EXPECT_THROW(discoverer().keyHeaders("c1", url("https://mcp.example.com/mcp"), stored()), SignInNeeded);

    ConnectorDiscoverer::SignInOperations signIn;
    std::vector<std::string> refreshed;
    signIn.refreshTokens = [&](std::string_view id, const WebURL& where, const std::optional<ConnectorSecret>&,
                               SecretStore& store, const ConnectorDiscoverer::Fetch&, double now, std::stop_token) {
        EXPECT_GT(now, 1.7e12);
        refreshed.push_back(std::string(id) + " " + where.text);
        // The refresh returns nothing and passes on its result through the store. The record must
        // already hold a sign-in, as it does here, because oauth is dereferenced.
        ConnectorSecrets(store).update(id, [](ConnectorSecret& record) { record.oauth->accessToken = "new-token"; });
    };
    auto headers = discoverer(signIn).keyHeaders("c1", url("https://mcp.example.com/mcp"), stored());
    // Getting new-token means that keyHeaders reads the record again after the refresh; the secret
    // it was given still holds old-token.
    EXPECT_EQ(headers, (std::map<std::string, std::string>{{"Authorization", "Bearer new-token"}}));
    EXPECT_EQ(refreshed, std::vector<std::string>{"c1 https://mcp.example.com/mcp"});

    signIn.refreshTokens = [](std::string_view, const WebURL&, const std::optional<ConnectorSecret>&, SecretStore&,
                              const ConnectorDiscoverer::Fetch&, double, std::stop_token) { throw SignInNeeded(); };
    // A failed refresh leaves keyHeaders as the same exception, and no headers with the older
    // token are returned in its place.
    EXPECT_THROW(discoverer(signIn).keyHeaders("c1", url("https://mcp.example.com/mcp"), stored()), SignInNeeded);
}

}
}
