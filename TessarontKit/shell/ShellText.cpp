/*
 * Builds the shell's short English texts from plain values, keeping no state; counts choose
 * between singular, plural and no number at all.
 */
#include "TessarontKit/shell/ShellText.h"

#include "contracts/EscalationRecords.h"

namespace tessaront::ShellText {

// "Inbox" with the badge "3" gives "Inbox, 3"; without a badge the title stands alone.
std::string sectionRowName(std::string_view title, const std::optional<std::string>& badge) {
    std::string name(title);
    if (badge)
        name += ", " + *badge;
    return name;
}

std::string computerCardName(std::string_view machineName, std::string_view line) {
    return std::string(machineName) + ", " + std::string(line);
}

std::string comesLater(std::string_view title) { return std::string(title) + " comes in a later version."; }

std::string runnerStatus(bool online, std::int64_t runs) {
    if (!online)
        return "Runner offline";
    // Zero and negative counts name no runs, so "0 runs" is never shown.
    if (runs < 1)
        return "Runner online";
    if (runs == 1)
        return "Runner online · 1 run";
    return "Runner online · " + std::to_string(runs) + " runs";
}

std::string heldCallLine(const ToolCallRequest& call) {
    // A connector without a name is shown by its id, so the sentence always uses the best label
    // the call carries. Both choices are fields of call, so the reference stays valid here.
    const auto& server = call.connectorName.empty() ? call.connectorId : call.connectorName;
    return "Approve lets the agent call " + call.tool + " on " + server + ".";
}

std::string trayCardName(std::string_view source, std::string_view verdict) {
    return std::string(source) + ": " + std::string(verdict);
}

std::string trayToolTip(std::int64_t count) {
    // Below 1 the tip is the product name alone. From 1 on, noun and verb change together: "1
    // decision needs you", "2 decisions need you".
    if (count < 1)
        return std::string(productName);
    return std::string(productName) + " · " + std::to_string(count) + (count == 1 ? " decision needs you" : " decisions need you");
}

}
