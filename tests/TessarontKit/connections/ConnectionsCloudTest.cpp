// The connector calls against the loopback fake cloud over real HTTP: a connection added from a
// suggestion, its group and tool modes changed and its new tools confirmed (one call each, the
// body as written), refreshed and removed; an id that would climb out of its path stays in its
// segment; and suggestion icons from a loopback icon server, with the fetch rules.
#include "TessarontKit/connections/ConnectionForms.h"
#include "TessarontKit/connections/ConnectorCalls.h"
#include "TessarontKit/connections/SuggestionIcons.h"
#include "TessarontKit/service/ApiClient.h"
#include "TessarontKit/service/ApiError.h"
#include "TessarontKit/service/Links.h"
#include "contracts/RecordCoding.h"
#include "tests/TessarontKit/connections/ConnectionSamples.h"
#include "tests/TessarontKit/connections/FakeConnectorKeys.h"
#include "tests/support/FakeConnectionsCloud.h"

#include <gtest/gtest.h>

namespace tessaront {
namespace {

// Checks both ends of a connector call: the record it returns and the request the server received.
// FakeCloud holds the projects, and FakeConnectionsCloud, attached to it, answers the connector
// routes and keeps what it received and refused. The tests play the runner's part themselves,
// either by writing tools into the stored project or by posting a discovery with a runner token.
// The icon tests need none of this and use a small server of their own or plain rule tables.
class ConnectionsCloudTest : public ::testing::Test {
protected:
    // The accepted token has to match the one the api member hands out. The project id contains a
    // slash on purpose, so paths show whether ids are escaped.
    ConnectionsCloudTest() {
        cloud.setUserTokenCheck([](const std::string& token) { return token == "user-token"; });
        cloud.setProjects({test::projectWith("p/1", {})});
        connections.setSuggestions({test::suggestion("stripe", ConnectorKind::rest, "https://api.stripe.test/openapi.json")});
    }
    // Keeps only the PUT requests, so the indexes used in the test count mode and confirm calls
    // and nothing else.
    std::vector<test::FakeConnectionsCloud::Received> changes() const {
        auto all = connections.received();
        std::erase_if(all, [](const auto& r) { return r.method != "PUT"; });
        return all;
    }

    test::FakeCloud cloud;
    // Attached to cloud, and api below reads its address, so cloud has to be declared before both.
    test::FakeConnectionsCloud connections{cloud};
    ApiClient api{cloud.url(), std::make_shared<HTTPClientTransport>(),
                  [](TokenRefresh, const CancellationToken&) { return std::string("user-token"); }};
};

// Each step works on what the step before left in the cloud, so the order of the calls cannot be
// changed freely.
TEST_F(ConnectionsCloudTest, AddChangeConfirmRefreshRemove) {
    auto list = ConnectorCalls::suggestions(api);
    ASSERT_EQ(list.suggestions.size(), 1u);
    auto form = ConnectionForm::fromSuggestion(list.suggestions[0]);
    auto made = ConnectorCalls::create(api, "p/1", form.input());
    EXPECT_EQ(made.status, ConnectorStatus::pending);
    EXPECT_EQ(cloud.projects()[0].connectors.size(), 1u);

    // The runner reads the tools; the service takes them in as new.
    auto project = cloud.projects()[0];
    // A reference into the local copy of the project: the edits reach the cloud only through
    // setProjects() below.
    auto& stored = project.connectors[0];
    stored.status = ConnectorStatus::ready;
    stored.tools = {test::tool("list", ToolGroup::readOnly, ToolState::new_),
                    test::tool("refund", ToolGroup::write, ToolState::new_)};
    cloud.setProjects({project});

    // Only the write group is sent, so the read-only group keeps its mode.
    auto grouped = ConnectorCalls::setGroupMode(api, "p/1", made.id, ToolGroup::write, ToolMode::blocked);
    EXPECT_EQ(grouped.groups.write, ToolMode::blocked);
    auto confirmed = ConnectorCalls::confirmAllTools(api, "p/1", made.id, {"list", "refund"});
    EXPECT_EQ(confirmed.tools[0].state, ToolState::confirmed);
    // Once confirmed, refund follows the write group, which was blocked above.
    EXPECT_EQ(confirmed.tools[1].effectiveMode, ToolMode::blocked);
    // A mode of the tool's own wins over its group's.
    auto own = ConnectorCalls::setToolMode(api, "p/1", made.id, "refund", ToolMode::needsApproval);
    EXPECT_EQ(own.tools[1].effectiveMode, ToolMode::needsApproval);
    // No value clears the tool's own mode. It has to travel as an explicit null, as the last body
    // below shows; leaving the field out would not say that anything changed.
    auto follows = ConnectorCalls::setToolMode(api, "p/1", made.id, "refund", std::nullopt);
    EXPECT_EQ(follows.tools[1].mode, std::nullopt);

    auto sent = changes();
    ASSERT_EQ(sent.size(), 4u);
    // The slash of p/1 travels as %2F and so does not add a path segment.
    EXPECT_EQ(sent[0].path, "/v1/projects/p%2F1/connectors/" + made.id);
    EXPECT_EQ(sent[0].body, R"({"groups":{"write":"blocked"}})");
    EXPECT_EQ(sent[1].body, R"({"tools":[{"confirm":true,"name":"list"},{"confirm":true,"name":"refund"}]})");
    EXPECT_EQ(sent[2].body, R"({"tools":[{"mode":"needs_approval","name":"refund"}]})");
    EXPECT_EQ(sent[3].body, R"({"tools":[{"mode":null,"name":"refund"}]})");

    EXPECT_EQ(ConnectorCalls::refresh(api, "p/1", made.id).status, ConnectorStatus::pending);
    // Removing forgets this computer's secrets of the connection, once the service removed it.
    test::FakeConnectorKeys keys;
    // The service refuses the unknown id first, and the exception leaves before any key is
    // forgotten.
    EXPECT_THROW(ConnectorCalls::removeEverywhere(api, keys, "p/1", "unknown"), ApiError);
    EXPECT_TRUE(keys.forgotten.empty());
    EXPECT_EQ(ConnectorCalls::removeEverywhere(api, keys, "p/1", made.id), std::nullopt);
    EXPECT_EQ(keys.forgotten, std::vector<std::string>{made.id});
    EXPECT_TRUE(cloud.projects()[0].connectors.empty());
    // The deliberate removal of an unknown id is the only refusal, so the other connector calls
    // were accepted.
    EXPECT_EQ(connections.refusals(), std::vector<std::string>{"no connector unknown"});
}

// Left unescaped, the three steps up would drop connectors, the project and projects, and the
// request would land on /v1/account. Escaped, the id is just an unknown connector and gets a 404.
TEST_F(ConnectionsCloudTest, AnIdThatWouldClimbOutStaysInItsSegment) {
    try {
        ConnectorCalls::remove(api, "p/1", "../../../account");
        // Reached only if the removal did not throw, which would otherwise pass unnoticed.
        FAIL();
    } catch (const ApiError& error) {
        EXPECT_EQ(error.status(), 404);
    }
    auto received = connections.received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].path, "/v1/projects/p%2F1/connectors/..%2F..%2F..%2Faccount");
    for (const auto& request : cloud.requests())
        EXPECT_NE(request.path, "/v1/account");
    // Two dots contain nothing to escape, so this id is rejected before sending; the count of
    // received requests stays at 1.
    EXPECT_THROW(ConnectorCalls::remove(api, "p/1", ".."), ApiError);
    EXPECT_EQ(connections.received().size(), 1u);
}

