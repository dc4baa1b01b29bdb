/*
 * Turns a project's optional fields into display words, with a fixed fallback wherever a value is
 * absent. Lookups return copies, so a result stays valid after the project is replaced.
 */
#include "TessarontKit/projectpage/ProjectPageText.h"

#include "TessarontKit/projects/GoalsForm.h"

#include <algorithm>
#include <fmt/format.h>

namespace tessaront::ProjectPageText {

bool paused(const Project& project) { return project.paused.value_or(false); }

std::string statusLine(const Project& project) {
    // Checked first, so a paused project hides its goal here, while goalText still shows it.
    if (paused(project))
        return "Paused by you";
    if (auto goal = firstGoal(project))
        return goal->text;
    return "No goal yet";
}

std::string runsQueued(std::size_t jobs) {
    // Zero takes the plural: "0 runs are queued."
    if (jobs == 1)
        return "One run is queued.";
    return fmt::format("{} runs are queued.", jobs);
}

std::string elsewhere(std::string_view project, std::string_view message) {
    return std::string(project) + ": " + std::string(message);
}

std::string autonomyText(const RoleAssignment& assignment) {
    return assignment.autonomy ? assignment.autonomy->rawValue() : std::string("A0");
}

std::optional<RoleActivity> activityOf(const std::vector<RoleActivity>& activity, std::string_view projectId,
                                       std::string_view role) {
    auto found = std::find_if(activity.begin(), activity.end(), [&](const RoleActivity& entry) {
        return entry.projectId == projectId && entry.role == role;
    });
    if (found == activity.end())
        return std::nullopt;
    return *found;
}

std::optional<Goal> firstGoal(const Project& project) {
    // A missing list and an empty one count the same; front() on an empty vector would be
    // undefined.
    if (!project.goals || project.goals->empty())
        return std::nullopt;
    return project.goals->front();
}

std::string goalText(const Project& project) {
    auto goal = firstGoal(project);
    return goal ? goal->text : std::string("No goal yet.");
}

std::string northStarDetails(const Goal& goal) {
    std::string details;
    if (goal.target)
        details = "target " + targetText(*goal.target);
    if (goal.deadline) {
        // The separator goes in only after a target, so a deadline alone reads "by 2027-03-01"
        // with no leading dot.
        if (!details.empty())
            details += " · ";
        details += "by " + *goal.deadline;
    }
    return details;
}

std::int64_t runsPerDay(const Project& project) {
    // The default covers both missing limits and limits without this value. The test is for
    // presence, so a stored 0 shows as 0, not 20.
    return project.limits && project.limits->runsPerDay ? *project.limits->runsPerDay : 20;
}

std::int64_t parallelRuns(const Project& project) {
    return project.limits && project.limits->parallelRuns ? *project.limits->parallelRuns : 1;
}

std::string repositoryText(const Project& project) { return project.repositoryPath.value_or("Not set"); }

}
