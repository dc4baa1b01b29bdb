// GoalsForm: the editing model behind the goals sheet of the project page: the project's name,
// its first goal, the decisions always left to the person, the repository path and the run
// limits, all edited as text; its checks with their messages, and the project update it becomes.
// Pure values and functions, usable from any thread.
#pragma once

#include "contracts/ProjectRecords.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaront {

struct GoalsForm {
    std::string name;
    // The first goal: its text, metric, target number as text and deadline (yyyy-MM-dd).
    std::string goal;
    std::string metric;
    std::string target;
    std::string deadline;
    // The decisions always left to the person.
    std::vector<std::string> reserved;
    std::string repositoryPath;
    std::string runsPerDay;
    std::string parallelRuns;

    // The form that edits project, its limits as the project runs with them.
    static GoalsForm of(const Project& project);

    friend bool operator==(const GoalsForm&, const GoalsForm&) = default;
};

// What checking a goals form gives: the update to send, or the message to show in the sheet
// (and nothing is sent).
struct GoalsCheck {
    std::optional<ProjectInput> input;
    std::optional<std::string> message;
};

namespace GoalsForms {

inline constexpr std::string_view noName = "Give the project a name.";
inline constexpr std::string_view targetNotANumber = "The target is a number.";
inline constexpr std::string_view deadlineNotADate = "The deadline is a date: 2027-03-01.";
inline constexpr std::string_view runsPerDayOutOfRange = "Runs per day is a whole number from 1 to 500.";
inline constexpr std::string_view parallelRunsOutOfRange = "Parallel runs is a whole number from 1 to 10.";

// Checks form, filled from project, in a fixed order (name, target, deadline, runs per day,
// parallel runs); the first failing check gives its message.
GoalsCheck validate(const GoalsForm& form, const Project& project);

// A target typed as text: a finite decimal number with an optional sign, fraction and exponent,
// a decimal comma taken as a point. None for anything else ("inf", "nan", hexadecimal, a
// number too large for a double).
std::optional<double> targetNumber(std::string_view text);

}

// A target as the goals form and the goals tab show it: a whole number without a decimal point,
// otherwise the shortest text that reads back as the same number.
std::string targetText(double target);

}
