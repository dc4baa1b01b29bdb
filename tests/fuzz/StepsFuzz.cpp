// Fuzzes step extraction: the input as one event of either stream, and as a shell command line.
// Property: whatever leaves as a target is a short plain label.
#include "tests/fuzz/FuzzSupport.h"

#include "TessarontRunner/agents/Steps.h"

using namespace tessaront;

namespace {

void checkTarget(const std::optional<std::string>& target)
{
    if (target)
        fuzz::require(fuzz::isSafeLabel(*target), "a step's target is a short plain label");
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text = fuzz::inputText(data, size);
    checkTarget(Steps::summarizeCommand(text));
    if (auto event = parseJSON(text)) {
        if (auto step = Steps::claudeStep(*event))
            checkTarget(step->target);
        if (auto step = Steps::codexStep(*event))
            checkTarget(step->target);
    }
    return 0;
}
