// The connector calls: each one's method, path (ids as one encoded segment, dot segments refused
// before anything is sent) and body byte for byte, and the project with a connection replaced.
#include "TessarontKit/connections/ConnectorCalls.h"
#include "TessarontKit/service/ApiClient.h"
#include "TessarontKit/service/ApiError.h"
#include "contracts/RecordCoding.h"
#include "tests/TessarontKit/connections/ConnectionSamples.h"
#include "tests/support/RouteTransport.h"

#include <gtest/gtest.h>

#include <functional>

namespace tessaront {
namespace {

using test::connector;

// Runs the calls through a real ApiClient over a transport that records each request and returns
// an answer prepared per route, so the tests judge the exact request sent and how the answer is
// decoded. The fixture's members build on one another in declaration order: api takes transport,
// so transport has to stay above it. A test prepares its answers first, makes the call, then reads
// sent(). The closing test needs none of this, since replacingConnector only turns one project
// value into another.
class ConnectorCallsTest : public ::testing::Test {
protected:
    std::shared_ptr<test::RouteTransport> transport = std::make_shared<test::RouteTransport>();
    ApiClient api{"http://127.0.0.1:9", transport,
                  [](TokenRefresh, const CancellationToken&) { return std::string("t"); }};
    // A complete record, so calls that decode a connector from the response succeed. The slash in
    // its id is what forces the path encoding to show.
    std::string connectorJSON = encode(connector("c/1", ConnectorKind::mcp, "https://x/mcp"));
};

TEST_F(ConnectorCallsTest, PathsAndBodiesByteForByte) {
    // The route shared by the connector changes: the space in "p 1" becomes %20 and the slash in
    // "c/1" becomes %2F, so the id cannot split into two segments.
    const std::string one = "PUT /v1/projects/p%201/connectors/c%2F1";
    struct Case {
        std::string name;
        std::function<void()> call;
        std::string route;
        std::string body;
    };
    // The rows hold lambdas that run only in the loop below, after the answers have been
    // registered. In the bodies, a missing setting is left out altogether, while a tool mode of
    // nullopt is written as an explicit null, which is how a tool goes back to following its
    // group.
    const Case cases[] = {
        {"create", [&] { ConnectorCalls::create(api, "p 1", {"Stripe", ConnectorKind::rest, "https://s"}); },
         "POST /v1/projects/p%201/connectors", R"({"name":"Stripe","kind":"rest","source":"https://s"})"},
        {"update name and source",
         [&] {
             // Source is assigned before name, yet the expected body has name first: the order
             // belongs to the encoding, not to the caller.
             ConnectorSettings settings;
             settings.source = "https://y";
             settings.name = "N";
             ConnectorCalls::update(api, "p 1", "c/1", settings);
         },
         one, R"({"name":"N","source":"https://y"})"},
        {"read-only group",
         [&] { ConnectorCalls::setGroupMode(api, "p 1", "c/1", ToolGroup::readOnly, ToolMode::alwaysAllow); }, one,
         R"({"groups":{"read_only":"always_allow"}})"},
        {"write group", [&] { ConnectorCalls::setGroupMode(api, "p 1", "c/1", ToolGroup::write, ToolMode::blocked); },
         one, R"({"groups":{"write":"blocked"}})"},
        {"unlisted group writes the write group",
         [&] { ConnectorCalls::setGroupMode(api, "p 1", "c/1", ToolGroup("admin"), ToolMode::blocked); }, one,
         R"({"groups":{"write":"blocked"}})"},
        {"tool mode", [&] { ConnectorCalls::setToolMode(api, "p 1", "c/1", "send", ToolMode::needsApproval); }, one,
         R"({"tools":[{"mode":"needs_approval","name":"send"}]})"},
        {"tool follows its group", [&] { ConnectorCalls::setToolMode(api, "p 1", "c/1", "send", std::nullopt); }, one,
         R"({"tools":[{"mode":null,"name":"send"}]})"},
        {"confirm", [&] { ConnectorCalls::confirmTool(api, "p 1", "c/1", "send"); }, one,
         R"({"tools":[{"confirm":true,"name":"send"}]})"},
        {"confirm all in order", [&] { ConnectorCalls::confirmAllTools(api, "p 1", "c/1", {"z", "a"}); }, one,
         R"({"tools":[{"confirm":true,"name":"z"},{"confirm":true,"name":"a"}]})"},
        {"confirm none", [&] { ConnectorCalls::confirmAllTools(api, "p 1", "c/1", {}); }, one, R"({"tools":[]})"},
        {"refresh", [&] { ConnectorCalls::refresh(api, "p 1", "c/1"); },
         "POST /v1/projects/p%201/connectors/c%2F1/refresh", ""},
        {"remove", [&] { ConnectorCalls::remove(api, "p 1", "c/1"); }, "DELETE /v1/projects/p%201/connectors/c%2F1",
         ""},
        {"suggestions", [&] { ConnectorCalls::suggestions(api); }, "GET /v1/connector-suggestions", ""},
    };
    // One answer per route serves all the cases that go there; the PUT answer alone covers nine
    // rows.
    transport->answer("POST /v1/projects/p%201/connectors", 201, connectorJSON);
    transport->answer(one, 200, connectorJSON);
    transport->answer("POST /v1/projects/p%201/connectors/c%2F1/refresh", 200, connectorJSON);
    // This body cannot be parsed, so the remove case passes only while remove leaves the body of a
    // 204 undecoded.
    transport->answer("DELETE /v1/projects/p%201/connectors/c%2F1", 204, "not json at all");
    transport->answer("GET /v1/connector-suggestions", 200, R"({"suggestions":[]})");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The transport keeps its record across the loop. Comparing with the count before the call
        // shows that each case sent exactly one request, and the ASSERT keeps back() from reading
        // an older one.
        auto before = transport->sent().size();
        EXPECT_NO_THROW(c.call());
        auto sent = transport->sent();
        ASSERT_EQ(sent.size(), before + 1);
        EXPECT_EQ(sent.back().route, c.route);
        EXPECT_EQ(sent.back().body, c.body);
    }
}

TEST_F(ConnectorCallsTest, IdsThatCanBeNoSegmentAreRefusedBeforeSending) {
    // Percent-encoding leaves dots as they are, so "." and ".." would still act as path steps, and
    // an empty id would leave an empty segment. None of the three can be made to name a record.
    for (std::string id : {"", ".", ".."}) {
        SCOPED_TRACE("[" + id + "]");
        EXPECT_THROW(ConnectorCalls::remove(api, "p1", id), ApiError);
        // The project id is a path segment as well and meets the same refusal, here and in create.
        EXPECT_THROW(ConnectorCalls::remove(api, id, "c1"), ApiError);
        EXPECT_THROW(ConnectorCalls::refresh(api, "p1", id), ApiError);
        EXPECT_THROW(ConnectorCalls::create(api, id, {"n", ConnectorKind::rest, "s"}), ApiError);
        EXPECT_THROW(ConnectorCalls::confirmTool(api, "p1", id, "t"), ApiError);
    }
    // Dots are refused only when they are the whole id. In "../../account" the slashes become %2F,
    // leaving the single segment "..%2F..%2Faccount", which is sent as an ordinary id.
    transport->answer("DELETE /v1/projects/p1/connectors/..%2F..%2Faccount", 204);
    ConnectorCalls::remove(api, "p1", "../../account");
    auto sent = transport->sent();
    // The total covers the whole test: the fifteen refused calls (three ids, five calls each) sent
    // nothing, and only the last remove did.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].route, "DELETE /v1/projects/p1/connectors/..%2F..%2Faccount");
}

TEST_F(ConnectorCallsTest, FailuresPassThroughUnchanged) {
    transport->answer("POST /v1/projects/p1/connectors/c1/refresh", 400, R"({"error":"too_many_connectors"})");
    try {
        ConnectorCalls::refresh(api, "p1", "c1");
        // FAIL records the failure and returns, so a refresh that does not throw ends the test
        // here.
        FAIL();
    } catch (const ApiError& error) {
        EXPECT_EQ(error.status(), 400);
    }
    // The request succeeds but the record holds nothing except an id, so decoding fails and the
    // caller gets a RecordError instead of an ApiError.
    transport->answer("PUT /v1/projects/p1/connectors/c1", 200, R"({"id":"c1"})");
    EXPECT_THROW(ConnectorCalls::confirmTool(api, "p1", "c1", "t"), RecordError);
}

TEST(ReplacingConnectorTest, ReplaceAppendRemove) {
    auto a = connector("a", ConnectorKind::rest, "s");
    auto b = connector("b", ConnectorKind::rest, "s");
    auto b2 = connector("b", ConnectorKind::rest, "s2");
    // The id "b" appears twice, with sources "s" and "s2", to tell apart what happens to the first
    // match and to later ones.
    auto project = test::projectWith("p", {a, b, connector("c", ConnectorKind::rest, "s"), b2});
    // Flattens the list to "id:source " pairs in order, so one comparison covers position,
    // identity and duplicates.
    auto ids = [](const Project& p) {
        std::string out;
        for (const auto& each : p.connectors)
            out += each.id + ":" + each.source + " ";
        return out;
    };
    auto fresh = connector("other-id", ConnectorKind::mcp, "new");
    // The match is on the id passed in, not on the new connector's own id. Only the first "b" is
    // replaced, in its place; the second stays.
    EXPECT_EQ(ids(replacingConnector(project, "b", fresh)), "a:s other-id:new c:s b:s2 ");
    // With no match the new connector goes to the end.
    EXPECT_EQ(ids(replacingConnector(project, "zz", fresh)), "a:s b:s c:s b:s2 other-id:new ");
    // Removal differs from replacement: every connector with the id goes, so both "b" entries
    // disappear.
    EXPECT_EQ(ids(replacingConnector(project, "b", std::nullopt)), "a:s c:s ");
    EXPECT_EQ(ids(replacingConnector(project, "zz", std::nullopt)), ids(project));
    // The project's other fields are carried over when its connectors change.
    auto changed = replacingConnector(project, "a", fresh);
    EXPECT_EQ(changed.name, project.name);
    EXPECT_EQ(changed.id, project.id);
    EXPECT_EQ(changed.createdAt, project.createdAt);
}

}
}
