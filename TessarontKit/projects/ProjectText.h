// ProjectText: the words of the project list and the repository field, the short texts of a
// project row, and the run limits of a project: their defaults,
// the ranges the goals form accepts, and the limits a project runs with.
#pragma once

#include "contracts/EscalationRecords.h"
#include "contracts/ProjectRecords.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tessaront {

// "No roles yet", "1 role" or "N roles", then " · 1 needs you" or " · N need you" when
// openCount is not 0.
std::string rolesSummary(const Project& project, std::int64_t openCount);
// "1 project" for one, "N projects" otherwise (also for none).
std::string projectCountText(std::int64_t count);
// The first character (one grapheme) of text in upper case: a project's monogram, a role's badge;
// the empty text for an empty one.
std::string monogram(std::string_view text);
// text with its first character in upper case and the rest unchanged.
std::string withFirstUpper(std::string_view text);
// True exactly when the escalation's status is "open".
bool isOpen(const Escalation& escalation);

namespace RunLimits {

// A closed range of whole numbers.
struct Range {
    std::int64_t lowest;
    std::int64_t highest;

    constexpr bool contains(std::int64_t value) const { return value >= lowest && value <= highest; }
};

inline constexpr std::int64_t defaultRunsPerDay = 20;
inline constexpr std::int64_t defaultParallelRuns = 1;
inline constexpr Range runsPerDayRange{1, 500};
inline constexpr Range parallelRunsRange{1, 10};

}

// The project's own number when its limits hold one, else the default. A stored number outside
// the range is returned as it is: only the goals form checks ranges.
std::int64_t effectiveRunsPerDay(const Project& project);
std::int64_t effectiveParallelRuns(const Project& project);

// The words of the project list and of the repository field.
namespace ProjectText {

// The Projects section's title, also the list's heading; its button, "New" where the list is
// narrow, and the line below the heading.
inline constexpr std::string_view projectsTitle = "Projects";
inline constexpr std::string_view newProject = "New project";
inline constexpr std::string_view newProjectShort = "New";
inline constexpr std::string_view explanation =
    "A project is configuration: goal, metrics, roles, schedule and MCP connections. Roles are shared across projects.";
inline constexpr std::string_view noProjects = "No projects yet.";

inline constexpr std::string_view chooseTitle = "Choose…";
inline constexpr std::string_view chooserMessage = "Choose a folder with a git repository";
inline constexpr std::string_view repositoryPlaceholder = "~/code/acme-app";

}

}
