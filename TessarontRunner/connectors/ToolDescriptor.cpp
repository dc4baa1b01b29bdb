// Tool fingerprints and default groups.
#include "TessarontRunner/connectors/ToolDescriptor.h"

#include <stdexcept>

namespace tessaront {

std::string ToolDescriptor::fingerprint() const
{
    // An absent description hashes like "", absent annotations like {}, an absent schema like
    // null: a source that starts sending the empty form does not make the tool look changed.
    JSON canonical = JSON::object({
        {"name", name},
        {"description", description.value_or("")},
        {"inputSchema", inputSchema.value_or(JSON())},
        {"annotations", annotations.value_or(JSON::object())},
    });
    return sha256Hex(encodeJSON(canonical));
}

}

namespace tessaront {

ToolGroup ToolDescriptor::defaultGroup() const
{
    const JSON* hint = annotations ? annotations->find("readOnlyHint") : nullptr;
    return hint && hint->boolValue() && *hint->boolValue() ? ToolGroup::readOnly : ToolGroup::write;
}

}
