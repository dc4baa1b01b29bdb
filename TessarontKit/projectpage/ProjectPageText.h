// ProjectPageText: the words of the project page that depend on the project or on an answer:
// the header's status line, the run-request result, the team rows' autonomy and activity, and
// the goals tab's cards. Pure functions; all texts English and fixed.
#pragma once

#include "contracts/ActivityRecords.h"
#include "contracts/ProjectRecords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaront::ProjectPageText {

inline constexpr std::string_view loading = "Loading…";
inline constexpr std::string_view tryAgain = "Try again";
inline constexpr std::string_view noRoles = "No roles yet. Add the first one: it runs on your computer.";
inline constexpr std::string_view autonomyLegend =
    "A0 suggests only · A1 works up to the external effect · A2 acts within limits · A3 ships with auto-rollback";
inline constexpr std::string_view sent = "Sent. Roles answer in the journal.";

// Absent counts as not paused.
bool paused(const Project& project);
// "Paused by you"; else the first goal's text; else "No goal yet".
std::string statusLine(const Project& project);
// "One run is queued." for one job, "<n> runs are queued." for any other count.
std::string runsQueued(std::size_t jobs);
// The failure of an action that outlived the page, where it shows away from the page:
// "<project>: <message>".
std::string elsewhere(std::string_view project, std::string_view message);
// The autonomy's raw value, "A0" when absent.
std::string autonomyText(const RoleAssignment& assignment);
// The first entry of activity for this project and role (exact comparisons).
std::optional<RoleActivity> activityOf(const std::vector<RoleActivity>& activity, std::string_view projectId,
                                       std::string_view role);
// The first goal, if any.
std::optional<Goal> firstGoal(const Project& project);
// The goal card's text: the first goal's text, or "No goal yet.".
std::string goalText(const Project& project);
// "target <n> · by <deadline>", each part only when present; empty with neither.
std::string northStarDetails(const Goal& goal);
// The limits shown: 20 and 1 when absent.
std::int64_t runsPerDay(const Project& project);
std::int64_t parallelRuns(const Project& project);
// The repository path, or "Not set".
std::string repositoryText(const Project& project);

}
