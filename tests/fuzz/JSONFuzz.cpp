// Fuzzes the JSON reader. Property: the canonical text of what was read reads again, and writing
// that gives the same bytes.
#include "tests/fuzz/FuzzSupport.h"

#include "foundation/json/JSON.h"

using namespace tessaront;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto value = parseJSON(fuzz::inputText(data, size));
    if (!value)
        return 0;
    std::string written = encodeJSON(*value);
    auto again = parseJSON(written);
    fuzz::require(again.has_value(), "the canonical text of a value read is read again");
    fuzz::require(encodeJSON(*again) == written, "writing what was read, reading it and writing again gives the same bytes");
    return 0;
}