// What the runner sees of a new connection, and the service taking in the tools it reports.
TEST_F(ConnectionsCloudTest, ANewConnectionIsPendingForTheRunnerUntilItReportsTools) {
    cloud.addRunner("r1", "runner-token");
    auto made = ConnectorCalls::create(api, "p/1", {"Files", ConnectorKind::mcp, "npx -y files"});
    // The runner's requests go through a plain client, because api would send the user's token.
    HTTPClient http;
    // Kept and sent twice: before the report it lists the connection, and afterwards the list is
    // empty.
    HTTPRequest pending;
    pending.method = "POST";
    pending.url = cloud.url() + "/v1/runner/connectors";
    pending.headers = {{"Authorization", "Bearer runner-token"}, {"Content-Type", "application/json"}};
    pending.body = "{}";
    auto listed = decode<PendingConnectorList>(http.send(pending).body);
    ASSERT_EQ(listed.connectors.size(), 1u);
    EXPECT_EQ(listed.connectors[0].projectId, "p/1");
    EXPECT_EQ(listed.connectors[0].source, "npx -y files");

    HTTPRequest report;
    report.method = "POST";
    // This path is put together by hand, so the project id is written already escaped.
    report.url = cloud.url() + "/v1/runner/projects/p%2F1/connectors/" + made.id + "/tools";
    report.headers = {{"Authorization", "Bearer runner-token"}, {"Content-Type", "application/json"}};
    ConnectorDiscovery discovery;
    // The second tool has no description, which a report may leave out.
    discovery.tools = std::vector<DiscoveredTool>{{"read_file", "Reads a file", ToolGroup::readOnly, "f1"},
                                                  {"write_file", std::nullopt, ToolGroup::write, "f2"}};
    report.body = encode(discovery);
    ASSERT_EQ(http.send(report).status, 200);
    // The fake has to take in the report before the stored connection is read.
    connections.absorbDiscoveries();

    auto stored = connections.connector("p/1", made.id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->status, ConnectorStatus::ready);
    ASSERT_EQ(stored->tools.size(), 2u);
    EXPECT_EQ(stored->tools[0].state, ToolState::new_);
    // A reported tool needs approval until it is confirmed; confirming read_file below raises it
    // to always allow.
    EXPECT_EQ(stored->tools[0].effectiveMode, ToolMode::needsApproval);
    EXPECT_TRUE(decode<PendingConnectorList>(http.send(pending).body).connectors.empty());

    auto confirmed = ConnectorCalls::confirmTool(api, "p/1", made.id, "read_file");
    EXPECT_EQ(confirmed.tools[0].state, ToolState::confirmed);
    EXPECT_EQ(confirmed.tools[0].effectiveMode, ToolMode::alwaysAllow);
}

