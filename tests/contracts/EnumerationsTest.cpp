/*
 * Pins the raw texts, order and comparison rules of the enumeration types. The first test sets
 * hand-listed constants against allCases(); the second sets allCases() against literal texts and
 * then checks single constants by text, so together they tie a constant to its wire text and its
 * place in the order. The later tests cover values outside the known ones: such values can be
 * made, read from JSON and compared, and isKnown() tells them apart. rawValues() turns the typed
 * lists into strings for the list comparisons.
 */
#include "contracts/Enumerations.h"

#include "contracts/RecordCoding.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tessaront {
namespace {

// Copies the raw texts out in the order given, so lists compare and print as plain strings.
// Callers passing a braced list must name the type explicitly, since the compiler cannot deduce E
// from braces; a list from allCases() needs no such help.
template <typename E>
std::vector<std::string> rawValues(const std::vector<E>& values) {
    std::vector<std::string> raw;
    for (const auto& value : values)
        raw.push_back(value.rawValue());
    return raw;
}

// The named constants stand for exactly the known values, in their fixed order.
TEST(EnumerationsTest, ConstantsAreTheKnownValuesInOrder) {
    struct Case {
        std::string_view name;
        std::vector<std::string> constants;
        std::vector<std::string> allCases;
    };
    // Whole lists are compared, so count and order matter as well as text: a value added to
    // allCases() fails its row until its constant is added here in the same place. ToolState::new_
    // carries an underscore because new is a C++ keyword; its text is plain new.
    const Case cases[] = {
        {"ToolMode", rawValues<ToolMode>({ToolMode::alwaysAllow, ToolMode::needsApproval, ToolMode::blocked}),
         rawValues(ToolMode::allCases())},
        {"ToolGroup", rawValues<ToolGroup>({ToolGroup::readOnly, ToolGroup::write}), rawValues(ToolGroup::allCases())},
        {"ConnectorStatus",
         rawValues<ConnectorStatus>(
             {ConnectorStatus::pending, ConnectorStatus::signIn, ConnectorStatus::ready, ConnectorStatus::failed}),
         rawValues(ConnectorStatus::allCases())},
        {"ToolState", rawValues<ToolState>({ToolState::confirmed, ToolState::new_, ToolState::changed}),
         rawValues(ToolState::allCases())},
        {"Executor", rawValues<Executor>({Executor::claudeCode, Executor::codex}), rawValues(Executor::allCases())},
        {"RunnerPlatform", rawValues<RunnerPlatform>({RunnerPlatform::macos, RunnerPlatform::windows, RunnerPlatform::linux}),
         rawValues(RunnerPlatform::allCases())},
        {"DevicePlatform",
         rawValues<DevicePlatform>(
             {DevicePlatform::android, DevicePlatform::ios, DevicePlatform::macos, DevicePlatform::linux}),
         rawValues(DevicePlatform::allCases())},
        {"JobStepKind",
         rawValues<JobStepKind>({JobStepKind::reading, JobStepKind::editing, JobStepKind::running,
                                 JobStepKind::searching, JobStepKind::calling, JobStepKind::planning,
                                 JobStepKind::reporting}),
         rawValues(JobStepKind::allCases())},
        {"HypothesisStatus",
         rawValues<HypothesisStatus>({HypothesisStatus::proposed, HypothesisStatus::approved,
                                      HypothesisStatus::rejected, HypothesisStatus::kept,
                                      HypothesisStatus::rolledBack, HypothesisStatus::inconclusive}),
         rawValues(HypothesisStatus::allCases())},
        {"McpScope", rawValues<McpScope>({McpScope::tessarontRead, McpScope::tessarontWrite}),
         rawValues(McpScope::allCases())},
        {"AutonomyLevel",
         rawValues<AutonomyLevel>({AutonomyLevel::a0, AutonomyLevel::a1, AutonomyLevel::a2, AutonomyLevel::a3}),
         rawValues(AutonomyLevel::allCases())},
        {"ConnectorToolPolicyRisk",
         rawValues<ConnectorToolPolicyRisk>({ConnectorToolPolicyRisk::payment, ConnectorToolPolicyRisk::deletion,
                                             ConnectorToolPolicyRisk::access, ConnectorToolPolicyRisk::massMessaging}),
         rawValues(ConnectorToolPolicyRisk::allCases())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A constant and its entry in allCases() sharing the same wrong text would still match
        // here, which is why literal texts are checked after the loop and in the next test.
        EXPECT_EQ(c.constants, c.allCases);
    }
    EXPECT_EQ(rawValues(ToolMode::allCases()), (std::vector<std::string>{"always_allow", "needs_approval", "blocked"}));
    EXPECT_EQ(JobTrigger::humanAnswer.rawValue(), "human_answer");
    // This name compiles only where linux is not a macro; GCC and Clang predefine it on Linux in
    // their gnu dialects.
    EXPECT_EQ(RunnerPlatform::linux.rawValue(), "linux");
    EXPECT_EQ(ConnectorToolPolicyRisk::massMessaging.rawValue(), "mass_messaging");
}

// Every enumeration's known values, spelt out, in the order the screens and checks rely on.
TEST(EnumerationsTest, AllCasesHoldTheKnownValuesInTheirFixedOrder) {
    using Values = std::vector<std::string>;
    struct Case {
        std::string_view name;
        Values allCases;
        Values expected;
    };
    // JobTrigger, RunTrigger and JournalRunTrigger are separate types that must hold the same five
    // texts in the same order. Editing this list changes what is expected of all three.
    const Values triggers{"human_answer", "message", "manual", "event", "schedule"};
    // Both verdict types hold just these, which are also the last three values of
    // HypothesisStatus.
    const Values verdicts{"kept", "rolled_back", "inconclusive"};
    // The expected lists are literals that owe nothing to the constants. Texts do not always
    // follow the constants' spelling: AutonomyLevel::a0 stands for A0, and the McpScope texts hold
    // a colon. Order is per type, so linux follows macos in DevicePlatform but windows in
    // RunnerPlatform.
    const Case cases[] = {
        {"McpScope", rawValues(McpScope::allCases()), {"tessaront:read", "tessaront:write"}},
        {"AutonomyLevel", rawValues(AutonomyLevel::allCases()), {"A0", "A1", "A2", "A3"}},
        {"ToolMode", rawValues(ToolMode::allCases()), {"always_allow", "needs_approval", "blocked"}},
        {"ToolGroup", rawValues(ToolGroup::allCases()), {"read_only", "write"}},
        {"ConnectorKind", rawValues(ConnectorKind::allCases()), {"mcp", "rest", "graphql"}},
        {"ConnectorStatus", rawValues(ConnectorStatus::allCases()), {"pending", "sign_in", "ready", "failed"}},
        {"ToolState", rawValues(ToolState::allCases()), {"confirmed", "new", "changed"}},
        {"ConnectorToolPolicyRisk", rawValues(ConnectorToolPolicyRisk::allCases()),
         {"payment", "deletion", "access", "mass_messaging"}},
        {"EscalationStatus", rawValues(EscalationStatus::allCases()), {"open", "answered", "expired"}},
        {"EscalationAnswerKind", rawValues(EscalationAnswerKind::allCases()), {"approve", "edit", "reject", "respond"}},
        {"DevicePlatform", rawValues(DevicePlatform::allCases()), {"android", "ios", "macos", "linux"}},
        {"RunnerPlatform", rawValues(RunnerPlatform::allCases()), {"macos", "windows", "linux"}},
        {"PairingCodeStatus", rawValues(PairingCodeStatus::allCases()), {"waiting", "paired", "expired"}},
        {"Executor", rawValues(Executor::allCases()), {"claude_code", "codex"}},
        {"JobTrigger", rawValues(JobTrigger::allCases()), triggers},
        {"JournalKind", rawValues(JournalKind::allCases()), {"runs", "decisions"}},
        {"RoleState", rawValues(RoleState::allCases()),
         {"running", "needs_you", "queued", "paused", "failed", "done", "idle"}},
        {"JobStepKind", rawValues(JobStepKind::allCases()),
         {"reading", "editing", "running", "searching", "calling", "planning", "reporting"}},
        {"RunTrigger", rawValues(RunTrigger::allCases()), triggers},
        {"JournalStatus", rawValues(JournalStatus::allCases()), {"done", "needs_you", "failed", "refused", "answered"}},
        {"JournalRunTrigger", rawValues(JournalRunTrigger::allCases()), triggers},
        {"JournalEntryKind", rawValues(JournalEntryKind::allCases()), {"run", "decision"}},
        {"HypothesisStatus", rawValues(HypothesisStatus::allCases()),
         {"proposed", "approved", "rejected", "kept", "rolled_back", "inconclusive"}},
        {"HypothesisVerdictStatus", rawValues(HypothesisVerdictStatus::allCases()), verdicts},
        {"HypothesisAnswerKind", rawValues(HypothesisAnswerKind::allCases()), {"approve", "reject"}},
        {"HypothesisVerdictDraftStatus", rawValues(HypothesisVerdictDraftStatus::allCases()), verdicts},
        {"JobResultStatus", rawValues(JobResultStatus::allCases()), {"succeeded", "failed", "escalated", "refused"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.allCases, c.expected);
    }

    // The constants other parts of the system read by name stand for these texts.
    const std::pair<std::string, std::string_view> constants[] = {
        {EscalationStatus::open.rawValue(), "open"},
        {EscalationStatus::answered.rawValue(), "answered"},
        {EscalationAnswerKind::respond.rawValue(), "respond"},
        {PairingCodeStatus::expired.rawValue(), "expired"},
        {JournalKind::decisions.rawValue(), "decisions"},
        {RoleState::needsYou.rawValue(), "needs_you"},
        {RunTrigger::humanAnswer.rawValue(), "human_answer"},
        {JournalStatus::needsYou.rawValue(), "needs_you"},
        {JournalRunTrigger::schedule.rawValue(), "schedule"},
        {JournalEntryKind::decision.rawValue(), "decision"},
        {HypothesisVerdictStatus::rolledBack.rawValue(), "rolled_back"},
        {HypothesisVerdictDraftStatus::rolledBack.rawValue(), "rolled_back"},
        {HypothesisAnswerKind::reject.rawValue(), "reject"},
        {JobResultStatus::escalated.rawValue(), "escalated"},
        {ConnectorKind::graphql.rawValue(), "graphql"},
        {DevicePlatform::macos.rawValue(), "macos"},
        {RunnerPlatform::windows.rawValue(), "windows"},
    };
    // The loop above never touches the constants. Here each listed one is read on its own, so a
    // constant holding another value of its type, such as open holding answered, is caught.
    for (const auto& [raw, expected] : constants) {
        SCOPED_TRACE(expected);
        EXPECT_EQ(raw, expected);
    }
}

TEST(EnumerationsTest, KnownTestIsExact) {
    struct Case {
        std::string_view name;
        Executor value;
        bool known;
    };
    // Known means an exact match with claude_code or codex, with no trimming and no folding of
    // case. The text codex with a trailing blank is six characters long and so unknown, and a text
    // known to ToolMode means nothing to Executor.
    const Case cases[] = {
        {"constant", Executor::codex, true},
        {"made from the same text", Executor("claude_code"), true},
        {"capitals", Executor("Codex"), false},
        {"trailing blank", Executor("codex "), false},
        {"empty", Executor(""), false},
        {"default", Executor(), false},
        {"another enumeration's value", Executor("always_allow"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.isKnown(), c.known);
        // For unknown values too, description() is the raw text: Codex stays Codex and gets no
        // placeholder.
        EXPECT_EQ(c.value.description(), c.value.rawValue());
    }
}

TEST(EnumerationsTest, ValuesOrderAndKeyContainers) {
    // The set keeps one of each pair its ordering finds equivalent. ToolGroup("write") made from
    // text must match the constant, so three values leave two.
    std::set<ToolGroup> groups{ToolGroup::write, ToolGroup::readOnly, ToolGroup("write")};
    EXPECT_EQ(groups.size(), 2u);
    // An unknown value in a list neither fails the read nor is dropped; sleeping stays second and
    // equals a RoleState made from that text.
    EXPECT_EQ(decode<std::vector<RoleState>>(R"(["needs_you","sleeping"])"),
              (std::vector<RoleState>{RoleState::needsYou, RoleState("sleeping")}));
}

}
}
