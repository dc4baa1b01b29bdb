/*
 * Words team messages and works out the days until which one can apply. Every day is found by
 * flooring an instant to whole days, with no time zone applied, so all dates are UTC. untilChoices
 * is the one source of the offered days: fresh takes its first entry as the default and untilLabel
 * looks labels up in it. canSend and input trim the text alike, so a form that can be sent does
 * not give an empty message.
 */
#include "TessarontKit/projects/MessageText.h"

#include "TessarontKit/projects/RoleLibrary.h"
#include "foundation/text/TextUnits.h"

#include <date/date.h>
#include <fmt/format.h>

#include <array>

namespace tessaront {

namespace {

constexpr std::array<std::string_view, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<std::string_view, 7> weekdays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Flooring, unlike truncating, also puts instants before 1970 on their own day.
date::year_month_day dayOf(Instant instant) { return date::year_month_day(date::floor<date::days>(instant)); }

}

namespace UTCDays {

std::optional<Instant> read(std::string_view timestamp) { return parseTimestamp(timestamp); }

std::string monthDay(Instant instant) {
    auto day = dayOf(instant);
    // Months count from 1 and the table from 0, so December (12) reads entry 11.
    return fmt::format("{} {}", months[unsigned(day.month()) - 1], unsigned(day.day()));
}

std::string weekdayMonthDay(Instant instant) {
    auto weekday = date::weekday(date::floor<date::days>(instant));
    // c_encoding counts from Sunday as 0, which is why the weekday table must start with "Sun".
    return fmt::format("{}, {}", weekdays[weekday.c_encoding()], monthDay(instant));
}

std::string isoDay(Instant instant) {
    auto day = dayOf(instant);
    return fmt::format("{:04}-{:02}-{:02}", int(day.year()), unsigned(day.month()), unsigned(day.day()));
}

}

MessageForm MessageForm::fresh(Instant now) {
    MessageForm form;
    auto choices = MessageText::untilChoices(now);
    // The front choice is the coming Sunday, or today when today is a Sunday.
    if (!choices.empty())
        form.until = choices.front().date;
    return form;
}

bool MessageForm::canSend() const { return MessageText::hasVisibleText(text); }

TeamMessageInput MessageForm::input() const { return TeamMessageInput{to, TextUnits::trimmed(text), until}; }

namespace MessageText {

std::vector<UntilChoice> untilChoices(Instant now) {
    auto today = date::floor<date::days>(now);
    auto weekday = date::weekday(today).c_encoding(); // 0: Sunday
    // On a Wednesday (3) this adds (7 - 3) % 7 = 4 days. On a Sunday it adds 7 % 7 = 0; without
    // the remainder, today would be skipped for the Sunday a week later.
    auto firstSunday = today + date::days((7 - weekday) % 7);
    std::vector<date::sys_days> days;
    // The order here is the order offered. On Wednesday Dec 3 it gives Dec 7, Dec 14 and Dec 3; on
    // a Sunday today equals the first entry, so only two remain.
    for (auto day : {firstSunday, firstSunday + date::days(7), today})
        if (std::find(days.begin(), days.end(), day) == days.end())
            days.push_back(day);
    std::vector<UntilChoice> choices;
    for (auto day : days)
        choices.push_back({UTCDays::isoDay(day), "Until " + UTCDays::weekdayMonthDay(day)});
    return choices;
}

std::string untilLabel(std::string_view until, Instant now) {
    // The choices move with now, so a day picked earlier may no longer be among them; it is then
    // shown as written, as in "Until 2025-12-07".
    for (const auto& choice : untilChoices(now))
        if (choice.date == until)
            return choice.label;
    return "Until " + std::string(until);
}

bool hasVisibleText(std::string_view text) { return !TextUnits::trimmed(text).empty(); }

std::string recipientTitle(const std::optional<std::string>& to) {
    return to ? roleTitle(*to) : std::string(wholeTeam);
}

std::vector<std::optional<std::string>> recipients(const Project& project) {
    // The leading none stands for the whole team, as recipientTitle reads it, so the list is never
    // empty even without roles.
    std::vector<std::optional<std::string>> options{std::nullopt};
    if (project.roles)
        for (const auto& assignment : *project.roles)
            options.emplace_back(assignment.role);
    return options;
}

std::string headline(const TeamMessage& message) {
    auto text = "You → " + recipientTitle(message.to);
    if (auto created = UTCDays::read(message.createdAt))
        text += " · " + UTCDays::monthDay(*created);
    return text;
}

std::vector<std::string> replyLines(const TeamMessage& message) {
    std::vector<std::string> lines;
    for (const auto& reply : message.replies)
        lines.push_back(roleTitle(reply.role) + ": " + reply.text);
    return lines;
}

}

}
