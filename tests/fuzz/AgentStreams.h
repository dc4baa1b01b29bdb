// What the two agent stream targets share: the output cut into lines as the process runner
// hands them on, and the checks on every step a line reports.
#pragma once

#include "tests/fuzz/FuzzSupport.h"

#include "TessarontRunner/agents/Agent.h"
#include "TessarontRunner/process/ProcessRunner.h"
#include "contracts/ActivityRecords.h"

#include <string_view>

namespace tessaront::fuzz {

// Calls onLine for each line of output, without its line feed.
template <class OnLine>
void forEachLine(std::string_view output, OnLine&& onLine)
{
    for (;;) {
        auto end = output.find('\n');
        onLine(output.substr(0, end));
        if (end == std::string_view::npos)
            return;
        output.remove_prefix(end + 1);
    }
}

// Checks a step as the runner would post it.
inline void checkStep(const JobStep& step)
{
    if (step.target)
        require(isSafeLabel(*step.target), "a step's target is a short plain label");
    // The step goes to the service as a progress body.
    (void)encode(JobProgress{step});
}

// The process result the output came from: the input's length picks the exit and the abort, so
// each path of the outcome is taken.
inline ProcessResult processResult(std::string_view output)
{
    ProcessResult result;
    switch (output.size() % 4) {
    case 0: result.exitCode = 0; break;
    case 1: result.exitCode = 1; break;
    case 2: break;
    case 3: result.exitCode = 0; result.aborted = true; break;
    }
    result.stderrText = output.substr(0, 300);
    return result;
}

// Checks an outcome as the runner would post it.
inline void checkOutcome(const AgentOutcome& outcome)
{
    require(!outcome.summary.empty() || outcome.status == AgentOutcome::Status::succeeded,
            "a failed run says why");
}

}
