// The activity records: what every role of the account is doing now, and the progress steps a
// runner posts for a running job.
#pragma once

#include "contracts/Enumerations.h"
#include "contracts/RecordCoding.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessaront {

// One step of a running job: what the agent is doing and, where it has one, on what.
struct JobStep {
    JobStepKind kind;
    std::optional<std::string> target;

    static constexpr auto fields() {
        return std::tuple{
            field("kind", &JobStep::kind),
            field("target", &JobStep::target)
        };
    }
};

// The body of the runner's progress post for one job.
struct JobProgress {
    JobStep step;

    static constexpr auto fields() { return std::tuple{field("step", &JobProgress::step)}; }
};

// The run a role is doing now.
struct CurrentRun {
    std::string jobId;
    RunTrigger trigger;
    std::string startedAt;
    std::optional<std::string> runnerId;
    std::optional<std::string> computer;
    std::optional<JobStep> step;
    std::optional<std::string> stepAt;

    static constexpr auto fields() {
        return std::tuple{
            field("jobId", &CurrentRun::jobId),
            field("trigger", &CurrentRun::trigger),
            field("startedAt", &CurrentRun::startedAt),
            field("runnerId", &CurrentRun::runnerId),
            field("computer", &CurrentRun::computer),
            field("step", &CurrentRun::step),
            field("stepAt", &CurrentRun::stepAt)
        };
    }
};

// A run of a role that waits to start.
struct QueuedRun {
    RunTrigger trigger;
    std::string since;

    static constexpr auto fields() {
        return std::tuple{
            field("trigger", &QueuedRun::trigger),
            field("since", &QueuedRun::since)
        };
    }
};

// The last finished run of a role.
struct LastRun {
    std::string jobId;
    std::string finishedAt;
    JournalStatus status;
    std::string title;

    static constexpr auto fields() {
        return std::tuple{
            field("jobId", &LastRun::jobId),
            field("finishedAt", &LastRun::finishedAt),
            field("status", &LastRun::status),
            field("title", &LastRun::title)
        };
    }
};

// The live state of one role of one project.
struct RoleActivity {
    std::string projectId;
    std::string role;
    RoleState state;
    std::optional<CurrentRun> current;
    std::optional<QueuedRun> queued;
    std::optional<LastRun> lastRun;
    std::optional<std::string> nextRunAt;
    std::int64_t waitingForYou = 0;

    static constexpr auto fields() {
        return std::tuple{
            field("projectId", &RoleActivity::projectId),
            field("role", &RoleActivity::role),
            field("state", &RoleActivity::state),
            field("current", &RoleActivity::current),
            field("queued", &RoleActivity::queued),
            field("lastRun", &RoleActivity::lastRun),
            field("nextRunAt", &RoleActivity::nextRunAt),
            field("waitingForYou", &RoleActivity::waitingForYou)
        };
    }
};

// The answer of the activity call: every role of every project of the account.
struct Activity {
    std::vector<RoleActivity> roles;

    static constexpr auto fields() { return std::tuple{field("roles", &Activity::roles)}; }
};

}
