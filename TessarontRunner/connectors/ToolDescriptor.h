// ToolDescriptor: one tool as a source lists it, with the fingerprint that tells whether it
// changed since the user confirmed it.
#pragma once

#include "foundation/json/JSON.h"
#include "contracts/Enumerations.h"
#include "foundation/crypto/SHA256.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaront {

// A plain value; no field is checked or normalised when it is made.
struct ToolDescriptor {
    // The tool's name as the agent calls it.
    std::string name;
    std::optional<std::string> description;
    // The JSON Schema of the tool's arguments.
    std::optional<JSON> inputSchema;
    // The MCP tool annotations (for example readOnlyHint).
    std::optional<JSON> annotations;

    // 64 lower-case hex digits of the SHA-256 of the tool's canonical text. It is stored and
    // compared across processes, so the text it hashes must never change.
    std::string fingerprint() const;
    // read_only exactly when annotations.readOnlyHint is the boolean true; write otherwise.
    ToolGroup defaultGroup() const;

    friend bool operator==(const ToolDescriptor&, const ToolDescriptor&) = default;
};

}
