// The guard's rule book: effective modes, the strictness of modes, risky names, the call
// decision and the hash that ties a held call to its later approval.
#include "TessarontRunner/guard/GuardRules.h"

#include "foundation/text/FixedPattern.h"

#include "TessarontRunner/connectors/ToolDescriptor.h"
#include "foundation/crypto/SHA256.h"
#include "contracts/Records.h"
#include "foundation/text/ICUText.h"
#include "foundation/text/TextCase.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <array>
#include <memory>
#include <utility>

namespace tessaront {

namespace {

// A call is judged in two stages. classifyTool first settles a mode and a reason word from the
// policy maps that serverPolicy builds, then decideCall runs that pair and the caller's three
// flags through a fixed series of checks in which the first match wins. callRisk is consulted
// last, and only for a confirmed tool allowed by its group's mode. Modes compare through the rank
// here, 0 for always allow, 1 for needs approval and 2 for anything else, so an unrecognised mode
// counts as strict.
int rank(const ToolMode& mode) {
    if (mode == ToolMode::alwaysAllow)
        return 0;
    if (mode == ToolMode::needsApproval)
        return 1;
    return 2;
}

struct RiskPattern {
    std::string category;
    std::unique_ptr<icu::RegexPattern> pattern;
};

std::unique_ptr<icu::RegexPattern> compile(const char* pattern) {
    return compileFixedPattern(pattern);
}

// Compiled once; RegexPattern is immutable, each search makes its own matcher.
const std::array<RiskPattern, 4>& riskPatterns() {
    // Order decides when several match: "delete_payment" is reported as payment. The \b anchors
    // match whole words, so "pay" is found in "pay_bill" but not in "payload".
    static const std::array<RiskPattern, 4> patterns{{
        {"payment", compile(R"(\b(pay|payment|charge|refund|payout|invoice|transfer|purchase|checkout)\b)")},
        {"deletion", compile(R"(\b(delete|remove|destroy|drop|purge|erase|truncate|wipe)\b)")},
        {"access", compile(R"(\b(grant|invite|share|permissions?|collaborators?|api ?keys?)\b)")},
        {"mass_messaging", compile(R"(\b(broadcast|bulk|campaign|blast|mass|newsletter)\b)")},
    }};
    return patterns;
}

bool isLowerASCII(char c) { return c >= 'a' && c <= 'z'; }
bool isUpperASCII(char c) { return c >= 'A' && c <= 'Z'; }

// The name as words: a blank between a lower-case and an upper-case ASCII letter, blanks for
// "_", "-" and ".".
std::string nameWords(std::string_view name) {
    std::string words;
    words.reserve(name.size() + 8);
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c == '_' || c == '-' || c == '.')
            words.push_back(' ');
        else
            words.push_back(c);
        // Needs the original case, so callRisk lowers the text only afterwards: "refundOrder"
        // becomes "refund Order", then "refund order". Without the blank, \b would find no
        // "refund".
        if (isLowerASCII(c) && i + 1 < name.size() && isUpperASCII(name[i + 1]))
            words.push_back(' ');
    }
    return words;
}

}

std::string_view rawValue(CallDecision::Kind kind) {
    switch (kind) {
    case CallDecision::Kind::allow:
        return "allow";
    case CallDecision::Kind::escalate:
        return "escalate";
    case CallDecision::Kind::deny:
        return "deny";
    }
    // Reached only by a value outside the enumerators, which then reads as the strictest verdict.
    return "deny";
}

std::optional<CallDecision::Kind> callDecisionKind(std::string_view raw) {
    for (auto kind : {CallDecision::Kind::allow, CallDecision::Kind::escalate, CallDecision::Kind::deny})
        if (rawValue(kind) == raw)
            return kind;
    return std::nullopt;
}

