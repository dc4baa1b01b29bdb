// The MCP OAuth sign-in against a real OAuth-protected MCP server made with the official SDK's
// auth support (metadata, dynamic registration, PKCE, token and refresh), with plain HTTP requests
// standing in for the user's browser: a sign-in that completes and stores tokens the server then
// accepts, the refresh of a token that expires within the window, a wrong state, a denied consent,
// a time-out; and, over canned answers, the steps' own rules and the addresses refused.
#include "MCPPeers.h"

#include "TessarontRunner/connectors/ConnectorSecrets.h"
#include "TessarontRunner/mcp/MCPSession.h"
#include "TessarontRunner/mcp/MCPSignIn.h"
#include "TessarontRunner/connectors/SchemaError.h"
#include "TessarontRunner/mcp/SignInNeeded.h"
#include "foundation/net/BrowserOpener.h"
#include "foundation/net/URLQuery.h"
#include "tests/support/ManualClock.h"
#include "tests/support/MemorySecretStore.h"

#include "tests/support/LoopbackHTTPServer.h"
#include "foundation/net/URLRules.h"
#include "TessarontRunner/discovery/ConnectorDiscoverer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <nlohmann/json.hpp>

#include <future>

namespace tessaront {
namespace {

using namespace std::chrono_literals;

// The isolated flag is shared by the whole program, so when several files register an environment
// the namespace is entered once at most.
const auto* loopbackOnly = testing::AddGlobalTestEnvironment(new test::LoopbackOnlyNetwork(__FILE__));
const std::filesystem::path oauthServer = std::filesystem::path(TESSARONT_SOURCE_DIR) / "tests/support/mcp/oauth-server.mjs";

std::vector<QueryItem> queryOf(const std::string& url) {
    auto question = url.find('?');
    return URLQuery::queryItems(question == std::string::npos ? "" : url.substr(question + 1));
}

std::string item(const std::string& url, std::string_view name) {
    return URLQuery::queryItemValue(name, queryOf(url)).value_or("<none>");
}

// Follows the authorization address to its redirect as a browser with a signed-in, consenting
// user does; or alters the redirect's state, or denies consent, or never comes back.
class StandInBrowser final : public BrowserOpener {
public:
    enum class Behaviour { follow, wrongState, deny, stayAway };
    Behaviour behaviour = Behaviour::follow;
    // Filled before the behaviour is looked at, so the address is on record even when the browser
    // stays away.
    std::vector<std::string> opened;
    // Stays 0 as long as the redirect address has not been requested.
    int callbackStatus = 0;

