#include "TessarontKit/projectpage/ProjectPageText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fmt/format.h>

namespace tessaront::ProjectPageText {

namespace {

// A whole number without a fraction, any other value in its shortest form.
std::string numberText(double value) {
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return fmt::format("{}", static_cast<long long>(value));
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc())
        return fmt::format("{}", value);
    return std::string(buffer, end);
}

}

bool paused(const Project& project) { return project.paused.value_or(false); }

std::string statusLine(const Project& project) {
    if (paused(project))
        return "Paused by you";
    if (auto goal = firstGoal(project))
        return goal->text;
    return "No goal yet";
}

std::string runsQueued(std::size_t jobs) {
    if (jobs == 1)
        return "One run is queued.";
    return fmt::format("{} runs are queued.", jobs);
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

std::string scheduleSummary(const RoleAssignment& assignment) {
    if (assignment.every && !assignment.every->empty()) {
        auto text = *assignment.every;
        if (text[0] >= 'a' && text[0] <= 'z')
            text[0] = char(text[0] - 'a' + 'A');
        return text;
    }
    if (assignment.on && !assignment.on->empty()) {
        std::string text = "On ";
        for (std::size_t i = 0; i < assignment.on->size(); ++i)
            text += (i ? ", " : "") + (*assignment.on)[i];
        return text;
    }
    return "Manual";
}

std::optional<Goal> firstGoal(const Project& project) {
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
        details = "target " + numberText(*goal.target);
    if (goal.deadline) {
        if (!details.empty())
            details += " · ";
        details += "by " + *goal.deadline;
    }
    return details;
}

std::int64_t runsPerDay(const Project& project) {
    return project.limits && project.limits->runsPerDay ? *project.limits->runsPerDay : 20;
}

std::int64_t parallelRuns(const Project& project) {
    return project.limits && project.limits->parallelRuns ? *project.limits->parallelRuns : 1;
}

std::string repositoryText(const Project& project) { return project.repositoryPath.value_or("Not set"); }

}