namespace GuardRules {

const std::map<ToolGroup, ToolMode>& defaultGroupModes() {
    static const std::map<ToolGroup, ToolMode> modes{{ToolGroup::readOnly, ToolMode::alwaysAllow},
                                                     {ToolGroup::write, ToolMode::needsApproval}};
    return modes;
}

ToolMode stricterMode(const ToolMode& a, const ToolMode& b) { return rank(b) > rank(a) ? b : a; }

ToolClass classifyTool(const ToolDescriptor& tool, const std::map<ToolGroup, ToolMode>& groups,
                       const std::map<std::string, ToolPolicy, std::less<>>& tools) {
    ToolGroup group = tool.defaultGroup();
    auto groupEntry = groups.find(group);
    // The default is looked up only when the connection leaves the group unset; at throws for a
    // group that is in neither map.
    ToolMode mode = groupEntry != groups.end() ? groupEntry->second : defaultGroupModes().at(group);
    auto policy = tools.find(tool.name);
    bool ownMode = policy != tools.end() && policy->second.mode.has_value();
    if (ownMode)
        mode = *policy->second.mode;
    // Runs after the tool's own mode is applied, so an unknown mode from either source ends up
    // blocked.
    if (!mode.isKnown())
        mode = ToolMode::blocked;

    std::string reason;
    if (policy == tools.end() || !policy->second.confirmedFingerprint || policy->second.confirmedFingerprint->empty())
        reason = "unconfirmed";
    else if (*policy->second.confirmedFingerprint == tool.fingerprint())
        return {mode, ownMode ? "tool" : "group"};
    else
        reason = "changed";
    // Raises but never loosens: an always-allow tool whose fingerprint changed gets needs approval
    // with "changed", while a blocked one stays blocked and still carries "changed" as its reason.
    return {stricterMode(mode, ToolMode::needsApproval), std::move(reason)};
}

std::optional<std::string> callRisk(const ToolDescriptor& tool) {
    std::string words = nameWords(tool.name);
    // Kept in a named local because an ICU matcher refers to its input text instead of copying it.
    const icu::UnicodeString text = ICUText::unicode(TextCase::lower(words));
    for (const auto& risk : riskPatterns()) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> matcher(risk.pattern->matcher(text, status));
        if (U_SUCCESS(status) && matcher->find(status) && U_SUCCESS(status))
            return risk.category;
    }
    return std::nullopt;
}

CallDecision decideCall(const ToolDescriptor& tool, const ServerPolicy& policy, bool paused, bool approved,
                        bool limitReached) {
    using Kind = CallDecision::Kind;
    ToolClass toolClass = classifyTool(tool, policy.groups, policy.tools);
    const ToolMode& mode = toolClass.mode;
    if (paused)
        return {Kind::deny, mode, "paused", std::nullopt};
    // Stands before the approval check, so an earlier approval cannot open a tool that has since
    // been blocked. The limit check below likewise outranks an approval.
    if (mode == ToolMode::blocked)
        return {Kind::deny, mode, toolClass.reason, std::nullopt};
    if (limitReached)
        return {Kind::deny, mode, "limit", std::nullopt};
    if (approved)
        return {Kind::allow, mode, "approved", std::nullopt};
    if (mode == ToolMode::needsApproval)
        return {Kind::escalate, mode, toolClass.reason, std::nullopt};
    // A mode set on the tool itself skips the risk check; a group's always allow does not.
    if (toolClass.reason == "tool")
        return {Kind::allow, mode, "tool", std::nullopt};
    if (auto risk = callRisk(tool))
        return {Kind::escalate, mode, "risk", std::move(risk)};
    return {Kind::allow, mode, toolClass.reason, std::nullopt};
}

ServerPolicy serverPolicy(const JobConnector& connector) {
    ServerPolicy policy;
    policy.groups.emplace(ToolGroup::readOnly, connector.groups.readOnly);
    policy.groups.emplace(ToolGroup::write, connector.groups.write);
    for (const auto& tool : connector.tools)
        policy.tools.emplace(tool.name, ToolPolicy{tool.mode, tool.confirmedFingerprint});
    return policy;
}

// Two calls match only if encodeJSON gives the same bytes for both, so changing its output would
// break the match with hashes taken earlier.
std::string argumentsHash(const JSON& value) { return sha256Hex(encodeJSON(value)); }

}

}
