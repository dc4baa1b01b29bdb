// The escalation draft of a call the guard held: it asks the person to allow exactly that call
// once, and carries the call so that an approval can name it by its arguments' hash.
#include "TessarontRunner/guard/GuardProxy.h"

#include "TessarontRunner/guard/GuardTexts.h"
#include "foundation/text/TextUnits.h"

namespace tessaront {

JSON GuardProxy::Held::escalation(std::string_view role) const {
    auto cut = [](const std::string& text, std::size_t units) { return TextUnits::prefix(text, units); };
    const std::string& name = connector.name;
    return JSON::object({
        {"verdict", cut("The " + std::string(role) + " role wants to call " + tool + " in " + name, 300)},
        {"whatWasDone", cut("The guard held the call: " + GuardTexts::holdReasonText(decision) + ". Arguments: " +
                                GuardTexts::argumentsText(arguments),
                            2000)},
        {"question", cut("Allow " + tool + " in " + name + " once, with these arguments?", 1000)},
        {"options", JSON::array({
            JSON::object({{"label", "Allow once"}, {"consequences", "The role makes exactly this call in its next run."}, {"reversible", false}}),
            JSON::object({{"label", "Do not allow"}, {"consequences", "The call is not made; the role goes on without it."}, {"reversible", true}}),
        })},
        {"ifNoAnswer", "The call is not made."},
        {"urgent", false},
        // The arguments travel as their clipped canonical text; the hash is of the whole text.
        {"toolCall", JSON::object({
            {"connectorId", connector.id},
            {"connectorName", cut(name, 100)},
            {"tool", cut(tool, 128)},
            {"arguments", GuardTexts::argumentsText(arguments)},
            {"argumentsHash", GuardRules::argumentsHash(arguments)},
        })},
    });
}

}
