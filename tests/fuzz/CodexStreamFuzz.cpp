// Fuzzes Codex's stream handling: every line of the tool's output goes through the stream
// handler, then the run's outcome is read from the message and failure it kept.
#include "tests/fuzz/AgentStreams.h"

#include "TessarontRunner/agents/CodexAgent.h"

#include <stop_token>

using namespace tessaront;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view output = fuzz::inputText(data, size);
    StreamState state;
    StepHandler onStep = [](const JobStep& step) { fuzz::checkStep(step); };
    fuzz::forEachLine(output, [&](std::string_view line) { codexStreamLine(line, state, onStep); });

    std::stop_source stop;
    fuzz::checkOutcome(finishCodex(fuzz::processResult(output), state.value("message"), state.value("failure"),
                                   stop.get_token()));
    return 0;
}
