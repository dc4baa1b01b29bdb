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

// The page's fixed words: its header and tabs, the team's column headings, the goals tab's cards, and the role and goals sheets' titles, fields and placeholders.
inline constexpr std::string_view editGoals = "Edit goals";
inline constexpr std::string_view goalsSubtitle = "Agents plan every week against the goal and its metric.";
inline constexpr std::string_view nameField = "Name";
inline constexpr std::string_view namePlaceholder = "Acme App";
inline constexpr std::string_view goalField = "Goal";
inline constexpr std::string_view goalPlaceholder = "Get the first paying customers.";
inline constexpr std::string_view metricField = "Metric";
inline constexpr std::string_view metricPlaceholder = "Paying organizations, last 30 days";
inline constexpr std::string_view targetField = "Target";
inline constexpr std::string_view targetPlaceholder = "10";
inline constexpr std::string_view deadlineField = "Deadline";
inline constexpr std::string_view deadlinePlaceholder = "2027-03-01";
inline constexpr std::string_view runsPerDayField = "Runs per day";
inline constexpr std::string_view runsPerDayPlaceholder = "20";
inline constexpr std::string_view parallelRunsField = "Parallel runs";
inline constexpr std::string_view parallelRunsPlaceholder = "1";
inline constexpr std::string_view alwaysDecidedField = "Always decided by you";
inline constexpr std::string_view reservedPlaceholder = "Prices";
inline constexpr std::string_view add = "Add";
inline constexpr std::string_view repositoryOn = "Repository on ";
inline constexpr std::string_view repositoryField = "Repository";
inline constexpr std::string_view goalHeading = "GOAL";
inline constexpr std::string_view northStarHeading = "NORTH STAR";
inline constexpr std::string_view reservedHeading = "ALWAYS DECIDED BY YOU";
inline constexpr std::string_view nothingReserved = "Nothing yet.";
inline constexpr std::string_view reservedNote = "Agents can only propose these. They never get above A0.";
inline constexpr std::string_view limitsHeading = "LIMITS";
inline constexpr std::string_view repositoryHeading = "REPOSITORY";
inline constexpr std::string_view repositoryNote = "Each run gets its own working copy on your computer.";
inline constexpr std::string_view breadcrumbProjects = "Projects";
inline constexpr std::string_view breadcrumbSeparator = "Projects › ";
inline constexpr std::string_view pauseProject = "Pause project";
inline constexpr std::string_view runNow = "Run now";
inline constexpr std::string_view addRole = "Add role";
inline constexpr std::string_view versionHistory = "Version history";
inline constexpr std::string_view addConnection = "Add connection";
inline constexpr std::string_view backToProjects = "Back to projects";
inline constexpr std::string_view editRole = "Edit role";
inline constexpr std::string_view editConnection = "Edit connection";
inline constexpr std::string_view tabsName = "Project tabs";
inline constexpr std::string_view roleNamePrefix = "Role: ";
inline constexpr std::string_view addRoleSubtitle = "A role from the library joins this project.";
inline constexpr std::string_view editRoleSubtitle = "Changes apply from the next run.";
inline constexpr std::string_view roleField = "Role";
inline constexpr std::string_view scheduleField = "Schedule";
inline constexpr std::string_view schedulePlaceholder = "daily 07:30";
inline constexpr std::string_view eventsField = "Starts on events";
inline constexpr std::string_view eventsPlaceholder = "signup, bug_report";
inline constexpr std::string_view eventsHint = "Webhook event types that start the role. Empty: the schedule only.";
inline constexpr std::string_view autonomyField = "Autonomy";
inline constexpr std::string_view executorField = "Executor";
inline constexpr std::string_view claudeCode = "Claude Code";
inline constexpr std::string_view codex = "Codex";
inline constexpr std::string_view removeRole = "Remove role";
inline constexpr std::string_view chooseRole = "Choose a role";
inline constexpr std::string_view everyRoleInTeam = "Every library role is in the team";
inline constexpr std::string_view roleHeading = "ROLE";
inline constexpr std::string_view scheduleHeading = "SCHEDULE";
inline constexpr std::string_view autonomyHeading = "AUTONOMY";
inline constexpr std::string_view statusHeading = "STATUS";
inline constexpr std::string_view lastRunHeading = "LAST RUN";

}
