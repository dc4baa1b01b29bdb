// YAMLReader: one YAML document read through libyaml's event interface straight into the runner's
// JSON values, with no node tree in between. Aliases are not expanded (each becomes null), so a
// document cannot grow by reference, and nesting is bounded.
#pragma once

#include "foundation/Error.h"
#include "foundation/json/JSON.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaront {

// The reader's failure: libyaml's problem and where it was met, or a document past the bounds.
class YAMLError : public Error {
public:
    explicit YAMLError(std::string message) : Error(std::move(message)) {}

    std::string_view typeName() const noexcept override { return "YAMLError"; }
};

// Mappings and sequences nest at most this deep.
inline constexpr std::size_t yamlMaxDepth = 512;

// Reads text as exactly one YAML document. Plain scalars are resolved (null, booleans, numbers,
// infinities, not-a-number), every other scalar is a string whatever its tag; a mapping is an
// object whose later duplicate key replaces the earlier value and whose pairs with a key that is
// not a scalar are skipped; an alias is null. None when the stream holds no document. Throws
// YAMLError when the text is not one YAML document or nests deeper than yamlMaxDepth.
std::optional<JSON> readYAML(std::string_view text);

// The key texts, in document order, of the mapping under the first root key whose text is member;
// none when the root or that value is not a mapping or there is no such key. Keys that are not
// scalars are skipped. Reads the whole document and throws as readYAML() does.
std::optional<std::vector<std::string>> readYAMLMemberKeys(std::string_view text, std::string_view member);

// One document's value and the key texts of the mapping under one root member, as
// readYAML() and readYAMLMemberKeys() give them, from one reading of the text.
struct YAMLDocument {
    std::optional<JSON> value;
    std::optional<std::vector<std::string>> memberKeys;
};
YAMLDocument readYAMLWithMemberKeys(std::string_view text, std::string_view member);

// The value of one plain scalar: null for "", "~", "null", "Null", "NULL"; the booleans in their
// three spellings; 0o octal and 0x hexadecimal unsigned 64-bit numbers; .inf and .nan forms;
// decimal numbers with optional fraction and exponent; else the text as a string.
JSON yamlScalarToJSON(std::string_view text);

}
