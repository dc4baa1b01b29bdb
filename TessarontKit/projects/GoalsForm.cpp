/*
 * Carries a project's goals through an edit as plain text and back. GoalsForm::of writes the
 * project into text fields, and validate reads them again: it trims every field, stops at the
 * first check that fails, and then lays the entered values over the input that projectInput builds
 * from the same project. Whatever the form does not show, such as the goals after the first,
 * therefore comes from the project passed to validate, not from the form. The number readers
 * accept a text only when all of it was read.
 */
#include "TessarontKit/projects/GoalsForm.h"

#include "TessarontKit/projects/ProjectRepository.h"
#include "TessarontKit/projects/ProjectText.h"
#include "foundation/text/TextUnits.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

namespace tessaront {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A leading "+" is a sign like "-", which from_chars alone does not take.
std::string_view withoutPlus(std::string_view text) {
    // A sign after the plus keeps the plus in place, so "+-5" is refused by from_chars instead of
    // being read as -5. A lone "+" also stays and is refused.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+')
        return text.substr(1);
    return text;
}

// The whole text as a decimal integer with an optional sign; none for anything else.
std::optional<std::int64_t> wholeNumber(std::string_view text) {
    text = withoutPlus(text);
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so the end has to be compared: "12a"
    // and "1.5" would otherwise pass as 12 and 1. A value beyond 64 bits sets error and gives none
    // too.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Checks the shape alone: ten characters, hyphens at positions 4 and 7, digits elsewhere. The
// length is tested first because the fixed positions are read after it.
bool isDay(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!isDigit(text[i]))
            return false;
    return true;
}

// A limit is left out when the project did not hold it and the entered value is the default.
std::optional<std::int64_t> limitToSend(std::optional<std::int64_t> stored, std::int64_t entered, std::int64_t fallback) {
    // With a fallback of 20, an entered 20 gives none when nothing was stored, but 20 when the
    // project held a number, even a different one. This keeps an unedited default from becoming a
    // stored limit.
    if (!stored && entered == fallback)
        return std::nullopt;
    return entered;
}

GoalsCheck refused(std::string_view message) { return GoalsCheck{std::nullopt, std::string(message)}; }

}

GoalsForm GoalsForm::of(const Project& project) {
    GoalsForm form;
    form.name = project.name;
    // With no goals the four goal fields stay empty, which validate reads as no first goal.
    if (project.goals && !project.goals->empty()) {
        const auto& first = project.goals->front();
        form.goal = first.text;
        form.metric = first.metric.value_or("");
        form.target = first.target ? targetText(*first.target) : std::string();
        form.deadline = first.deadline.value_or("");
    }
    form.reserved = project.reservedForHuman.value_or(std::vector<std::string>{});
    form.repositoryPath = project.repositoryPath.value_or("");
    form.runsPerDay = fmt::format("{}", effectiveRunsPerDay(project));
    form.parallelRuns = fmt::format("{}", effectiveParallelRuns(project));
    return form;
}

namespace GoalsForms {

std::optional<double> targetNumber(std::string_view typed) {
    // Works on a copy because the comma is replaced in place. "1,5" gives 1.5, while "1,234.5"
    // becomes "1.234.5", where reading stops at the second point, so it is refused. Spaces are not
    // skipped here; validate trims before calling.
    std::string text(withoutPlus(typed));
    std::ranges::replace(text, ',', '.');
    // from_chars also reads "inf", "nan" and their kin, which JSON cannot carry: only finite
    // numbers are targets.
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

GoalsCheck validate(const GoalsForm& form, const Project& project) {
    auto name = TextUnits::trimmed(form.name);
    auto goal = TextUnits::trimmed(form.goal);
    auto metric = TextUnits::trimmed(form.metric);
    auto target = TextUnits::trimmed(form.target);
    auto deadline = TextUnits::trimmed(form.deadline);
    auto path = TextUnits::trimmed(form.repositoryPath);

    if (name.empty())
        return refused(noName);
    // Stays none for an empty target, which is allowed; only a target that was typed and cannot be
    // read is refused.
    std::optional<double> number;
    if (!target.empty()) {
        number = targetNumber(target);
        if (!number)
            return refused(targetNotANumber);
    }
    if (!deadline.empty() && !isDay(deadline))
        return refused(deadlineNotADate);
    // Empty text, stray characters and overflow all give none, so they end in the same message as
    // a number outside the range.
    auto runsPerDay = wholeNumber(TextUnits::trimmed(form.runsPerDay));
    if (!runsPerDay || !RunLimits::runsPerDayRange.contains(*runsPerDay))
        return refused(runsPerDayOutOfRange);
    auto parallelRuns = wholeNumber(TextUnits::trimmed(form.parallelRuns));
    if (!parallelRuns || !RunLimits::parallelRunsRange.contains(*parallelRuns))
        return refused(parallelRunsOutOfRange);

    auto input = projectInput(project);
    input.name = name;
    input.repositoryPath = path.empty() ? std::nullopt : std::optional<std::string>(path);

    std::vector<Goal> goals;
    // An empty goal text drops the first goal together with its metric, target and deadline, and
    // the project's second goal, if there is one, moves to the front.
    if (!goal.empty()) {
        Goal first;
        first.text = goal;
        if (!metric.empty())
            first.metric = metric;
        first.target = number;
        if (!deadline.empty())
            first.deadline = deadline;
        goals.push_back(std::move(first));
    }
    // The later goals are copied out of input.goals before the new list replaces it; swapping
    // these steps would lose them.
    if (input.goals->size() > 1)
        goals.insert(goals.end(), input.goals->begin() + 1, input.goals->end());
    input.goals = std::move(goals);

    std::vector<std::string> reserved;
    std::set<std::string> seen;
    // Entries are trimmed before they are compared, so "Budget", " Budget " and "" leave a single
    // "Budget". The first appearance sets the order, and the set holds its own copy, which lets
    // kept be moved afterwards.
    for (const auto& entry : form.reserved) {
        auto kept = TextUnits::trimmed(entry);
        if (!kept.empty() && seen.insert(kept).second)
            reserved.push_back(std::move(kept));
    }
    input.reservedForHuman = std::move(reserved);

    const auto& stored = project.limits;
    ProjectLimits limits;
    limits.runsPerDay = limitToSend(stored ? stored->runsPerDay : std::nullopt, *runsPerDay, RunLimits::defaultRunsPerDay);
    limits.parallelRuns =
        limitToSend(stored ? stored->parallelRuns : std::nullopt, *parallelRuns, RunLimits::defaultParallelRuns);
    // A project that already had a limits record sends one even when both numbers are none;
    // without a record, one is sent only when a number differs from its default.
    if (stored || limits.runsPerDay || limits.parallelRuns)
        input.limits = limits;
    else
        input.limits.reset();
    return GoalsCheck{std::move(input), std::nullopt};
}

}

std::string targetText(double target) {
    // Whole numbers that a 64-bit integer holds are written without a point; larger ones (and
    // fractions) take the shortest text that reads back the same, with an exponent when long.
    constexpr double integerLimit = 9.2e18;
    // The bound lies just under 2^63 (about 9.22e18), so the cast cannot overflow. 12.0 gives "12"
    // and -0.0 gives "0", while 0.5 and 1e20 go to the general format below.
    if (std::isfinite(target) && target == std::round(target) && std::fabs(target) < integerLimit)
        return fmt::format("{}", static_cast<std::int64_t>(target));
    return fmt::format("{}", target);
}

}
