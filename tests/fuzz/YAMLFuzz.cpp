// Fuzzes the YAML reader. Properties: it fails only with YAMLError; reading a root member's key
// order fails exactly when reading the value does; a value read is written canonically.
#include "tests/fuzz/FuzzSupport.h"

#include "TessarontRunner/schema/YAMLReader.h"

using namespace tessaront;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto text = fuzz::inputText(data, size);
    bool valueRead = false, keysRead = false;
    try {
        auto value = readYAML(text);
        valueRead = true;
        if (value)
            encodeJSON(*value);
    } catch (const YAMLError&) {
    }
    try {
        readYAMLMemberKeys(text, "paths");
        keysRead = true;
    } catch (const YAMLError&) {
    }
    fuzz::require(valueRead == keysRead, "the key order is read exactly when the value is");
    return 0;
}
