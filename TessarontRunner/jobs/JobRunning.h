// JobRunning: the ability to run one claimed job to the body of its result.
#pragma once

#include "TessarontRunner/agents/Agent.h"
#include "foundation/json/JSON.h"

#include <stop_token>

namespace tessaront {

struct Job;

// Runs one job to its result body. The statuses "succeeded", "escalated", "failed" and
// "refused" are all returned; a throw means the job has no result to post. A stop of the token
// stops the job's agent; the job's clean-up still runs in full before the call returns.
class JobRunning {
public:
    virtual ~JobRunning() = default;

    // The job without progress reporting.
    virtual JSON run(const Job& job, std::stop_token stop) = 0;
    // The job, handing every progress step of its agent to onStep (on a pipe reader thread,
    // once per step, in order; an empty handler reports nothing).
    virtual JSON runWithSteps(const Job& job, const StepHandler& onStep, std::stop_token stop) = 0;
};

}
