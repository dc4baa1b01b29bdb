// The open string enumerations of the wire records, each with its named constants and its known
// values in their fixed order.
#pragma once

#include "contracts/OpenEnumeration.h"

#include <array>
#include <string_view>

// "linux" names a platform value below; GNU dialects predefine it as a macro.
#ifdef linux
#error "Build with a standard C++ dialect (no GNU extensions): the name linux is a platform value here."
#endif

namespace tessaront {

// One permission an outside MCP client may be given on the account.
struct McpScope : OpenEnumeration<McpScope> {
    using OpenEnumeration::OpenEnumeration;
    static constexpr std::array<std::string_view, 2> knownValues{"tessaront:read", "tessaront:write"};
    static const McpScope tessarontRead, tessarontWrite;
};
inline const McpScope McpScope::tessarontRead{"tessaront:read"};
inline const McpScope McpScope::tessarontWrite{"tessaront:write"};

// The autonomy of one role.
struct AutonomyLevel : OpenEnumeration<AutonomyLevel> {
    using OpenEnumeration::OpenEnumeration;
    static constexpr std::array<std::string_view, 4> knownValues{"A0", "A1", "A2", "A3"};
    static const AutonomyLevel a0, a1, a2, a3;
};
inline const AutonomyLevel AutonomyLevel::a0{"A0"};
inline const AutonomyLevel AutonomyLevel::a1{"A1"};
inline const AutonomyLevel AutonomyLevel::a2{"A2"};
inline const AutonomyLevel AutonomyLevel::a3{"A3"};

// How the tool guard treats calls of one tool or of one group of tools.
struct ToolMode : OpenEnumeration<ToolMode> {
    using OpenEnumeration::OpenEnumeration;
    static constexpr std::array<std::string_view, 3> knownValues{"always_allow", "needs_approval", "blocked"};
    static const ToolMode alwaysAllow, needsApproval, blocked;
};
inline const ToolMode ToolMode::alwaysAllow{"always_allow"};
inline const ToolMode ToolMode::needsApproval{"needs_approval"};
inline const ToolMode ToolMode::blocked{"blocked"};

// The group of one tool.
struct ToolGroup : OpenEnumeration<ToolGroup> {
    using OpenEnumeration::OpenEnumeration;
    static constexpr std::array<std::string_view, 2> knownValues{"read_only", "write"};
    static const ToolGroup readOnly, write;
};
inline const ToolGroup ToolGroup::readOnly{"read_only"};
inline const ToolGroup ToolGroup::write{"write"};

// The kind of tool source a connection links to.
struct ConnectorKind : OpenEnumeration<ConnectorKind> {
    using OpenEnumeration::OpenEnumeration;
    static constexpr std::array<std::string_view, 3> knownValues{"mcp", "rest", "graphql"};
    static const ConnectorKind mcp, rest, graphql;
};
inline const ConnectorKind ConnectorKind::mcp{"mcp"};
inline const ConnectorKind ConnectorKind::rest{"rest"};
inline const ConnectorKind ConnectorKind::graphql{"graphql"};

// Where a connection stands with its tools.
struct ConnectorStatus : OpenEnumeration<ConnectorStatus> {
    using OpenEnumeration::OpenEnumeration;
    static constexpr std::array<std::string_view, 4> knownValues{"pending", "sign_in", "ready", "failed"};
    static const ConnectorStatus pending, signIn, ready, failed;
};
inline const ConnectorStatus ConnectorStatus::pending{"pending"};
inline const ConnectorStatus ConnectorStatus::signIn{"sign_in"};
inline const ConnectorStatus ConnectorStatus::ready{"ready"};
inline const ConnectorStatus ConnectorStatus::failed{"failed"};

// Whether the user has confirmed a tool as it is described now. The value "new" is `new_`,
// since new is a keyword.
struct ToolState : OpenEnumeration<ToolState> {
    using OpenEnumeration::OpenEnumeration;
    static constexpr std::array<std::string_view, 3> knownValues{"confirmed", "new", "changed"};
    static const ToolState confirmed, new_, changed;
};
inline const ToolState ToolState::confirmed{"confirmed"};
inline const ToolState ToolState::new_{"new"};
inline const ToolState ToolState::changed{"changed"};

// A risk class of a tool.
struct ConnectorToolPolicyRisk : OpenEnumeration<ConnectorToolPolicyRisk> {
    using OpenEnumeration::OpenEnumeration;
    static constexpr std::array<std::string_view, 4> knownValues{"payment", "deletion", "access", "mass_messaging"};
    static const ConnectorToolPolicyRisk payment, deletion, access, massMessaging;
};
inline const ConnectorToolPolicyRisk ConnectorToolPolicyRisk::payment{"payment"};
inline const ConnectorToolPolicyRisk ConnectorToolPolicyRisk::deletion{"deletion"};
inline const ConnectorToolPolicyRisk ConnectorToolPolicyRisk::access{"access"};
inline const ConnectorToolPolicyRisk ConnectorToolPolicyRisk::massMessaging{"mass_messaging"};

// The state of an escalation.
struct EscalationStatus : OpenEnumeration<EscalationStatus> {
    using OpenEnumeration::OpenEnumeration;
    static constexpr std::array<std::string_view, 3> knownValues{"open", "answered", "expired"};
    static const EscalationStatus open, answered, expired;
};
inline const EscalationStatus EscalationStatus::open{"open"};
inline const EscalationStatus EscalationStatus::answered{"answered"};
inline const EscalationStatus EscalationStatus::expired{"expired"};

// The kind of the person's answer to an escalation.
struct EscalationAnswerKind : OpenEnumeration<EscalationAnswerKind> {
    using OpenEnumeration::OpenEnumeration;
    static constexpr std::array<std::string_view, 4> knownValues{"approve", "edit", "reject", "respond"};
    static const EscalationAnswerKind approve, edit, reject, respond;
};
inline const EscalationAnswerKind EscalationAnswerKind::approve{"approve"};
inline const EscalationAnswerKind EscalationAnswerKind::edit{"edit"};
inline const EscalationAnswerKind EscalationAnswerKind::reject{"reject"};
inline const EscalationAnswerKind EscalationAnswerKind::respond{"respond"};

// The platform of a device registered for push notifications; this application registers linux.
struct DevicePlatform : OpenEnumeration<DevicePlatform> {
    using OpenEnumeration::OpenEnumeration;
    static constexpr std::array<std::string_view, 4> knownValues{"android", "ios", "macos", "linux"};
    static const DevicePlatform android, ios, macos, linux;
};
inline const DevicePlatform DevicePlatform::android{"android"};
inline const DevicePlatform DevicePlatform::ios{"ios"};
inline const DevicePlatform DevicePlatform::macos{"macos"};
inline const DevicePlatform DevicePlatform::linux{"linux"};

// The operating system of a computer that runs a runner; this application's runner sends linux.
struct RunnerPlatform : OpenEnumeration<RunnerPlatform> {
    using OpenEnumeration::OpenEnumeration;
    static constexpr std::array<std::string_view, 3> knownValues{"macos", "windows", "linux"};
    static const RunnerPlatform macos, windows, linux;
};
inline const RunnerPlatform RunnerPlatform::macos{"macos"};
inline const RunnerPlatform RunnerPlatform::windows{"windows"};
inline const RunnerPlatform RunnerPlatform::linux{"linux"};

// The state of a one-time pairing code.
struct PairingCodeStatus : OpenEnumeration<PairingCodeStatus> {
    using OpenEnumeration::OpenEnumeration;
    static constexpr std::array<std::string_view, 3> knownValues{"waiting", "paired", "expired"};
    static const PairingCodeStatus waiting, paired, expired;
};
inline const PairingCodeStatus PairingCodeStatus::waiting{"waiting"};
inline const PairingCodeStatus PairingCodeStatus::paired{"paired"};
inline const PairingCodeStatus PairingCodeStatus::expired{"expired"};

// The agent command-line tool that runs a job.
struct Executor : OpenEnumeration<Executor> {
    using OpenEnumeration::OpenEnumeration;
    static constexpr std::array<std::string_view, 2> knownValues{"claude_code", "codex"};
    static const Executor claudeCode, codex;
};
inline const Executor Executor::claudeCode{"claude_code"};
inline const Executor Executor::codex{"codex"};

// What started a job.
struct JobTrigger : OpenEnumeration<JobTrigger> {
    using OpenEnumeration::OpenEnumeration;
    static constexpr std::array<std::string_view, 5> knownValues{"human_answer", "message", "manual", "event", "schedule"};
    static const JobTrigger humanAnswer, message, manual, event, schedule;
};
inline const JobTrigger JobTrigger::humanAnswer{"human_answer"};
inline const JobTrigger JobTrigger::message{"message"};
inline const JobTrigger JobTrigger::manual{"manual"};
inline const JobTrigger JobTrigger::event{"event"};
inline const JobTrigger JobTrigger::schedule{"schedule"};

// The kind filter of the journal query.
struct JournalKind : OpenEnumeration<JournalKind> {
    using OpenEnumeration::OpenEnumeration;
    static constexpr std::array<std::string_view, 2> knownValues{"runs", "decisions"};
    static const JournalKind runs, decisions;
};
inline const JournalKind JournalKind::runs{"runs"};
inline const JournalKind JournalKind::decisions{"decisions"};

// The live state of one role.
struct RoleState : OpenEnumeration<RoleState> {
    using OpenEnumeration::OpenEnumeration;
    static constexpr std::array<std::string_view, 7> knownValues{"running", "needs_you", "queued", "paused", "failed", "done", "idle"};
    static const RoleState running, needsYou, queued, paused, failed, done, idle;
};
inline const RoleState RoleState::running{"running"};
inline const RoleState RoleState::needsYou{"needs_you"};
inline const RoleState RoleState::queued{"queued"};
inline const RoleState RoleState::paused{"paused"};
inline const RoleState RoleState::failed{"failed"};
inline const RoleState RoleState::done{"done"};
inline const RoleState RoleState::idle{"idle"};

// What an agent is doing in one step of a job.
struct JobStepKind : OpenEnumeration<JobStepKind> {
    using OpenEnumeration::OpenEnumeration;
    static constexpr std::array<std::string_view, 7> knownValues{"reading", "editing", "running", "searching", "calling", "planning", "reporting"};
    static const JobStepKind reading, editing, running, searching, calling, planning, reporting;
};
inline const JobStepKind JobStepKind::reading{"reading"};
inline const JobStepKind JobStepKind::editing{"editing"};
inline const JobStepKind JobStepKind::running{"running"};
inline const JobStepKind JobStepKind::searching{"searching"};
inline const JobStepKind JobStepKind::calling{"calling"};
inline const JobStepKind JobStepKind::planning{"planning"};
inline const JobStepKind JobStepKind::reporting{"reporting"};

// What started a role's current or queued run.
struct RunTrigger : OpenEnumeration<RunTrigger> {
    using OpenEnumeration::OpenEnumeration;
    static constexpr std::array<std::string_view, 5> knownValues{"human_answer", "message", "manual", "event", "schedule"};
    static const RunTrigger humanAnswer, message, manual, event, schedule;
};
inline const RunTrigger RunTrigger::humanAnswer{"human_answer"};
inline const RunTrigger RunTrigger::message{"message"};
inline const RunTrigger RunTrigger::manual{"manual"};
inline const RunTrigger RunTrigger::event{"event"};
inline const RunTrigger RunTrigger::schedule{"schedule"};

// The status of a journal entry or of a role's last run.
struct JournalStatus : OpenEnumeration<JournalStatus> {
    using OpenEnumeration::OpenEnumeration;
    static constexpr std::array<std::string_view, 5> knownValues{"done", "needs_you", "failed", "refused", "answered"};
    static const JournalStatus done, needsYou, failed, refused, answered;
};
inline const JournalStatus JournalStatus::done{"done"};
inline const JournalStatus JournalStatus::needsYou{"needs_you"};
inline const JournalStatus JournalStatus::failed{"failed"};
inline const JournalStatus JournalStatus::refused{"refused"};
inline const JournalStatus JournalStatus::answered{"answered"};

// What started a run of the journal.
struct JournalRunTrigger : OpenEnumeration<JournalRunTrigger> {
    using OpenEnumeration::OpenEnumeration;
    static constexpr std::array<std::string_view, 5> knownValues{"human_answer", "message", "manual", "event", "schedule"};
    static const JournalRunTrigger humanAnswer, message, manual, event, schedule;
};
inline const JournalRunTrigger JournalRunTrigger::humanAnswer{"human_answer"};
inline const JournalRunTrigger JournalRunTrigger::message{"message"};
inline const JournalRunTrigger JournalRunTrigger::manual{"manual"};
inline const JournalRunTrigger JournalRunTrigger::event{"event"};
inline const JournalRunTrigger JournalRunTrigger::schedule{"schedule"};

// Whether a journal entry is a run or a decision.
struct JournalEntryKind : OpenEnumeration<JournalEntryKind> {
    using OpenEnumeration::OpenEnumeration;
    static constexpr std::array<std::string_view, 2> knownValues{"run", "decision"};
    static const JournalEntryKind run, decision;
};
inline const JournalEntryKind JournalEntryKind::run{"run"};
inline const JournalEntryKind JournalEntryKind::decision{"decision"};

// Where a hypothesis stands.
struct HypothesisStatus : OpenEnumeration<HypothesisStatus> {
    using OpenEnumeration::OpenEnumeration;
    static constexpr std::array<std::string_view, 6> knownValues{"proposed", "approved", "rejected", "kept", "rolled_back", "inconclusive"};
    static const HypothesisStatus proposed, approved, rejected, kept, rolledBack, inconclusive;
};
inline const HypothesisStatus HypothesisStatus::proposed{"proposed"};
inline const HypothesisStatus HypothesisStatus::approved{"approved"};
inline const HypothesisStatus HypothesisStatus::rejected{"rejected"};
inline const HypothesisStatus HypothesisStatus::kept{"kept"};
inline const HypothesisStatus HypothesisStatus::rolledBack{"rolled_back"};
inline const HypothesisStatus HypothesisStatus::inconclusive{"inconclusive"};

// The verdict on a hypothesis.
struct HypothesisVerdictStatus : OpenEnumeration<HypothesisVerdictStatus> {
    using OpenEnumeration::OpenEnumeration;
    static constexpr std::array<std::string_view, 3> knownValues{"kept", "rolled_back", "inconclusive"};
    static const HypothesisVerdictStatus kept, rolledBack, inconclusive;
};
inline const HypothesisVerdictStatus HypothesisVerdictStatus::kept{"kept"};
inline const HypothesisVerdictStatus HypothesisVerdictStatus::rolledBack{"rolled_back"};
inline const HypothesisVerdictStatus HypothesisVerdictStatus::inconclusive{"inconclusive"};

// The user's answer to a proposed hypothesis.
struct HypothesisAnswerKind : OpenEnumeration<HypothesisAnswerKind> {
    using OpenEnumeration::OpenEnumeration;
    static constexpr std::array<std::string_view, 2> knownValues{"approve", "reject"};
    static const HypothesisAnswerKind approve, reject;
};
inline const HypothesisAnswerKind HypothesisAnswerKind::approve{"approve"};
inline const HypothesisAnswerKind HypothesisAnswerKind::reject{"reject"};

// The verdict a run proposes on a hypothesis.
struct HypothesisVerdictDraftStatus : OpenEnumeration<HypothesisVerdictDraftStatus> {
    using OpenEnumeration::OpenEnumeration;
    static constexpr std::array<std::string_view, 3> knownValues{"kept", "rolled_back", "inconclusive"};
    static const HypothesisVerdictDraftStatus kept, rolledBack, inconclusive;
};
inline const HypothesisVerdictDraftStatus HypothesisVerdictDraftStatus::kept{"kept"};
inline const HypothesisVerdictDraftStatus HypothesisVerdictDraftStatus::rolledBack{"rolled_back"};
inline const HypothesisVerdictDraftStatus HypothesisVerdictDraftStatus::inconclusive{"inconclusive"};

// How a job ended.
struct JobResultStatus : OpenEnumeration<JobResultStatus> {
    using OpenEnumeration::OpenEnumeration;
    static constexpr std::array<std::string_view, 4> knownValues{"succeeded", "failed", "escalated", "refused"};
    static const JobResultStatus succeeded, failed, escalated, refused;
};
inline const JobResultStatus JobResultStatus::succeeded{"succeeded"};
inline const JobResultStatus JobResultStatus::failed{"failed"};
inline const JobResultStatus JobResultStatus::escalated{"escalated"};
inline const JobResultStatus JobResultStatus::refused{"refused"};

}
