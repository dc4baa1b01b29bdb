// Fuzzes Claude Code's stream handling: every line of the tool's output goes through the stream
// handler, then the run's outcome is read from what it kept.
#include "tests/fuzz/AgentStreams.h"

#include "TessarontRunner/agents/ClaudeCodeAgent.h"

#include <stop_token>

using namespace tessaront;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view output = fuzz::inputText(data, size);
    StreamState state;
    StepHandler onStep = [](const JobStep& step) { fuzz::checkStep(step); };
    fuzz::forEachLine(output, [&](std::string_view line) { claudeStreamLine(line, state, onStep); });

    AgentTask task;
    std::stop_source stop;
    fuzz::checkOutcome(finishClaudeCode(fuzz::processResult(output), state.value("result"), task, stop.get_token()));
    return 0;
}
