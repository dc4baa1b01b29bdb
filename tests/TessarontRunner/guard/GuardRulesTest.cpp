/*
 * Checks the guard's rules as plain functions, without starting a guard or opening a connection.
 * Most tests are tables: a tool descriptor, group modes and per-tool policies go in, and the
 * expected class, risk or decision is compared with what comes out. A tool is first classified
 * from its policy and fingerprint, and the call is then decided from that class together with the
 * paused, approved and limit flags. Expected values include the reason besides the mode, so a row
 * also fails when the right outcome comes from the wrong rule. Two small helpers build descriptors
 * and confirmations, which keeps the rows down to what differs.
 */
#include "TessarontRunner/guard/GuardRules.h"

#include "TessarontRunner/connectors/ToolDescriptor.h"
#include "contracts/Records.h"
#include "foundation/crypto/SHA256.h"

#include <gtest/gtest.h>

namespace tessaront {
namespace {

using Kind = CallDecision::Kind;
using Tools = std::map<std::string, ToolPolicy, std::less<>>;
using Groups = std::map<ToolGroup, ToolMode>;

// Without readOnly the annotations stay unset, and the rules then put the tool in the write group.
ToolDescriptor tool(std::string name, bool readOnly = false) {
    ToolDescriptor t{std::move(name), std::string("Does a thing."), JSON::object({{"type", "object"}}), std::nullopt};
    if (readOnly)
        t.annotations = JSON::object({{"readOnlyHint", true}});
    return t;
}

// Confirms the descriptor exactly as it is passed in, by storing its fingerprint. A descriptor
// altered afterwards no longer matches. With no mode given, the tool follows its group.
ToolPolicy confirmed(const ToolDescriptor& t, std::optional<ToolMode> mode = std::nullopt) {
    return {std::move(mode), t.fingerprint()};
}

// The rows pin down how a class is built. The tool's own mode replaces the group's; a missing or
// outdated confirmation then raises the result to at least needsApproval, while blocked stays
// blocked. In that case the reason is "unconfirmed" or "changed" instead of "tool" or "group".
// Modes the rules don't know count as blocked.
TEST(GuardRulesTest, ClassifyTool) {
    ToolDescriptor plain = tool("create_issue");
    ToolDescriptor reader = tool("list_issues", true);
    // The hint is the text "true", not a boolean, so it must not make the tool read-only. Its row
    // allows the read-only group and leaves the write group at its default: the expected
    // needsApproval shows which group was used.
    ToolDescriptor textHint = plain;
    textHint.annotations = JSON::object({{"readOnlyHint", "true"}});
    // Differs from plain in its description alone. Confirming plain and classifying this one has
    // to give "changed", so the fingerprint must cover the description, and even an own
    // alwaysAllow doesn't survive the change.
    ToolDescriptor changed = plain;
    changed.description = "Does another thing.";
    // Allows both groups, so a stricter result in a row using it can't come from the group's mode.
    const Groups readAllowed{{ToolGroup::readOnly, ToolMode::alwaysAllow}, {ToolGroup::write, ToolMode::alwaysAllow}};

    struct Case {
        const char* name;
        ToolDescriptor tool;
        Groups groups;
        Tools tools;
        ToolClass expected;
    } cases[] = {
        {"no annotations, no policy, default groups", plain, {}, {}, {ToolMode::needsApproval, "unconfirmed"}},
        {"read-only, confirmed, group allows", reader, readAllowed, {{"list_issues", confirmed(reader)}},
         {ToolMode::alwaysAllow, "group"}},
        {"read-only hint as text is the write group", textHint, {{ToolGroup::readOnly, ToolMode::alwaysAllow}},
         {{"create_issue", confirmed(textHint)}}, {ToolMode::needsApproval, "group"}},
        {"unknown own mode, confirmed", plain, readAllowed, {{"create_issue", confirmed(plain, ToolMode("ask"))}},
         {ToolMode::blocked, "tool"}},
        {"unknown own mode, unconfirmed", plain, readAllowed, {{"create_issue", {ToolMode("ask"), std::nullopt}}},
         {ToolMode::blocked, "unconfirmed"}},
        {"own always_allow, changed since", changed, {}, {{"create_issue", confirmed(plain, ToolMode::alwaysAllow)}},
         {ToolMode::needsApproval, "changed"}},
        {"empty fingerprint is no confirmation", plain, readAllowed,
         {{"create_issue", {ToolMode::alwaysAllow, std::string()}}}, {ToolMode::needsApproval, "unconfirmed"}},
        {"empty groups: defaults, read-only allowed", reader, {}, {{"list_issues", confirmed(reader)}},
         {ToolMode::alwaysAllow, "group"}},
        {"blocked group stays blocked when unconfirmed", plain, {{ToolGroup::write, ToolMode::blocked}}, {},
         {ToolMode::blocked, "unconfirmed"}},
        {"unknown group mode is blocked", plain, {{ToolGroup::write, ToolMode("sometimes")}},
         {{"create_issue", confirmed(plain)}}, {ToolMode::blocked, "group"}},
        {"own mode replaces the group's", plain, readAllowed, {{"create_issue", confirmed(plain, ToolMode::needsApproval)}},
         {ToolMode::needsApproval, "tool"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GuardRules::classifyTool(c.tool, c.groups, c.tools), c.expected);
    }
}

// An unknown mode ranks level with blocked. That makes the last two checks ties, where the first
// argument is returned: ("odd", blocked) gives "odd" and (blocked, "odd") gives blocked. The order
// of arguments therefore matters in a tie, but not between different ranks.
TEST(GuardRulesTest, StricterModeRanksAndKeepsTheFirstOnATie) {
    EXPECT_EQ(GuardRules::stricterMode(ToolMode::alwaysAllow, ToolMode::needsApproval), ToolMode::needsApproval);
    EXPECT_EQ(GuardRules::stricterMode(ToolMode::blocked, ToolMode::needsApproval), ToolMode::blocked);
    EXPECT_EQ(GuardRules::stricterMode(ToolMode::needsApproval, ToolMode::alwaysAllow), ToolMode::needsApproval);
    EXPECT_EQ(GuardRules::stricterMode(ToolMode("odd"), ToolMode::blocked), ToolMode("odd"));
    EXPECT_EQ(GuardRules::stricterMode(ToolMode::blocked, ToolMode("odd")), ToolMode::blocked);
}

// Names are read in camel case, snake case, with dots or dashes, and in capitals: "APIKeys" and
// "get_api_key" both mean access. A name that fits two risks gets one answer: "delete-payment" is
// a payment, although "deleteUser" is a deletion. "repay" and "dropbox.upload" guard against
// matching on mere parts of words.
TEST(GuardRulesTest, CallRiskOfNames) {
    struct Case {
        const char* name;
        std::optional<std::string> expected;
    } cases[] = {
        {"deleteUser", "deletion"},
        {"list_payments", std::nullopt},
        {"dropbox.upload", std::nullopt},
        {"APIKeys", "access"},
        {"delete-payment", "payment"},
        {"sendNewsletter", "mass_messaging"},
        {"update_permission", "access"},
        {"refund_order", "payment"},
        {"get_api_key", "access"},
        {"CHARGE", "payment"},
        {"search", std::nullopt},
        {"bulk.send", "mass_messaging"},
        {"repay", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GuardRules::callRisk(tool(c.name)), c.expected);
    }
}

// The rows fix the order of the checks: paused, then a blocked class, then the limit, then a given
// approval, and after these the class's mode and the risk of the name. An approval thus lifts
// needsApproval and risk, but not a pause, a block or a limit.
TEST(GuardRulesTest, DecideCallTable) {
    ToolDescriptor refund = tool("refund_order");
    // Read-only, so with empty groups it is allowed by default once confirmed, whereas create, in
    // the write group, needs approval under the same empty groups.
    ToolDescriptor search = tool("search", true);
    ToolDescriptor create = tool("create_issue");
    auto policy = [](Groups groups, Tools tools) { return ServerPolicy{std::move(groups), std::move(tools)}; };
    const Groups allAllowed{{ToolGroup::readOnly, ToolMode::alwaysAllow}, {ToolGroup::write, ToolMode::alwaysAllow}};
    const Groups writeBlocked{{ToolGroup::readOnly, ToolMode::alwaysAllow}, {ToolGroup::write, ToolMode::blocked}};

    // The expected decision lists the kind, the mode of the tool's class, the reason and the risk.
    // The mode is kept even when the kind differs from it: refund_order allowed by its group
    // escalates with alwaysAllow, "risk" and "payment". With its own alwaysAllow the same tool is
    // allowed, because risk is weighed where the permission comes from the group.
    struct Case {
        const char* name;
        ToolDescriptor tool;
        ServerPolicy policy;
        bool paused, approved, limit;
        CallDecision expected;
    } cases[] = {
        {"paused comes first, even before blocked", create, policy(writeBlocked, {}), true, true, true,
         {Kind::deny, ToolMode::blocked, "paused", std::nullopt}},
        {"approved call of a blocked tool is denied with the class reason", create,
         policy(writeBlocked, {{"create_issue", confirmed(create)}}), false, true, false,
         {Kind::deny, ToolMode::blocked, "group", std::nullopt}},
        {"approved call past its limit is denied", search, policy(allAllowed, {{"search", confirmed(search)}}), false,
         true, true, {Kind::deny, ToolMode::alwaysAllow, "limit", std::nullopt}},
        {"approved call of a needs_approval tool is allowed", create, policy({}, {}), false, true, false,
         {Kind::allow, ToolMode::needsApproval, "approved", std::nullopt}},
        {"approved call of a risky name is allowed", refund, policy(allAllowed, {{"refund_order", confirmed(refund)}}),
         false, true, false, {Kind::allow, ToolMode::alwaysAllow, "approved", std::nullopt}},
        {"unconfirmed tool escalates", create, policy(allAllowed, {}), false, false, false,
         {Kind::escalate, ToolMode::needsApproval, "unconfirmed", std::nullopt}},
        {"needs_approval group escalates with the group reason", create,
         policy({}, {{"create_issue", confirmed(create)}}), false, false, false,
         {Kind::escalate, ToolMode::needsApproval, "group", std::nullopt}},
        {"risky name allowed by its group escalates", refund,
         policy(allAllowed, {{"refund_order", confirmed(refund)}}), false, false, false,
         {Kind::escalate, ToolMode::alwaysAllow, "risk", std::string("payment")}},
        {"risky name allowed on its own is allowed", refund,
         policy({}, {{"refund_order", confirmed(refund, ToolMode::alwaysAllow)}}), false, false, false,
         {Kind::allow, ToolMode::alwaysAllow, "tool", std::nullopt}},
        {"plain confirmed tool of an allowed group", search, policy({}, {{"search", confirmed(search)}}), false, false,
         false, {Kind::allow, ToolMode::alwaysAllow, "group", std::nullopt}},
        {"limit denies an allowed tool", search, policy({}, {{"search", confirmed(search)}}), false, false, true,
         {Kind::deny, ToolMode::alwaysAllow, "limit", std::nullopt}},
        {"blocked comes before the limit", search, policy({}, {{"search", confirmed(search, ToolMode::blocked)}}), false,
         false, true, {Kind::deny, ToolMode::blocked, "tool", std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GuardRules::decideCall(c.tool, c.policy, c.paused, c.approved, c.limit), c.expected);
    }
}

TEST(GuardRulesTest, ArgumentsHashIsTheDigestOfTheCanonicalText) {
    EXPECT_EQ(GuardRules::argumentsHash(JSON::object()), sha256Hex("{}"));
    // The literal digest pins the result independently of sha256Hex, which the check above relies
    // on.
    EXPECT_EQ(GuardRules::argumentsHash(JSON::object()),
              "44136fa355b3678a1146ad16f7e8649e94fb4fc21fe77e8310c060f61caaff8a");
    // The same members in a different order must hash alike, so the text is put in a canonical
    // order first. The number 1 and the text "1" must still differ.
    JSON ba = JSON::object({{"b", 1}, {"a", 2}});
    JSON ab = *parseJSON(R"({"a":2,"b":1})");
    EXPECT_EQ(GuardRules::argumentsHash(ba), GuardRules::argumentsHash(ab));
    EXPECT_NE(GuardRules::argumentsHash(ab), GuardRules::argumentsHash(*parseJSON(R"({"a":2,"b":"1"})")));
}

// The raw values are matched with their case: "Allow" is no kind and gives nullopt, not an error
// or a default.
TEST(GuardRulesTest, CallDecisionKindRawValues) {
    EXPECT_EQ(rawValue(Kind::allow), "allow");
    EXPECT_EQ(rawValue(Kind::escalate), "escalate");
    EXPECT_EQ(rawValue(Kind::deny), "deny");
    EXPECT_EQ(callDecisionKind("escalate"), Kind::escalate);
    EXPECT_EQ(callDecisionKind("Allow"), std::nullopt);
}

// The connector's two group modes are positional, read-only first and write second. "search"
// appears twice: the first entry, blocked, must win over the later alwaysAllow. Its fourth value,
// 5, has no place in the policy and is dropped, and "create" keeps an entry although it has
// neither mode nor fingerprint.
TEST(GuardRulesTest, ServerPolicyMapsGroupsAndTheFirstEntryOfEachTool) {
    JobConnector connector;
    connector.id = "c1";
    connector.name = "Tracker";
    connector.groups = {ToolMode::alwaysAllow, ToolMode::needsApproval};
    connector.tools = {
        {"search", ToolMode::blocked, std::string("ab12"), 5},
        {"create", std::nullopt, std::nullopt, std::nullopt},
        {"search", ToolMode::alwaysAllow, std::nullopt, std::nullopt},
    };
    ServerPolicy expected;
    expected.groups = {{ToolGroup::readOnly, ToolMode::alwaysAllow}, {ToolGroup::write, ToolMode::needsApproval}};
    expected.tools = {{"search", {ToolMode::blocked, std::string("ab12")}}, {"create", {std::nullopt, std::nullopt}}};
    EXPECT_EQ(GuardRules::serverPolicy(connector), expected);
}

}
}