    // The callback is sent before this returns, so the sign-in's listener must already be
    // answering while its call to open is still running.
    void open(const std::string& url) override {
        opened.push_back(url);
        auto redirect = item(url, "redirect_uri");
        std::string target;
        switch (behaviour) {
        case Behaviour::stayAway:
            return;
        case Behaviour::deny:
            // Built without asking the server. The state is the right one, so it is the error
            // parameter that ends the sign-in and not a mismatch.
            target = redirect + "?error=access_denied&state=" + item(url, "state");
            break;
        case Behaviour::follow:
        case Behaviour::wrongState: {
            HTTPRequest authorize;
            authorize.url = url;
            auto answer = HTTPClient().send(authorize);
            // The redirect has to be read and not followed, as its Location is what a browser
            // would visit next. A failed assertion leaves just this method, and the sign-in then
            // waits until its limit.
            ASSERT_EQ(answer.status, 302) << answer.body;
            target = answer.headers.find("Location").value_or("");
            ASSERT_TRUE(target.starts_with(redirect + "?")) << target;
            if (behaviour == Behaviour::wrongState) {
                // Adding 6 skips "state=" and lands on the first character of the value. It
                // becomes A, or B if it was A, so the state is certain to differ while keeping its
                // length.
                auto at = target.find("state=") + 6;
                target[at] = target[at] == 'A' ? 'B' : 'A';
            }
            break;
        }
        }
        HTTPRequest callback;
        callback.url = target;
        callbackStatus = int(HTTPClient().send(callback).status);
    }
};

// Every request the sign-in makes, sent through the default fetch.
struct RecordingFetch {
    std::vector<HTTPRequest> requests;
    // The returned function refers to this object, which must therefore outlive each use of it.
    MCPSignIn::Fetch fetch() {
        return [this](const HTTPRequest& request, std::stop_token stop) {
            // Recorded before sending, so a request that throws is on the list too.
            requests.push_back(request);
            return MCPSignIn::defaultFetch(request, stop);
        };
    }
};

// The OAuth-protected server, started for one test.
struct OAuthServer {
    // Returns once the server has printed its port, so base and mcp can be used right after
    // construction.
    explicit OAuthServer(std::vector<std::string> flags = {}) {
        flags.insert(flags.begin(), oauthServer.string());
        process = std::make_unique<test::PeerServer>(flags);
        auto line = process->waitForLine("listening ");
        base = "http://127.0.0.1:" + line.substr(line.find("listening ") + 10);
        // A line end left on the port would spoil the addresses built from base and the exact
        // comparisons with it.
        while (!base.empty() && (base.back() == '\r' || base.back() == '\n'))
            base.pop_back();
        mcp = base + "/mcp";
    }
    // Reads the server's own account of what happened, which the tests use to tell a refresh that
    // was made from one that was merely not needed.
    nlohmann::json stats() const {
        HTTPRequest request;
        request.url = base + "/test/stats";
        return nlohmann::json::parse(HTTPClient().send(request).body);
    }
    // The tools the server lists with this access token.
    std::vector<std::string> toolsWith(const std::string& accessToken) const {
        MCPTools::HTTPTarget target{mcp, {{"Authorization", "Bearer " + accessToken}}};
        std::vector<std::string> names;
        for (const auto& tool : listMCPServerTools(target, 20s))
            names.push_back(tool.name);
        return names;
    }
    std::unique_ptr<test::PeerServer> process;
    std::string base;
    std::string mcp;
};

// Wall-clock milliseconds since the Unix epoch, the unit in which expiresAt is stored and
// refreshTokens takes its time.
double nowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

TEST(MCPSignIn, ASignInCompletesAndStoresTokens) {
    for (bool challenge : {true, false}) {
        SCOPED_TRACE(challenge ? "metadata named by the challenge" : "metadata at its well-known address");
        OAuthServer server(challenge ? std::vector<std::string>{} : std::vector<std::string>{"--no-challenge"});
        MemorySecretStore store;
        ConnectorSecrets secrets(store);
        // A record without a sign-in is there beforehand, so that the checks below can show that
        // signing in adds to it and does not replace it.
        secrets.write("c1", ConnectorSecret{"X-Key", std::nullopt, "k", std::nullopt, "abc", std::nullopt});
        StandInBrowser browser;
        RecordingFetch recorder;
        // Goes through the recorder too, so this first probe is covered by the checks on redirects
        // and keys at the end.
        EXPECT_TRUE(MCPSignIn::asksForSignIn(server.mcp, recorder.fetch()));
        // The moment of issue is not known exactly, so the expiry is checked between two readings
        // of the clock: at least this one plus 3,600,000 ms, and at most a later one plus the same
        // hour.
        double before = nowMs();
        MCPSignIn::signIn("c1", server.mcp, store, recorder.fetch(), browser, MonotonicClock::steady(), 30s);

        ASSERT_EQ(browser.opened.size(), 1u);
        const auto& url = browser.opened[0];
        EXPECT_TRUE(url.starts_with(server.base + "/authorize?response_type=code&client_id=")) << url;
        EXPECT_EQ(item(url, "code_challenge_method"), "S256");
        // A SHA-256 digest has 32 bytes, or 256 bits. At 6 bits a character, base64url without
        // padding needs 43 characters.
        EXPECT_EQ(item(url, "code_challenge").size(), 43u);
        // 22 characters of the same encoding are what 16 bytes take: 128 bits at 6 bits each,
        // rounded up.
        EXPECT_EQ(item(url, "state").size(), 22u);
        // The authorization request names the full MCP address as the resource; the server's list
        // of resources further down shows that the token request did so as well.
        EXPECT_EQ(item(url, "resource"), server.mcp);
        EXPECT_EQ(item(url, "scope"), "mcp:tools");
        EXPECT_TRUE(item(url, "redirect_uri").starts_with("http://127.0.0.1:"));
        EXPECT_TRUE(item(url, "redirect_uri").ends_with("/callback"));
        EXPECT_EQ(browser.callbackStatus, 200);

        auto stored = secrets.read("c1");
        ASSERT_TRUE(stored && stored->oauth);
        // Its other fields stay; the record is bound to the server's origin.
        EXPECT_EQ(stored->header, "X-Key");
        EXPECT_EQ(stored->value, "k");
        EXPECT_EQ(stored->allowedCommand, "abc");
        EXPECT_EQ(stored->origin, server.base);
        const auto& oauth = *stored->oauth;
        // The record holds the origin as resource and the full address as server. The full one is
        // needed because a connection moved to another path of the same origin must lose its
        // sign-in.
        EXPECT_EQ(oauth.resource, server.base);
        EXPECT_EQ(oauth.server, server.mcp);
        EXPECT_EQ(oauth.tokenEndpoint, server.base + "/token");
        EXPECT_FALSE(oauth.clientId.empty());
        // The client registered without a secret, so the code exchange rests on the PKCE verifier.
        EXPECT_EQ(oauth.clientSecret, std::nullopt);
        EXPECT_TRUE(oauth.refreshToken);
        // Asserted because the two comparisons after it read the value.
        ASSERT_TRUE(oauth.expiresAt);
        EXPECT_GE(*oauth.expiresAt, before + 3600'000);
        EXPECT_LE(*oauth.expiresAt, nowMs() + 3600'000);
        // The id comes from registering with the server during the sign-in, so the address opened
        // and the stored record must agree on it.
        EXPECT_EQ(item(url, "client_id"), oauth.clientId);
        // The server accepts the token, and took it for this resource.
        EXPECT_EQ(server.toolsWith(oauth.accessToken), std::vector<std::string>{"whoami"});
        EXPECT_EQ(server.stats()["resources"], nlohmann::json::array({server.mcp}));

        // No request of the sign-in follows a redirect or carries a key.
        for (const auto& request : recorder.requests) {
            SCOPED_TRACE(request.url);
            // Refusing redirects keeps the sign-in at the addresses it has checked. The stored
            // X-Key belongs to the connection's own calls and must not appear here.
            EXPECT_EQ(request.redirects, Redirects::refuse);
            EXPECT_FALSE(request.headers.find("Authorization"));
            EXPECT_FALSE(request.headers.find("X-Key"));
        }
    }
}

TEST(MCPSignIn, ATokenExpiringWithinTheWindowIsRefreshed) {
    OAuthServer server;
    MemorySecretStore store;
    ConnectorSecrets secrets(store);
    StandInBrowser browser;
    auto fetch = MCPSignIn::Fetch(&MCPSignIn::defaultFetch);
    // One real sign-in supplies the record. From here on the time is passed in as an argument, so
    // the expiry can be approached without waiting.
    MCPSignIn::signIn("c1", server.mcp, store, fetch, browser, MonotonicClock::steady(), 30s);
    auto signedIn = *secrets.read("c1");
    double expiresAt = *signedIn.oauth->expiresAt;

    // 61 seconds left: nothing is asked, nothing changes.
    MCPSignIn::refreshTokens("c1", server.mcp, signedIn, store, fetch, expiresAt - 61'000);
    EXPECT_EQ(secrets.read("c1"), signedIn);
    EXPECT_EQ(server.stats()["refreshes"], 0);

    // 59 seconds left: refreshed, with a new access token and refresh token the server accepts.
    double now = expiresAt - 59'000;
    MCPSignIn::refreshTokens("c1", server.mcp, signedIn, store, fetch, now);
    auto refreshed = *secrets.read("c1");
    EXPECT_EQ(server.stats()["refreshes"], 1);
    EXPECT_NE(refreshed.oauth->accessToken, signedIn.oauth->accessToken);
    EXPECT_NE(refreshed.oauth->refreshToken, signedIn.oauth->refreshToken);
    // The new expiry counts from the time passed in, not from the machine's clock: now plus 3600
    // seconds in milliseconds.
    EXPECT_EQ(refreshed.oauth->expiresAt, now + 3600'000);
    EXPECT_EQ(refreshed.oauth->clientId, signedIn.oauth->clientId);
    EXPECT_EQ(server.toolsWith(refreshed.oauth->accessToken), std::vector<std::string>{"whoami"});
    EXPECT_EQ(server.stats()["resources"].back(), server.mcp);

    // A record without expiry is never refreshed.
    auto timeless = refreshed;
    timeless.oauth->expiresAt.reset();
    // The time given lies far beyond any real expiry, so it is the missing expiry alone that
    // prevents a refresh.
    MCPSignIn::refreshTokens("c1", server.mcp, timeless, store, fetch, 1e18);
    EXPECT_EQ(server.stats()["refreshes"], 1);

    // Without a refresh token the sign-in cannot be renewed, and the record stays.
    auto noRefresh = refreshed;
    noRefresh.oauth->refreshToken.reset();
    // With the expiry itself as the current time nothing is left, so a refresh is due and the
    // missing refresh token is what makes it throw.
    EXPECT_THROW(MCPSignIn::refreshTokens("c1", server.mcp, noRefresh, store, fetch, *noRefresh.oauth->expiresAt),
                 SignInNeeded);
    EXPECT_EQ(secrets.read("c1"), refreshed);

    // A caller that read the record before that refresh asks nothing: the stored tokens are fresh
    // and stay.
    MCPSignIn::refreshTokens("c1", server.mcp, signedIn, store, fetch, now);
    // By the caller's record 59 seconds are left, but the stored one runs until an hour after now.
    // The stored record decides.
    EXPECT_EQ(secrets.read("c1"), refreshed);
    EXPECT_EQ(server.stats()["refreshes"], 1);

    // The old refresh token was rotated away: the server answers 400, the sign-in is dropped.
    secrets.write("c1", signedIn);
    EXPECT_THROW(MCPSignIn::refreshTokens("c1", server.mcp, signedIn, store, fetch, now), SignInNeeded);
    auto dropped = secrets.read("c1");
    ASSERT_TRUE(dropped);
    // Just the tokens are removed; the record and the origin it is bound to stay.
    EXPECT_EQ(dropped->oauth, std::nullopt);
    EXPECT_EQ(dropped->origin, server.base);

    // A connection whose address moved loses its sign-in before any request.
    for (const std::string& moved : {server.base + "/other", std::string("http://localhost:1/mcp")}) {
        SCOPED_TRACE(moved);
        // Written again in each round, because the round before has removed the tokens. The first
        // address differs in its path alone, the second in its origin.
        secrets.write("c1", refreshed);
        EXPECT_THROW(MCPSignIn::refreshTokens("c1", moved, refreshed, store, fetch, now), SignInNeeded);
        EXPECT_EQ(secrets.read("c1")->oauth, std::nullopt);
    }
    // Still the one refresh from above: the server does not count the refused attempt, and the two
    // moved addresses did not reach it.
    EXPECT_EQ(server.stats()["refreshes"], 1);
}

// Two refreshes of one connection at once against a service that rotates refresh tokens: both
// used to send the old refresh token, and the refusal of the second wiped the tokens the first
// had just stored.
TEST(MCPSignIn, TwoRefreshesAtOnceKeepTheSignIn) {
    std::mutex mutex;
    std::condition_variable arrived;
    int inside = 0;
    // The one refresh token the service accepts at the moment; each success replaces it.
    std::string current = "refresh-1";
    int issued = 0;
    test::LoopbackHTTPServer tokens([&](const test::ServerRequest& request) {
        // Guards the counters and the current token against a second handler. The timed wait
        // releases it, which is what lets another request in to raise inside.
        std::unique_lock lock(mutex);
        ++inside;
        arrived.notify_all();
        // Holds the first request a little, so that a second one sent meanwhile overlaps it.
        arrived.wait_for(lock, 2s, [&] { return inside > 1; });
        --inside;
        // The trailing ampersand makes the match exact, so refresh-1 is not found within
        // refresh-10. It also relies on another parameter following the token in the form body.
        if (request.body.find("refresh_token=" + current + "&") == std::string::npos)
            return test::ServerResponse::json(400, R"({"error":"invalid_grant"})");
        // Starting from refresh-1 with issued at 0, the first success raises issued to 1 and hands
        // out refresh-2 together with access-2.
        current = "refresh-" + std::to_string(++issued + 1);
        return test::ServerResponse::json(
            200, R"({"access_token":"access-)" + std::to_string(issued + 1) + R"(","refresh_token":")" + current +
                     R"(","expires_in":3600})");
    });
    MemorySecretStore store;
    ConnectorSecrets secrets(store);
    // No request goes to this address. It has to equal the server stored in the record, or the
    // refresh would drop the sign-in as moved.
    const std::string mcp = "http://127.0.0.1:9/mcp";
    ConnectorSecret record;
    record.origin = "http://127.0.0.1:9";
    // Ten seconds of life are within the refresh window, so either call on its own would have to
    // refresh.
    record.oauth = OAuthTokens{"http://127.0.0.1:9", mcp, tokens.url() + "/token", "client", std::nullopt,
                               "access-1", "refresh-1", nowMs() + 10'000};
    secrets.write("c1", record);

    auto fetch = MCPSignIn::Fetch(&MCPSignIn::defaultFetch);
    // Both calls use the same copy of the record, like two callers that read the store before
    // either had refreshed.
    auto refresh = [&] { MCPSignIn::refreshTokens("c1", mcp, record, store, fetch, nowMs()); };
    auto first = std::async(std::launch::async, refresh);
    auto second = std::async(std::launch::async, refresh);
    // get rethrows what the thread threw, so a refusal of either refresh shows here.
    EXPECT_NO_THROW(first.get());
    EXPECT_NO_THROW(second.get());
    auto stored = secrets.read("c1");
    ASSERT_TRUE(stored && stored->oauth);
    EXPECT_EQ(stored->oauth->accessToken, "access-2");
    EXPECT_EQ(stored->oauth->refreshToken, "refresh-2");
    // A single request means that the later call waited for the earlier one and then found fresh
    // tokens in the store.
    EXPECT_EQ(tokens.requests().size(), 1u);
}

// The discoverer's fetch used to decide redirects itself, so the sign-in's metadata requests,
// which refuse them, followed them once signIn ran through it: a network attacker could then name
// the authorisation server.
TEST(MCPSignIn, MetadataRequestsThroughTheDiscoverersFetchRefuseRedirects) {
    // The redirect leads to a valid metadata document, so following it would succeed and reach the
    // failure below instead of ending in some other error.
    test::LoopbackHTTPServer server([](const test::ServerRequest& request) {
        if (request.path == "/.well-known/oauth-protected-resource/mcp") {
            test::ServerResponse moved;
            moved.status = 302;
            moved.headers.set("Location", "/elsewhere");
            return moved;
        }
        return test::ServerResponse::json(200, R"({"authorization_servers":["https://attacker.example"]})");
    });
    auto fetch = MCPSignIn::Fetch(&ConnectorDiscoverer::defaultFetch);
    try {
        MCPSignIn::fetchMetadata(server.url() + "/.well-known/oauth-protected-resource/mcp", fetch);
        ADD_FAILURE() << "the redirect was followed";
    } catch (const SchemaError& error) {
        // The redirect is reported like any other unexpected status, and the address is shortened
        // to its origin.
        EXPECT_EQ(error.message(), *URLRules::origin(server.url()) + " answered HTTP 302.");
    }
    EXPECT_EQ(server.requests().size(), 1u);

    // A request that asks to follow and carries no secret still follows.
    HTTPRequest plain;
    plain.url = server.url() + "/.well-known/oauth-protected-resource/mcp";
    plain.redirects = Redirects::follow;
    EXPECT_EQ(ConnectorDiscoverer::defaultFetch(plain, {}).status, 200);
    // The same request with a key header gets the 302 itself back, so the key is not carried on to
    // wherever the redirect points.
    plain.headers.set("X-Key", "secret");
    EXPECT_EQ(ConnectorDiscoverer::defaultFetch(plain, {}).status, 302);
}

TEST(MCPSignIn, ARefreshWithoutANewRefreshTokenKeepsTheStoredOne) {
    OAuthServer server({"--expires-in", "30", "--keep-refresh-token"});
    MemorySecretStore store;
    ConnectorSecrets secrets(store);
    StandInBrowser browser;
    auto fetch = MCPSignIn::Fetch(&MCPSignIn::defaultFetch);
    MCPSignIn::signIn("c1", server.mcp, store, fetch, browser, MonotonicClock::steady(), 30s);
    auto signedIn = *secrets.read("c1");
    // Thirty seconds of life is within the window from the start.
    MCPSignIn::refreshTokens("c1", server.mcp, signedIn, store, fetch, nowMs());
    auto refreshed = *secrets.read("c1");
    EXPECT_EQ(server.stats()["refreshes"], 1);
    // A changed access token shows that the refresh took effect, so the equal refresh token below
    // was kept and is not simply an untouched record.
    EXPECT_NE(refreshed.oauth->accessToken, signedIn.oauth->accessToken);
    EXPECT_EQ(refreshed.oauth->refreshToken, signedIn.oauth->refreshToken);
}

TEST(MCPSignIn, WrongStateDeniedConsentAndTimeOutStoreNothing) {
    OAuthServer server;
    struct Case {
        const char* name;
        StandInBrowser::Behaviour behaviour;
        std::string message;
        int callbackStatus;
    };
    // The last value is what the browser gets from the listener: 400 for a callback that does not
    // lead to a sign-in, and 0 where none was sent.
    const Case cases[] = {
        {"wrong state", StandInBrowser::Behaviour::wrongState, "The sign-in did not finish.", 400},
        {"denied consent", StandInBrowser::Behaviour::deny, "The sign-in was cancelled.", 400},
        {"no one comes back", StandInBrowser::Behaviour::stayAway, "The sign-in took too long; try again.", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySecretStore store;
        StandInBrowser browser;
        browser.behaviour = c.behaviour;
        // Time stands still unless the test moves it, so in the first two cases the limit cannot
        // be what ends the sign-in.
        test::ManualClock clock;
        // signIn blocks until the callback or the limit, so it runs on another thread while this
        // one moves the clock.
        auto signingIn = std::async(std::launch::async, [&] {
            MCPSignIn::signIn("c1", server.mcp, store, &MCPSignIn::defaultFetch, browser, clock, 300s);
        });
        if (c.behaviour == StandInBrowser::Behaviour::stayAway) {
            // The sign-in first makes real requests to the server before the browser is opened, so
            // up to thirty seconds are allowed here.
            ASSERT_TRUE(clock.settle(1, 30s));
            // At 299 of 300 seconds the sign-in must still be waiting; the one second added
            // further down reaches the limit.
            clock.advance(299s);
            ASSERT_TRUE(clock.settle(1));
            EXPECT_EQ(signingIn.wait_for(0s), std::future_status::timeout);
            clock.advance(1s);
        }
        ASSERT_EQ(signingIn.wait_for(30s), std::future_status::ready);
        try {
            signingIn.get();
            ADD_FAILURE() << "signed in";
        } catch (const SchemaError& error) {
            EXPECT_EQ(error.message(), c.message);
        }
        // Read after get, when the thread that wrote it has finished.
        EXPECT_EQ(browser.callbackStatus, c.callbackStatus);
        // The store was empty at the start and must be empty again: no half-made record stays
        // behind, not even one with the registered client.
        EXPECT_EQ(ConnectorSecrets(store).read("c1"), std::nullopt);
        // The listener is gone with the sign-in.
        auto redirect = item(browser.opened.at(0), "redirect_uri");
        HTTPRequest late;
        late.url = redirect + "?state=x&code=y";
        // An answer with any status would mean that something still listens on the redirect port;
        // the exception shows that the connection itself fails.
        EXPECT_THROW(HTTPClient().send(late), HTTPError);
    }
}

// Canned answers by URL; a request to any other URL fails the test.
struct CannedFetch {
    std::map<std::string, HTTPResponse> answers;
    std::vector<std::string> asked;
    MCPSignIn::Fetch fetch() {
        return [this](const HTTPRequest& request, std::stop_token) {
            // Noted before the lookup, so an address without a canned answer can be seen as well.
            asked.push_back(request.url);
            auto found = answers.find(request.url);
            // Throws the kind of error an unreachable host gives, so the code under test takes the
            // path it would take on a real network failure.
            if (found == answers.end())
                throw HTTPError(HTTPError::Kind::transport, "nothing at " + request.url);
            return found->second;
        };
    }
};

HTTPResponse answer(long status, std::string body, HTTPHeaders headers = {}) {
    return HTTPResponse{status, std::move(headers), std::move(body)};
}

TEST(MCPSignIn, StepsReadTheirAnswersByTheRules) {
    struct Parameter {
        std::string header;
        std::string name;
        std::optional<std::string> value;
    };
    // A quoted value may hold commas and equals signs; an unquoted one ends at a comma or a space.
    // An empty value is passed over for a later parameter of the same name, names match in any
    // letter case, and a quote that is never closed is kept as part of the value.
    const Parameter parameters[] = {
        {R"(Bearer realm="x", resource_metadata="https://a.test/m?x=1, y")", "resource_metadata", "https://a.test/m?x=1, y"},
        {"Bearer Resource_Metadata=https://a.test/m, scope=a", "resource_metadata", "https://a.test/m"},
        {"Bearer resource_metadata=https://a.test/m scope=a", "resource_metadata", "https://a.test/m"},
        {"Bearer resource_metadata=, resource_metadata=\"https://b.test\"", "resource_metadata", "https://b.test"},
        {"Bearer resource_metadata=\"https://open", "resource_metadata", "\"https://open"},
        {"Bearer error=\"invalid_token\"", "resource_metadata", std::nullopt},
        {"Bearer scope=\"read write\"", "scope", "read write"},
    };
    for (const auto& p : parameters) {
        SCOPED_TRACE(p.header);
        EXPECT_EQ(MCPSignIn::challengeParameter(p.header, p.name), p.value);
    }
    // The well-known part goes between the host and the path, so /mcp/ ends up behind it without
    // its last slash. The host is put in lower case and the default port 443 is dropped, while
    // 8080 stays.
    EXPECT_EQ(MCPSignIn::wellKnownURL("https://A.test:443/mcp/", "oauth-protected-resource"),
              "https://a.test/.well-known/oauth-protected-resource/mcp");
    EXPECT_EQ(MCPSignIn::wellKnownURL("http://a.test:8080/", "openid-configuration"),
              "http://a.test:8080/.well-known/openid-configuration");
    // A path of just a slash vanishes, and a query is cut off, so spellings of one address compare
    // equal.
    EXPECT_EQ(MCPSignIn::originPlusPath("HTTPS://Example.TEST/"), "https://example.test");
    EXPECT_EQ(MCPSignIn::originPlusPath("https://example.test:8443/a/b?q"), "https://example.test:8443/a/b");
    // The query already in the endpoint is kept and the new items are joined with an ampersand. A
    // plus sign must become %2B, since a form decoder would read it as a space.
    EXPECT_EQ(MCPSignIn::authorizationURL("https://a.test/authorize?tenant=x", {{"scope", "a+b c"}, {"state", "s"}}),
              "https://a.test/authorize?tenant=x&scope=a%2Bb%20c&state=s");

    // A server that answers 200 does not ask for a sign-in.
    CannedFetch canned;
    canned.answers["https://open.test/mcp"] = answer(200, "{}");
    MemorySecretStore store;
    StandInBrowser browser;
    try {
        MCPSignIn::signIn("c1", "https://open.test/mcp", store, canned.fetch(), browser, MonotonicClock::steady(), 1s);
        ADD_FAILURE();
    } catch (const SchemaError& error) {
        EXPECT_EQ(error.message(), "https://open.test does not ask for a sign-in (HTTP 200).");
    }
    // A 401 alone is not enough: the challenge has to use the Bearer scheme. The next answer shows
    // that neither the header's name nor the scheme depends on letter case.
    canned.answers["https://open.test/mcp"] = answer(401, "", {{"WWW-Authenticate", "Basic realm=x"}});
    EXPECT_FALSE(MCPSignIn::asksForSignIn("https://open.test/mcp", canned.fetch()));
    canned.answers["https://open.test/mcp"] = answer(401, "", {{"www-authenticate", "BEARER"}});
    EXPECT_TRUE(MCPSignIn::asksForSignIn("https://open.test/mcp", canned.fetch()));

    // Authorization server metadata falls back to OpenID discovery; with neither, its origin.
    const std::string openid = R"({"authorization_endpoint":"https://as.test/auth","token_endpoint":"https://as.test/token"})";
    // The issuer's path /t follows the well-known part in both addresses. The 404 here sends the
    // lookup on to the OpenID address.
    canned.answers["https://as.test/.well-known/oauth-authorization-server/t"] = answer(404, "");
    canned.answers["https://as.test/.well-known/openid-configuration/t"] = answer(200, openid);
    auto server = MCPSignIn::authorizationServerMetadata("https://as.test/t", canned.fetch());
    EXPECT_EQ(server.tokenEndpoint, "https://as.test/token");
    EXPECT_EQ(server.registrationEndpoint, std::nullopt);
    // An array is valid JSON but no metadata object, so both lookups now come to nothing. The
    // error names the origin without the /t.
    canned.answers["https://as.test/.well-known/openid-configuration/t"] = answer(200, "[]");
    try {
        MCPSignIn::authorizationServerMetadata("https://as.test/t", canned.fetch());
        ADD_FAILURE();
    } catch (const SchemaError& error) {
        EXPECT_EQ(error.message(), "https://as.test does not describe its sign-in.");
    }
}

TEST(MCPSignIn, EndpointsThatAreNotHttpsAreRefused) {
    struct Case {
        const char* name;
        std::string resourceMetadata;
        std::string serverMetadata;
        std::string message;
    };
    // Each address in it is https, so in every case exactly one address is left that can cause the
    // refusal.
    const std::string goodServer = R"({"authorization_endpoint":"https://as.test/auth","token_endpoint":"https://as.test/token","registration_endpoint":"https://as.test/register"})";
    const Case cases[] = {
        {"issuer", R"({"authorization_servers":["http://as.test"]})", goodServer,
         "The sign-in service gave an address that is not https: http://as.test."},
        {"token endpoint", R"({"authorization_servers":["https://as.test"]})",
         R"({"authorization_endpoint":"https://as.test/auth","token_endpoint":"http://as.test/token","registration_endpoint":"https://as.test/register"})",
         "The sign-in service gave an address that is not https: http://as.test."},
        {"registration endpoint", R"({"authorization_servers":["https://as.test"]})",
         R"({"authorization_endpoint":"https://as.test/auth","token_endpoint":"https://as.test/token","registration_endpoint":"http://as.test/register"})",
         "The sign-in service gave an address that is not https: http://as.test."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CannedFetch canned;
        canned.answers["https://rs.test/mcp"] =
            answer(401, "", {{"WWW-Authenticate", R"(Bearer resource_metadata="https://rs.test/meta")"}});
        canned.answers["https://rs.test/meta"] = answer(200, c.resourceMetadata);
        canned.answers["https://as.test/.well-known/oauth-authorization-server"] = answer(200, c.serverMetadata);
        // An answer waits at the plain http address too, so asking there would work and be caught
        // by the check on the asked addresses.
        canned.answers["http://as.test/.well-known/oauth-authorization-server"] = answer(200, goodServer);
        MemorySecretStore store;
        StandInBrowser browser;
        try {
            MCPSignIn::signIn("c1", "https://rs.test/mcp", store, canned.fetch(), browser, MonotonicClock::steady(), 1s);
            ADD_FAILURE();
        } catch (const SchemaError& error) {
            EXPECT_EQ(error.message(), c.message);
        }
        // The refusal must come before the browser opens, also when the bad address is one that
        // would be needed only later, such as the token endpoint.
        EXPECT_TRUE(browser.opened.empty());
        for (const auto& url : canned.asked)
            EXPECT_TRUE(url.starts_with("https://")) << url;
    }
    // A metadata address from the challenge that is plain http elsewhere is not fetched either.
    CannedFetch canned;
    canned.answers["https://rs.test/mcp"] =
        answer(401, "", {{"WWW-Authenticate", R"(Bearer resource_metadata="http://rs.test/meta")"}});
    MemorySecretStore store;
    StandInBrowser browser;
    try {
        MCPSignIn::signIn("c1", "https://rs.test/mcp", store, canned.fetch(), browser, MonotonicClock::steady(), 1s);
        ADD_FAILURE();
    } catch (const SchemaError& error) {
        EXPECT_EQ(error.message(), "The sign-in service gave an address that is not https: http://rs.test.");
    }
    // The address in the challenge is judged before it is requested, so the probe of the MCP
    // address remains the single request.
    EXPECT_EQ(canned.asked, std::vector<std::string>{"https://rs.test/mcp"});
}

}
}
