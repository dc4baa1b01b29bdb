/*
 * Turns records of roles, runners and projects into short texts and chips, with the current moment
 * and the time zone passed in by the caller. The choices are ladders of checks in which the first
 * match returns, so the order of the checks is the priority between states. Role lines build on
 * stepLabel and triggerLabel, project chips borrow their label and tone from runChip, and coming
 * runs get their time from clockText. The project functions first narrow the account's roles to
 * those of the one project.
 */
#include "TessarontKit/activity/ActivityText.h"

#include "TessarontKit/computers/ComputerStatus.h"
#include "TessarontKit/projects/ProjectText.h"

#include <fmt/format.h>

#include <algorithm>

namespace tessaront {

namespace {

// Some literals below, such as " · started " and " · next run ", spell out the same dot, so a
// change here has to be made there too.
constexpr std::string_view separator = " · ";

bool isState(const RoleActivity& role, const RoleState& state) { return role.state == state; }

// The pointers lead into the caller's vector, in its order, and hold only while that vector lives
// unchanged.
std::vector<const RoleActivity*> rolesOf(const Project& project, const std::vector<RoleActivity>& roles) {
    std::vector<const RoleActivity*> mine;
    for (const auto& role : roles)
        if (role.projectId == project.id)
            mine.push_back(&role);
    return mine;
}

}

std::string ActivityText::runnerLine(const Runner& runner, const std::vector<RoleActivity>& roles, Instant now,
                                     const date::time_zone& zone) {
    auto status = runnerStatusLine(now, zone, runner);
    auto count = std::count_if(roles.begin(), roles.end(), [&](const RoleActivity& role) {
        return role.current && role.current->runnerId == runner.id;
    });
    // A runner that is not online shows its status alone, even when roles still name it in their
    // current run.
    if (!isRunnerOnline(runner, now) || count == 0)
        return status;
    return status + std::string(separator) + (count == 1 ? std::string("1 run") : fmt::format("{} runs", count));
}

ActivityChip ActivityText::runChip(const RoleState& state) {
    if (state == RoleState::running)
        return {"Running", StatusTone::running};
    if (state == RoleState::needsYou)
        return {"Needs you", StatusTone::escalation};
    if (state == RoleState::paused)
        return {"Paused", StatusTone::neutral};
    if (state == RoleState::failed)
        return {"Failed", StatusTone::danger};
    if (state == RoleState::done)
        return {"Done", StatusTone::success};
    // Idle, queued and any state not listed above end here; projectChip relies on this for its
    // last case.
    return {"Waiting", StatusTone::neutral};
}

std::string ActivityText::triggerLabel(const RunTrigger& trigger) {
    if (trigger == RunTrigger::schedule)
        return "Schedule";
    if (trigger == RunTrigger::event)
        return "Webhook event";
    if (trigger == RunTrigger::manual)
        return "Run now";
    if (trigger == RunTrigger::humanAnswer)
        return "Your answer";
    if (trigger == RunTrigger::message)
        return "Your message";
    // An unlisted trigger shows its raw value rather than nothing.
    return trigger.rawValue();
}

std::optional<std::string> ActivityText::stepLabel(const JobStepKind& kind, const std::optional<std::string>& target) {
    if (kind == JobStepKind::reading)
        return "Reading the code";
    if (kind == JobStepKind::editing)
        return target ? "Editing " + *target : "Editing files";
    if (kind == JobStepKind::running)
        return target ? "Running " + *target : "Running a command";
    if (kind == JobStepKind::searching)
        return "Searching the web";
    if (kind == JobStepKind::calling)
        return target ? "Calling " + *target : "Calling a connection";
    if (kind == JobStepKind::planning)
        return "Planning";
    if (kind == JobStepKind::reporting)
        return "Writing the report";
    return std::nullopt;
}

std::string ActivityText::clockText(std::string_view timestamp, Instant now, const date::time_zone& zone) {
    auto instant = parseTimestamp(timestamp);
    if (!instant)
        return "";
    // Days are compared in the given zone, not by distance: at 23:30 a run at 00:30 is one hour
    // away but already on another day, so it gets its weekday.
    auto day = [&](Instant moment) { return date::floor<date::days>(zone.to_local(moment)); };
    if (day(*instant) == day(now))
        return formatInstant(*instant, zone, ClockPattern::time);
    // 518400 seconds are six days, and the limit itself is excluded: from Monday 10:00, Sunday
    // 09:00 shows its weekday and Sunday 10:00 its date. A past moment gives a negative distance
    // and so shows its weekday as well.
    if (*instant - now < std::chrono::seconds(518400))
        return formatInstant(*instant, zone, ClockPattern::weekdayTime);
    return formatInstant(*instant, zone, ClockPattern::dayMonthTime);
}

std::string ActivityText::roleLine(const RoleActivity& role, Instant now, const date::time_zone& zone) {
    std::string sep(separator);
    // A current run outranks the role's state. Without a step, or with one that stepLabel does not
    // know, the line falls back to the start and the trigger.
    if (role.current) {
        const auto& run = *role.current;
        auto age = relativeTime(run.startedAt, now, zone);
        if (run.step)
            if (auto label = stepLabel(run.step->kind, run.step->target))
                return *label + " · started " + age;
        std::string started = age == "just now" ? "Started just now" : "Started " + age;
        return started + sep + triggerLabel(run.trigger);
    }
    // Stays empty without a finished run, so that the paused case can put its own words in its
    // place.
    std::optional<std::string> last;
    if (role.lastRun)
        last = relativeTime(role.lastRun->finishedAt, now, zone) + sep + role.lastRun->title;
    if (isState(role, RoleState::needsYou))
        return role.lastRun ? "Waiting for you" + sep + role.lastRun->title : "Waiting for you";
    if (isState(role, RoleState::queued))
        return "In queue" + sep + (role.queued ? triggerLabel(role.queued->trigger) : "");
    if (isState(role, RoleState::paused))
        return last.value_or("Project paused");
    if (isState(role, RoleState::idle))
        return role.nextRunAt ? "Next run " + clockText(*role.nextRunAt, now, zone) : "No runs yet";
    // States without a case of their own, such as done and failed, show the last run.
    return last.value_or("");
}

ActivityChip ActivityText::projectChip(const Project& project, const std::vector<RoleActivity>& roles,
                                       std::int64_t openCount) {
    auto mine = rolesOf(project, roles);
    auto any = [&](const RoleState& state) {
        return std::any_of(mine.begin(), mine.end(), [&](const RoleActivity* role) { return role->state == state; });
    };
    // One running role outranks open items and a pause. Failed or done roles do not show in the
    // project's chip.
    if (any(RoleState::running))
        return runChip(RoleState::running);
    if (openCount > 0 || any(RoleState::needsYou))
        return runChip(RoleState::needsYou);
    if (project.paused.value_or(false))
        return runChip(RoleState::paused);
    return runChip(RoleState::idle);
}

std::string ActivityText::projectLine(const Project& project, const std::vector<RoleActivity>& roles,
                                      std::int64_t openCount, Instant now, const date::time_zone& zone) {
    auto summary = rolesSummary(project, openCount);
    // Open items end the line at the summary, before a pause or a next run is looked at.
    if (openCount > 0)
        return summary;
    if (project.paused.value_or(false))
        return summary + " · paused by you";
    auto mine = rolesOf(project, roles);
    if (std::any_of(mine.begin(), mine.end(), [](const RoleActivity* role) { return role->state == RoleState::running; }))
        return summary;
    // Points into the caller's roles, so the text reaches clockText without a copy.
    const std::string* earliest = nullptr;
    std::optional<Instant> earliestAt;
    for (const RoleActivity* role : mine) {
        if (!role->nextRunAt)
            continue;
        auto at = parseTimestamp(*role->nextRunAt); // none: the far future
        // The first timestamp is taken even if it cannot be read; after that only a readable,
        // strictly earlier one replaces it. An unreadable one, then 12:00, then 09:00 on the same
        // day ends at 09:00.
        bool earlier = !earliest || (at && (!earliestAt || *at < *earliestAt));
        if (earlier) {
            earliest = &*role->nextRunAt;
            earliestAt = at;
        }
    }
    if (!earliest)
        return summary;
    return summary + " · next run " + clockText(*earliest, now, zone);
}

}
