// ToolDescriptor: one tool as a source lists it, with the fingerprint that tells whether it
// changed since the user confirmed it; and the two SHA-256 helpers used for other hashes.
#pragma once

#include "TessarontRunner/runner/JSON.h"
#include "contracts/Enumerations.h"

#include <array>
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

using SHA256Digest = std::array<unsigned char, 32>;

// SHA-256 of bytes.
SHA256Digest sha256(std::string_view bytes);
// Lower-case hex SHA-256 of the text's UTF-8 bytes, 64 digits.
std::string sha256Hex(std::string_view text);
// The digest's bytes in order, each as two lower-case hex digits.
std::vector<std::string> hexDigest(const SHA256Digest& digest);

}