TEST(SuggestionIconsTest, FetchRulesAndTheLoopbackIconServer) {
    // The length is counted by hand, 8 bytes and then 11, and has to change with the literal; a
    // larger number would read past its end.
    const std::string png("\x89PNG\r\n\x1a\n-icon-bytes", 19);
    test::LoopbackHTTPServer icons([&](const test::ServerRequest& request) {
        if (request.path == "/icon.png")
            return test::ServerResponse{200, {{"Content-Type", "image/png"}}, png};
        // One byte over the cap, the smallest body that has to be turned down.
        if (request.path == "/huge.png")
            return test::ServerResponse{200, {}, std::string(SuggestionIcons::sizeCap + 1, 'x')};
        return test::ServerResponse{404, {}, ""};
    });
    HTTPClientTransport transport;
    constexpr auto tests = SuggestionIcons::Sources::loopbackForTests;
    EXPECT_EQ(SuggestionIcons::fetch(transport, icons.url() + "/icon.png", {}, tests), png);
    EXPECT_EQ(SuggestionIcons::fetch(transport, icons.url() + "/missing.png", {}, tests), std::nullopt);
    EXPECT_EQ(SuggestionIcons::fetch(transport, icons.url() + "/huge.png", {}, tests), std::nullopt);
    // Without the seam no service of this computer is ever asked.
    EXPECT_EQ(SuggestionIcons::fetch(transport, icons.url() + "/icon.png", {}), std::nullopt);
    // Three fetches used the test setting and reached the server. The fourth was refused before
    // any request was made, or this would read 4.
    EXPECT_EQ(icons.requests().size(), 3u);

    struct Case {
        std::string address;
        bool fetch, fetchInTests, open;
    };
    const Case cases[] = {
        {"https://cdn.example.com/i.png", true, true, true},
        {"HTTPS://CDN.example.com/i.png", true, true, true},
        {"http://cdn.example.com/i.png", false, false, true},
        {"http://127.0.0.1:9/i.png", false, true, true},
        {"https://127.0.0.1:8443/i.png", false, true, true},
        {"https://localhost/i.png", false, true, true},
        {"https://LocalHost/i.png", false, true, true},
        {"https://[::1]:8443/i.png", false, true, true},
        {"https://127.10.0.1/i.png", false, true, true},
        {"file:///etc/passwd", false, false, false},
        {"javascript:alert(1)", false, false, false},
        {"data:image/png;base64,AAAA", false, false, false},
        {"ftp://example.com/i.png", false, false, false},
        {"", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(SuggestionIcons::mayFetch(c.address), c.fetch);
        EXPECT_EQ(SuggestionIcons::mayFetch(c.address, tests), c.fetchInTests);
        EXPECT_EQ(Links::openable(c.address).has_value(), c.open);
    }
    // The test setting does not widen the schemes: a file address still yields nothing.
    EXPECT_EQ(SuggestionIcons::fetch(transport, "file:///etc/hostname", {}, tests), std::nullopt);
}

// The limit is on the number of pixels and is inclusive: 8192 x 8192 = 67108864 when the image is
// scaled while read, 2048 x 2048 = 4194304 when it is decoded whole. So 5600 x 5600 = 31360000
// passes the first way and fails the second, and an image one pixel wide fails once it is 67108865
// high.
TEST(SuggestionIconsTest, OnlyAnImageWhosePixelsFitIsDecoded) {
    using SuggestionIcons::Decoding;
    struct Case {
        // Sides are 64-bit, and the last row's product of 2 to the power of 80 does not fit even
        // there, so the check must not depend on a plain multiplication. A zero or negative side
        // is refused too.
        std::int64_t width, height;
        Decoding decoding;
        bool decoded;
    } cases[] = {
        {5600, 5600, Decoding::scaledWhileRead, true},
        {8192, 8192, Decoding::scaledWhileRead, true},
        {8193, 8192, Decoding::scaledWhileRead, false},
        {1, 8192 * 8192 + 1, Decoding::scaledWhileRead, false},
        {2048, 2048, Decoding::whole, true},
        {2049, 2048, Decoding::whole, false},
        {5600, 5600, Decoding::whole, false},
        {0, 10, Decoding::scaledWhileRead, false},
        {-1, 10, Decoding::whole, false},
        {std::int64_t(1) << 40, std::int64_t(1) << 40, Decoding::scaledWhileRead, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_EQ(SuggestionIcons::mayDecode(c.width, c.height, c.decoding), c.decoded);
    }
}

}
}
