// ActivityText: the lines and chips that computer cards, project rows and role rows show of the
// account's activity. Pure functions; all texts English and fixed.
#pragma once

#include "TessarontKit/service/StatusTone.h"
#include "TessarontKit/service/Timestamps.h"
#include "contracts/ActivityRecords.h"
#include "contracts/ProjectRecords.h"
#include "contracts/RunnerRecords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaront {

// A status chip: its label and the tone it is drawn in.
struct ActivityChip {
    std::string label;
    StatusTone tone;

    friend bool operator==(const ActivityChip&, const ActivityChip&) = default;
};

namespace ActivityText {

// A computer card's status, with the count of its runs under way while it is online.
std::string runnerLine(const Runner& runner, const std::vector<RoleActivity>& roles, Instant now,
                       const date::time_zone& zone);
ActivityChip runChip(const RoleState& state);
std::string triggerLabel(const RunTrigger& trigger);
// None for a step kind this version does not know.
std::optional<std::string> stepLabel(const JobStepKind& kind, const std::optional<std::string>& target);
// The time of a coming run: "HH:mm" today, "EEE HH:mm" within six days, else "d MMM HH:mm".
std::string clockText(std::string_view timestamp, Instant now, const date::time_zone& zone);
// The live line under a role.
std::string roleLine(const RoleActivity& role, Instant now, const date::time_zone& zone);
ActivityChip projectChip(const Project& project, const std::vector<RoleActivity>& roles, std::int64_t openCount);
std::string projectLine(const Project& project, const std::vector<RoleActivity>& roles, std::int64_t openCount,
                        Instant now, const date::time_zone& zone);

}

}
