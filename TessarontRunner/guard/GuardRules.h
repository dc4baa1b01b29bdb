// GuardRules: the tool guard's rule book. Pure functions, without state, file or network access,
// that give a tool its effective mode and decide each call: allow, hold for approval, or deny.
#pragma once

#include "foundation/json/JSON.h"
#include "contracts/Enumerations.h"

#include <compare>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tessaront {

struct ToolDescriptor;
struct JobConnector;

// The person's policy of one tool of a connection.
struct ToolPolicy {
    // Absent: the tool follows the mode of its group.
    std::optional<ToolMode> mode;
    // Absent or empty: the person has not confirmed the tool.
    std::optional<std::string> confirmedFingerprint;

    friend bool operator==(const ToolPolicy&, const ToolPolicy&) = default;
};

// The person's policy of one connection: the mode of each tool group and the policy of each
// tool, keyed by the tool's name as the upstream lists it.
struct ServerPolicy {
    std::map<ToolGroup, ToolMode> groups;
    std::map<std::string, ToolPolicy, std::less<>> tools;

    friend bool operator==(const ServerPolicy&, const ServerPolicy&) = default;
};

// The verdict on one call.
struct CallDecision {
    // Escalate: the call is held for the person's approval.
    enum class Kind { allow, escalate, deny };

    Kind decision = Kind::deny;
    // The tool's effective mode.
    ToolMode mode;
    // "tool", "group", "unconfirmed", "changed", "paused", "limit", "approved" or "risk".
    std::string reason;
    // The risk category; only with the reason "risk".
    std::optional<std::string> risk;

    friend bool operator==(const CallDecision&, const CallDecision&) = default;
};

// "allow", "escalate", "deny".
std::string_view rawValue(CallDecision::Kind kind);
// The kind of a raw value; none for any other text.
std::optional<CallDecision::Kind> callDecisionKind(std::string_view raw);

// A tool's effective mode and the word that says why.
struct ToolClass {
    ToolMode mode;
    std::string reason;

    friend bool operator==(const ToolClass&, const ToolClass&) = default;
};

namespace GuardRules {

// The mode of a group the connection does not set: read_only always_allow, write needs_approval.
const std::map<ToolGroup, ToolMode>& defaultGroupModes();

// The effective mode: the group's (or the tool's own) mode, blocked for an unknown mode, and at
// least needs_approval while the tool is unconfirmed or changed since its confirmation.
ToolClass classifyTool(const ToolDescriptor& tool, const std::map<ToolGroup, ToolMode>& groups,
                       const std::map<std::string, ToolPolicy, std::less<>>& tools);

// The stricter of two modes; on equal strictness the first.
ToolMode stricterMode(const ToolMode& a, const ToolMode& b);

// "payment", "deletion", "access" or "mass_messaging" when the tool's name looks like one.
std::optional<std::string> callRisk(const ToolDescriptor& tool);

// The verdict on one call of the tool.
CallDecision decideCall(const ToolDescriptor& tool, const ServerPolicy& policy, bool paused, bool approved,
                        bool limitReached);

// The policy of a job connection: both groups from its group modes, one entry per tool
// policy (of two entries of one name, the first).
ServerPolicy serverPolicy(const JobConnector& connector);

// 64 lower-case hex digits of the SHA-256 of the value's canonical text.
std::string argumentsHash(const JSON& value);

}

}
