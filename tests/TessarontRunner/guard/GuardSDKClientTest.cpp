// The guard as a real agent meets it: the official MCP SDK client over its streamable HTTP
// transport, with the guard's bearer token.
#include "TessarontRunner/guard/LocalGuardProxy.h"

#include "TessarontRunner/connectors/SchemaError.h"
#include "tests/support/ChildCapture.h"
#include "tests/support/PinnedNode.h"

#include <gtest/gtest.h>

#include <atomic>

namespace tessaront {
namespace {

// The script reads a plan as JSON from standard input and prints what it saw as JSON on standard
// output.
const std::string client = TESSARONT_SOURCE_DIR "/tests/support/guard/sdk-client.mjs";

ToolDescriptor tool(std::string name, bool readOnly) {
    ToolDescriptor t{std::move(name), std::string("A tool."), JSON::object({{"type", "object"}, {"properties", JSON::object({{"q", JSON::object({{"type", "string"}})}})}}), std::nullopt};
    if (readOnly)
        t.annotations = JSON::object({{"readOnlyHint", true}});
    return t;
}

// Runs a guard with one connection, "Tracker", whose three tools cover the three outcomes of a
// call: search is passed on, create is held for approval and wipe is refused. Each test sends a
// plan through run() and compares the client's report with what the guard and the upstream saw.
class GuardSDKClientTest : public testing::Test {
protected:
    void SetUp() override {
        JobConnector tracker;
        tracker.id = "c1";
        tracker.name = "Tracker";
        tracker.kind = ConnectorKind::mcp;
        tracker.groups = {ToolMode::alwaysAllow, ToolMode::needsApproval};
        // The stored fingerprints confirm the tools. Without them search would need approval as
        // unconfirmed and wouldn't reach the upstream. With them, search and create follow their
        // groups and wipe follows its own mode.
        tracker.tools = {{"search", std::nullopt, m_search.fingerprint(), std::nullopt},
                         {"create", std::nullopt, m_create.fingerprint(), std::nullopt},
                         {"wipe", ToolMode::blocked, m_wipe.fingerprint(), std::nullopt}};
        m_guard = LocalGuardProxy::make({tracker}, {}, nullptr, [this](const JobConnector&) {
            Upstream upstream;
            upstream.tools = {m_search, m_create, m_wipe};
            upstream.call = [this](const ToolDescriptor& t, const JSON& arguments, std::stop_token) {
                // Counts the calls that got past the guard, so a test can tell a refused call from
                // one that was carried out anyway.
                ++m_upstreamCalls;
                return JSON::object({{"content", JSON::array({JSON::object({{"type", "text"}, {"text", t.name + " " + arguments.text()}})})}});
            };
            upstream.close = [] {};
            return upstream;
        });
        m_url = m_guard->start();
    }
    // ConnectsListsAndCalls has already stopped the guard to read its summary, so stop() has to
    // bear a second call.
    void TearDown() override { m_guard->stop(); }

    // Takes the plan by value because it adds the guard's address. The checks are EXPECT, since
    // ASSERT can't be used in a function that returns a value; output that can't be parsed gives
    // an empty JSON. The exit code must be 0 even when connecting fails, as the client reports
    // that in its "error" member.
    JSON run(JSON plan) {
        plan.set("url", m_url);
        auto result = test::captureChild({test::nodeExecutable().string(), client}, {.input = plan.text()});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        auto seen = parseJSON(result.out);
        EXPECT_TRUE(seen) << result.out << result.err;
        return seen.value_or(JSON());
    }

