// Schema documents: OpenAPI text in JSON or YAML read into the runner's JSON value, and the order
// of its paths, which a JSON object does not keep.
#pragma once

#include "foundation/json/JSON.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaront {

// Text that begins, after white space, with "{" is read as JSON only; anything else as YAML (an
// empty document is null). Throws SchemaError "The schema is neither valid JSON nor valid YAML.".
JSON parseSchemaDocument(std::string_view text);

// One YAML document's value (none for an empty stream). When the reader refuses the text, it is
// read once more with every colon that directly follows a character other than white space or a
// colon and directly precedes ",", "}" or "]" given a space after it, a common slip in flow
// mappings. Throws the reader's YAMLError.
std::optional<JSON> parseYAMLDocument(std::string_view text);

// The keys of the "paths" mapping in document order, read as YAML (with the same retry); none
// when the text is not YAML, is empty, or its root or "paths" is not a mapping.
std::optional<std::vector<std::string>> yamlPathOrder(std::string_view text);

// A schema document as discovery reads it: its value and the order of its paths.
struct SchemaDocument {
    JSON value;
    std::optional<std::vector<std::string>> pathOrder;
};

// parseSchemaDocument of text, with its path order. For a JSON text the order is that of the keys
// of the first root member "paths" as written, taken by a scan of the text the JSON reader has
// accepted, in a small part of the time the YAML reader would take over the same text; for YAML
// it is yamlPathOrder. Throws as parseSchemaDocument does.
SchemaDocument readSchemaDocument(std::string_view text);

// The keys of the first root member "paths" of a JSON text the JSON reader accepted, in the order
// written; none when the root or that member is no object. A scan of the text, far quicker than
// a second reading.
std::optional<std::vector<std::string>> jsonPathOrder(std::string_view text);

// Whether text, after leading white space and line ends (ASCII and Unicode), begins with "{".
bool beginsWithBrace(std::string_view text);

// The text decoded as UTF-8, each invalid sequence replaced by U+FFFD.
std::string repairedUTF8(std::string_view bytes);
// The same in place: a text that is UTF-8 already (nearly every one) is left as it is, not copied.
void repairUTF8(std::string& text);

}
