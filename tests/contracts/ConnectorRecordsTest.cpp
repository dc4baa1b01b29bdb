/*
 * Checks the exact JSON text of settings patches and project bodies, and how a connector body is
 * read. The two body tests build records in memory, encode them and compare the text, so key order
 * and left-out fields both count. The connector test runs the other way: it decodes text holding
 * values outside the known enumerations, encodes the result and decodes that again to compare the
 * records. A copy of the same text with one key respelt then has to fail with the right path.
 */
#include "contracts/ConnectorRecords.h"

#include "contracts/ProjectRecords.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tessaront {
namespace {

// The bodies the connection screens send, written with sorted keys as the service expects them.
TEST(ConnectorRecordsTest, SettingsPatchesCarryOnlyTheirChange) {
    // Sets only name and confirm, so the expected texts show that mode and dailyLimit stay out
    // when never assigned.
    auto confirm = [](std::string name) { return ToolSettings{.name = std::move(name), .confirm = true}; };
    struct Case {
        std::string_view name;
        ConnectorSettings settings;
        std::string_view written;
    };
    // A field never assigned is left out, but a JSONNullable holding null is written:
    // patch(std::nullopt) gives "mode":null. Sorting touches object keys, not arrays, so the tools
    // c, a, b keep that order.
    const Case cases[] = {
        {"one group mode", ConnectorSettings{.groups = ConnectorSettingsGroups{.readOnly = ToolMode::blocked}},
         R"({"groups":{"read_only":"blocked"}})"},
        {"write group mode", ConnectorSettings{.groups = ConnectorSettingsGroups{.write = ToolMode::alwaysAllow}},
         R"({"groups":{"write":"always_allow"}})"},
        {"tool follows its group again",
         ConnectorSettings{.tools = std::vector<ToolSettings>{
                               {.name = "create_issue", .mode = JSONNullable<ToolMode>::patch(std::nullopt)}}},
         R"({"tools":[{"mode":null,"name":"create_issue"}]})"},
        {"tool gets its own mode",
         ConnectorSettings{.tools = std::vector<ToolSettings>{
                               {.name = "create_issue", .mode = JSONNullable<ToolMode>::patch(ToolMode::needsApproval)}}},
         R"({"tools":[{"mode":"needs_approval","name":"create_issue"}]})"},
        {"confirm one tool", ConnectorSettings{.tools = std::vector<ToolSettings>{confirm("search")}},
         R"({"tools":[{"confirm":true,"name":"search"}]})"},
        {"confirm three tools in order",
         ConnectorSettings{.tools = std::vector<ToolSettings>{confirm("c"), confirm("a"), confirm("b")}},
         R"({"tools":[{"confirm":true,"name":"c"},{"confirm":true,"name":"a"},{"confirm":true,"name":"b"}]})"},
        {"clear a daily limit",
         ConnectorSettings{.tools = std::vector<ToolSettings>{{.name = "t", .dailyLimit = JSONNullable<std::int64_t>::null()}}},
         R"({"tools":[{"dailyLimit":null,"name":"t"}]})"},
        {"rename", ConnectorSettings{.name = "Issues", .source = "https://mcp.example.com"},
         R"({"name":"Issues","source":"https://mcp.example.com"})"},
        {"nothing", ConnectorSettings{}, "{}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(encode(c.settings, KeyOrder::sorted), c.written);
    }
}

TEST(ConnectorRecordsTest, ConnectorKeepsUnknownValuesAndNeedsItsGroupsKeys) {
    const std::string_view text =
        R"({"id":"c1","name":"GitHub","kind":"mcp","source":"https://api.example.com/mcp","status":"paused",
            "groups":{"read_only":"always_allow","write":"ask"},
            "tools":[{"name":"merge","group":"admin","fingerprint":"f","effectiveMode":"always_allow","state":"renamed","risk":"access"}]})";
    auto connector = decode<Connector>(text);
    EXPECT_EQ(connector.status.rawValue(), "paused");
    EXPECT_FALSE(connector.status.isKnown());
    EXPECT_EQ(connector.groups.write.rawValue(), "ask");
    EXPECT_EQ(connector.tools[0].group.rawValue(), "admin");
    EXPECT_EQ(connector.tools[0].state.rawValue(), "renamed");
    EXPECT_EQ(connector.tools[0].risk, ConnectorToolPolicyRisk::access);
    // The unknown strings must survive writing too; if paused were dropped or replaced, the second
    // record would differ.
    EXPECT_EQ(decode<Connector>(encode(connector)), connector);
    EXPECT_EQ(connector.message, std::nullopt);
    // Absent optionals must not come back as null keys.
    EXPECT_EQ(encode(connector).find("refreshedAt"), std::string::npos);

    auto camel = nlohmann::json::parse(text);
    // Only the spelling changes here. Unknown keys are ignored, so readOnly counts for nothing and
    // the required read_only is reported as missing, with the levels joined by a dot.
    camel["groups"] = {{"readOnly", "always_allow"}, {"write", "ask"}};
    try {
        (void)decode<Connector>(camel.dump());
        // Without this line a read that wrongly succeeds would skip the catch block and pass.
        ADD_FAILURE() << "read succeeded";
    } catch (const RecordError& error) {
        EXPECT_EQ(error.path(), "groups.read_only");
    }
}

TEST(ConnectorRecordsTest, ProjectBodiesLeaveOutWhatIsNotSet) {
    struct Case {
        std::string_view name;
        std::string written;
        std::string_view expected;
    };
    // Presence decides, not the value, so paused set to false is still written. These rows use the
    // default key order: role, on, executor, where sorting would put executor first.
    const Case cases[] = {
        {"name only", encode(ProjectInput{.name = "Shop"}), R"({"name":"Shop"})"},
        {"paused false is still written", encode(ProjectInput{.name = "Shop", .paused = false}),
         R"({"name":"Shop","paused":false})"},
        {"run request without role", encode(RunRequest{}), "{}"},
        {"run request with role", encode(RunRequest{.role = "pm"}), R"({"role":"pm"})"},
        {"role assignment",
         encode(RoleAssignment{.role = "developer", .on = std::vector<std::string>{"push"}, .executor = Executor::codex}),
         R"({"role":"developer","on":["push"],"executor":"codex"})"},
        {"whole goal", encode(Goal{.text = "Grow", .metric = "sign-ups", .target = 120, .deadline = "2025-09-30"}),
         R"({"text":"Grow","metric":"sign-ups","target":120,"deadline":"2025-09-30"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.written, c.expected);
    }
}

}
}
