// The guard's words to the agent and the clipped arguments text of held calls.
#include "TessarontRunner/guard/GuardTexts.h"

#include "TessarontRunner/guard/Upstream.h"
#include "foundation/text/TextUnits.h"

namespace tessaront {

namespace {

// Words the answers an agent gets in place of a tool's result. The texts are chosen by the reason
// and risk strings that GuardRules puts in a CallDecision, so the spellings must agree in both
// places; a reason not listed falls through to the last sentence of its function. errorToolResult
// wraps a message as a tool result flagged as an error.
constexpr std::size_t argumentsTextUnits = 2000;

std::string riskLabel(const std::optional<std::string>& risk) {
    std::string category = risk.value_or("payment");
    if (category == "deletion")
        return "a deletion";
    if (category == "access")
        return "a change of access";
    if (category == "mass_messaging")
        return "mass messaging";
    return "a payment";
}

}

JSON errorToolResult(std::string_view message) {
    return JSON::object({{"content", JSON::array({JSON::object({{"type", "text"}, {"text", message}})})}, {"isError", true}});
}

namespace GuardTexts {

std::string holdReasonText(const CallDecision& decision) {
    if (decision.reason == "unconfirmed")
        return "the tool is new and the person has not confirmed it yet";
    if (decision.reason == "changed")
        return "the tool changed what it says it does since the person confirmed it";
    if (decision.reason == "risk")
        return "the call looks like " + riskLabel(decision.risk);
    // Left for the reasons "tool" and "group", where the mode alone caused the hold.
    return "the tool's mode is \u00ABNeeds approval\u00BB";
}

std::string heldCallText(const CallDecision& decision) {
    return "Held for the person's approval: " + holdReasonText(decision) +
           ". The runner opens an escalation with this exact call; once the person approves it, your next run may "
           "make it once with the same arguments. Do not retry it in this run and do not look for another way to do "
           "it; go on with the rest of the work.";
}

std::string refusalText(const CallDecision& decision) {
    if (decision.reason == "paused")
        return "Refused: the project is paused.";
    if (decision.reason == "limit")
        return "Refused: the tool's daily limit is used up. Try again tomorrow.";
    // A blocked tool keeps its classification reason, so "unconfirmed", "changed", "tool" and
    // "group" all end here.
    return "Refused: the person blocked this tool. Do not look for another way to do it.";
}

std::string argumentsText(const JSON& arguments) {
    std::string canonical = encodeJSON(arguments);
    // Text of exactly 2000 units passes whole; 2001 becomes 1999 plus the one-unit ellipsis, 2000
    // again. A clipped text is no longer complete JSON.
    if (TextUnits::length(canonical) <= argumentsTextUnits)
        return canonical;
    return TextUnits::prefix(canonical, argumentsTextUnits - 1) + "\u2026";
}

}

}
