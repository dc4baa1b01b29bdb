// GuardProxy: the per-job tool guard as the job executor and the job result use it. The guard is
// a local MCP endpoint on 127.0.0.1 through which the agent reaches the job's connections; the
// executor makes one per job with connections, starts it, hands its address and token to the
// agent and stops it when the agent has ended.
#pragma once

#include "foundation/json/JSON.h"
#include "contracts/Enumerations.h"
#include "contracts/RunnerRecords.h"
#include "TessarontRunner/guard/GuardRules.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaront {

struct Upstream;
class UsageCounter;

// Opens one job connection as an upstream of the guard; throws when it cannot.
using UpstreamOpener = std::function<Upstream(const JobConnector&)>;

// The tool guard of one job. start, then stop (also after a failed start, and more than once);
// stop must come before the last reference goes.
class GuardProxy {
public:
    // One call the guard held for the person's approval.
    struct Held {
        // The connection of the call.
        JobConnector connector;
        // The tool's name as the upstream lists it.
        std::string tool;
        // The call's arguments, always an object.
        JSON arguments;
        // The verdict: escalate, with the effective mode, the reason and the risk.
        CallDecision decision;

        // The escalation draft that asks the person to allow this call once, for the role that
        // made it. It is sent as it is, without the checks of reported escalations.
        JSON escalation(std::string_view role) const;

        friend bool operator==(const Held&, const Held&) = default;
    };

    // What a stopped guard hands back.
    struct Summary {
        // Calls refused or held.
        std::int64_t refusals = 0;
        // The held calls in the order they were held, at most five.
        std::vector<Held> held;
        // One text per connection that could not be opened: its name, ": " and the error.
        std::vector<std::string> unavailable;

        friend bool operator==(const Summary&, const Summary&) = default;
    };

    // Makes the guard of one job from its connections and approved calls; the usage counter
    // (may be null) and the opener are the runner's, shared by every job.
    using Maker = std::function<std::shared_ptr<GuardProxy>(
        const std::vector<JobConnector>& connectors, const std::vector<ApprovedToolCall>& approvedCalls,
        std::shared_ptr<UsageCounter> usage, const UpstreamOpener& openUpstream)>;

    virtual ~GuardProxy() = default;

    // The per-run bearer token: 48 lower-case hexadecimal digits, fixed at creation.
    virtual const std::string& token() const = 0;
    // Opens the connections (one that fails is listed as unavailable) and starts listening;
    // returns "http://127.0.0.1:<port>/mcp". Throws when the endpoint cannot listen.
    virtual std::string start() = 0;
    // Stops listening, ends the calls under way and closes the connections at once, and returns
    // the summary; it does not wait for an upstream to answer.
    virtual Summary stop() = 0;
};

}
