// Test label: contracts
#include "contracts/Enumerations.h"

#include "contracts/RecordCoding.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace tessaront {
namespace {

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
        EXPECT_EQ(c.constants, c.allCases);
    }
    EXPECT_EQ(rawValues(ToolMode::allCases()), (std::vector<std::string>{"always_allow", "needs_approval", "blocked"}));
    EXPECT_EQ(JobTrigger::humanAnswer.rawValue(), "human_answer");
    EXPECT_EQ(RunnerPlatform::linux.rawValue(), "linux");
    EXPECT_EQ(ConnectorToolPolicyRisk::massMessaging.rawValue(), "mass_messaging");
}

TEST(EnumerationsTest, KnownTestIsExact) {
    struct Case {
        std::string_view name;
        Executor value;
        bool known;
    };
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
        EXPECT_EQ(c.value.description(), c.value.rawValue());
    }
}

TEST(EnumerationsTest, ValuesOrderAndKeyContainers) {
    std::set<ToolGroup> groups{ToolGroup::write, ToolGroup::readOnly, ToolGroup("write")};
    EXPECT_EQ(groups.size(), 2u);
    EXPECT_EQ(decode<std::vector<RoleState>>(R"(["needs_you","sleeping"])"),
              (std::vector<RoleState>{RoleState::needsYou, RoleState("sleeping")}));
}

}
}
