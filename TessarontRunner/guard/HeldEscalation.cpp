// The escalation draft of a call the guard held: it asks the person to allow exactly that call
// once, and carries the call so that an approval can name it by its arguments' hash.
#include "TessarontRunner/guard/GuardProxy.h"

#include "foundation/crypto/SHA256.h"
#include "TessarontRunner/connectors/ToolDescriptor.h"
#include "foundation/text/TextUnits.h"

namespace tessaront {

namespace {

// The first limit code units of text.
std::string cut(std::string_view text, std::size_t limit) { return TextUnits::prefix(text, limit); }

// The arguments as canonical text; past 2000 units, the first 1999 and "…".
std::string argumentsText(const std::string& canonical) {
    if (TextUnits::length(canonical) <= 2000)
        return canonical;
    return TextUnits::prefix(canonical, 1999) + "\u2026";
}

}

JSON GuardProxy::Held::escalation(std::string_view role) const {
    std::string canonical = encodeJSON(arguments);
    std::string shown = argumentsText(canonical);
    return JSON::object({
        {"verdict", cut("The " + std::string(role) + " role wants to call " + tool + " on " + connectorName, 300)},
        {"whatWasDone", cut("The guard held the call: " + holdReason + ". Arguments: " + shown, 2000)},
        {"question", cut("Allow " + tool + " on " + connectorName + " once, with these arguments?", 1000)},
        {"options", JSON::array({
            JSON::object({{"label", "Allow once"}, {"consequences", "The role makes exactly this call in its next run."}, {"reversible", false}}),
            JSON::object({{"label", "Do not allow"}, {"consequences", "The call is not made; the role goes on without it."}, {"reversible", true}}),
        })},
        {"ifNoAnswer", "The call is not made."},
        {"urgent", false},
        {"toolCall", JSON::object({
            {"connectorId", connectorId},
            {"connectorName", cut(connectorName, 100)},
            {"tool", cut(tool, 128)},
            {"arguments", shown},
            {"argumentsHash", sha256Hex(canonical)},
        })},
    });
}

}
