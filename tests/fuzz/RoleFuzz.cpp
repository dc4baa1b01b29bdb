// Fuzzes the role file parser: a ROLE.md of any bytes either reads as a role or fails with the
// parser's own error.
#include "tests/fuzz/FuzzSupport.h"

#include "TessarontRunner/agents/Role.h"

using namespace tessaront;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text = fuzz::inputText(data, size);
    (void)isValidRoleName(text);
    try {
        Role role = parseRole("fuzz-role", text);
        fuzz::require(role.name == "fuzz-role", "the role keeps the name it was read under");
    } catch (const Role::ParseError&) {
    }
    return 0;
}