    ToolDescriptor m_search = tool("search", true);
    ToolDescriptor m_create = tool("create", false);
    ToolDescriptor m_wipe = tool("wipe", false);
    std::atomic<int> m_upstreamCalls{0};
    // Declared after the descriptors and the counter that the upstream's callbacks reach through
    // this, so it is released before them.
    std::shared_ptr<LocalGuardProxy> m_guard;
    std::string m_url;
};

TEST_F(GuardSDKClientTest, ConnectsListsAndCalls) {
    // The results come back in the order of these calls, which is why they are checked by index
    // below.
    JSON seen = run(JSON::object({
        {"token", m_guard->token()},
        {"calls", JSON::array({
            JSON::object({{"name", "tracker__search"}, {"arguments", JSON::object({{"q", "bug"}})}}),
            JSON::object({{"name", "tracker__create"}, {"arguments", JSON::object({{"q", "new"}})}}),
            JSON::object({{"name", "tracker__wipe"}, {"arguments", JSON::object()}}),
            JSON::object({{"name", "tracker__nothing"}, {"arguments", JSON::object()}}),
        })},
    }));
    ASSERT_FALSE(seen.find("error")) << seen.text();
    EXPECT_EQ(seen.member("server"), JSON::object({{"name", "tessaront-guard"}, {"version", "1"}}));
    EXPECT_EQ(seen.member("protocolVersion"), JSON("2025-06-18"));
    EXPECT_TRUE(seen.find("instructions")->stringValue()->starts_with("Tools of the project's connections."));
    std::vector<std::string> names;
    for (const auto& listed : *seen.find("tools")->arrayValue())
        names.push_back(*listed.find("name")->stringValue());
    // wipe is blocked and therefore not listed. Calling it by name still gives its own refusal,
    // unlike tracker__nothing, which is reported as no tool at all.
    EXPECT_EQ(names, (std::vector<std::string>{"tracker__search", "tracker__create"}));

    const auto& results = *seen.find("results")->arrayValue();
    ASSERT_EQ(results.size(), 4u);
    // "text" stands before "type" although the upstream built them the other way round, because
    // members are written in sorted order. The inner quotes are escaped since the arguments are
    // themselves JSON inside a text.
    EXPECT_EQ(results[0].text(), R"({"content":[{"text":"search {\"q\":\"bug\"}","type":"text"}]})");
    EXPECT_EQ(results[1].member("isError"), JSON(true));
    // A held call is answered at once as a tool error and doesn't wait for the person. The escaped
    // bytes are the UTF-8 form of the quotation marks « and ».
    EXPECT_TRUE(results[1].find("content")->arrayValue()->at(0).find("text")->stringValue()->starts_with(
        "Held for the person's approval: the tool's mode is \xC2\xABNeeds approval\xC2\xBB."));
    EXPECT_EQ(*results[2].find("content")->arrayValue()->at(0).find("text")->stringValue(),
              "Refused: the person blocked this tool. Do not look for another way to do it.");
    EXPECT_EQ(*results[3].find("content")->arrayValue()->at(0).find("text")->stringValue(), "There is no tool tracker__nothing.");
    EXPECT_EQ(m_upstreamCalls.load(), 1);

    auto summary = m_guard->stop();
    // Of the four calls one was passed on and one held, which leaves wipe and the unknown tool as
    // the two refusals.
    EXPECT_EQ(summary.refusals, 2);
    ASSERT_EQ(summary.held.size(), 1u);
    EXPECT_EQ(summary.held[0].arguments, JSON::object({{"q", "new"}}));
}

// Every call carries its own number and must get that number back, so answers swapped between
// simultaneous requests would show up, not just lost ones.
TEST_F(GuardSDKClientTest, ParallelCallsAreAllAnswered) {
    JSON::Array calls;
    for (int i = 0; i < 20; ++i)
        calls.push_back(JSON::object({{"name", "tracker__search"}, {"arguments", JSON::object({{"q", std::to_string(i)}})}}));
    JSON seen = run(JSON::object({{"token", m_guard->token()}, {"parallel", true}, {"calls", JSON(calls)}}));
    ASSERT_FALSE(seen.find("error")) << seen.text();
    const auto& results = *seen.find("results")->arrayValue();
    ASSERT_EQ(results.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(*results[i].find("content")->arrayValue()->at(0).find("text")->stringValue(),
                  "search {\"q\":\"" + std::to_string(i) + "\"}");
}

TEST_F(GuardSDKClientTest, WithoutOrWithAWrongTokenTheClientCannotConnect) {
    // A missing token is left out of the plan entirely instead of being sent as empty text. Both
    // cases must end the same way: status 401 and no tool list.
    for (const auto& token : {std::optional<std::string>(), std::optional<std::string>(std::string(48, '0'))}) {
        SCOPED_TRACE(token ? "wrong token" : "no token");
        JSON plan = JSON::object();
        if (token)
            plan.set("token", *token);
        JSON seen = run(plan);
        ASSERT_TRUE(seen.find("error")) << seen.text();
        EXPECT_EQ(seen.member("errorCode"), JSON(401)) << seen.text();
        EXPECT_FALSE(seen.find("tools"));
    }
    EXPECT_EQ(m_upstreamCalls.load(), 0);
}

}
}
