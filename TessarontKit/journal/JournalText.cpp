/*
 * Turns journal records into the words, icons and tones shown for them. Nothing is kept between
 * calls and no clock is read: the current instant and the time zone come in as arguments. Times go
 * through parseTimestamp() and formatDate(); stamp() builds on dayHeader(), and the fact lists put
 * together the results of the smaller methods. A timestamp that can't be read becomes empty text
 * rather than an error.
 */
#include "TessarontKit/journal/JournalText.h"

#include "TessarontKit/projects/RoleLibrary.h"
#include "foundation/text/Graphemes.h"

#include <fmt/format.h>
#include <unicode/unistr.h>

#include <array>
#include <charconv>
#include <cmath>

namespace tessaront {

namespace {

constexpr std::array<const char*, 7> weekdays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The calendar day in zone, so 23:30 and 00:10 fall on different days though only 40 minutes
// apart.
date::local_days localDay(Instant instant, const date::time_zone& zone) {
    return date::floor<date::days>(zone.to_local(instant));
}

// Changes ASCII letters only, which is enough for the weekday and month names above.
std::string upper(std::string text) {
    for (auto& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

// The first line with anything in it; the whole text when no line has.
std::string_view firstNonEmptyLine(std::string_view text) {
    std::size_t start = 0;
    // start may equal the size after a closing line break: the last line is then empty and the
    // search ends. "\n\nHi" gives "Hi"; "\n" alone is given back whole.
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        auto line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!line.empty())
            return line;
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return text;
}

// Each part loses its trailing periods because the joint and the end add their own: "Ship it." and
// "Wait..." with the labels "Expected: " and "Next: " give "Expected: Ship it. Next: Wait."
std::optional<std::string> outlook(std::string_view firstLabel, const std::optional<std::string>& first,
                                   std::string_view secondLabel, const std::optional<std::string>& second) {
    std::string parts;
    if (first)
        parts = std::string(firstLabel) + JournalText::withoutTrailingPeriods(*first);
    if (second) {
        if (!parts.empty() || first)
            parts += ". ";
        parts += std::string(secondLabel) + JournalText::withoutTrailingPeriods(*second);
    }
    if (!first && !second)
        return std::nullopt;
    return parts + ".";
}

}

std::string JournalText::formatDate(Instant instant, DatePattern pattern, const date::time_zone& zone) {
    auto local = zone.to_local(instant);
    auto day = date::floor<date::days>(local);
    date::year_month_day ymd(day);
    // The clock is the time since local midnight, rounded down to whole seconds, so 09:07:59.9
    // shows as 09:07.
    date::hh_mm_ss clock(std::chrono::floor<std::chrono::seconds>(local - day));
    switch (pattern) {
    case DatePattern::time:
        return fmt::format("{:02}:{:02}", clock.hours().count(), clock.minutes().count());
    case DatePattern::weekdayDayMonth:
        // c_encoding() counts from Sunday as 0, matching the weekdays table; months count from 1,
        // hence the minus one.
        return fmt::format("{} {} {}", weekdays[date::weekday(day).c_encoding()], unsigned(ymd.day()),
                           months[unsigned(ymd.month()) - 1]);
    case DatePattern::monthDay:
        return fmt::format("{} {}", months[unsigned(ymd.month()) - 1], unsigned(ymd.day()));
    }
    return {};
}

std::string JournalText::time(std::string_view timestamp, const date::time_zone& zone) {
    auto instant = parseTimestamp(timestamp);
    return instant ? formatDate(*instant, DatePattern::time, zone) : std::string();
}

std::string JournalText::dayHeader(std::string_view timestamp, Instant now, const date::time_zone& zone) {
    auto instant = parseTimestamp(timestamp);
    if (!instant)
        return "";
    auto day = localDay(*instant, zone);
    auto current = localDay(now, zone);
    if (day == current)
        return std::string(today);
    // Both are calendar days in zone, so yesterday means the day before and not the last 24 hours.
    // Anything else, a future day too, gets a header such as "WED 5 MAR".
    if (day == current - date::days(1))
        return std::string(yesterday);
    return upper(formatDate(*instant, DatePattern::weekdayDayMonth, zone));
}

std::string JournalText::stamp(std::string_view timestamp, Instant now, const date::time_zone& zone) {
    auto instant = parseTimestamp(timestamp);
    if (!instant)
        return "";
    auto clock = formatDate(*instant, DatePattern::time, zone);
    // The header tells which day it is, so both methods agree on where a day begins. An older time
    // reads like "Mar 5 09:07".
    auto header = dayHeader(timestamp, now, zone);
    if (header == today)
        return "Today " + clock;
    if (header == yesterday)
        return "Yesterday " + clock;
    return formatDate(*instant, DatePattern::monthDay, zone) + " " + clock;
}

std::string JournalText::statusWord(const JournalEntry& entry) {
    if (entry.status == JournalStatus::done)
        return "Done";
    if (entry.status == JournalStatus::needsYou)
        return "Needs you";
    if (entry.status == JournalStatus::failed)
        return "Failed";
    if (entry.status == JournalStatus::refused)
        return "Refused";
    // The four statuses above win over the decision. What is left is worded by the answer's kind;
    // a respond answer, any other kind or no decision at all reads "Answered".
    if (entry.decision) {
        const auto& kind = entry.decision->answer.kind;
        if (kind == EscalationAnswerKind::approve)
            return "Approved";
        if (kind == EscalationAnswerKind::edit)
            return std::string(editedWord);
        if (kind == EscalationAnswerKind::reject)
            return "Rejected";
    }
    return "Answered";
}

StatusTone JournalText::tone(const JournalEntry& entry) {
    if (entry.status == JournalStatus::done)
        return StatusTone::success;
    if (entry.status == JournalStatus::needsYou)
        return StatusTone::escalation;
    if (entry.status == JournalStatus::failed)
        return StatusTone::danger;
    if (entry.status == JournalStatus::refused)
        return StatusTone::neutral;
    // A rejection has none of the statuses above, so it must be caught before the fallback below
    // colours it as a success.
    if (entry.decision && entry.decision->answer.kind == EscalationAnswerKind::reject)
        return StatusTone::neutral;
    return StatusTone::success;
}

std::string JournalText::origin(const JournalEntry& entry) {
    return roleTitle(entry.role) + std::string(separator) + entry.projectName;
}

// The singular is used for exactly 1, so 0 gives "0 metrics"; pluralWord is for plurals not made
// by adding an s, as in "2 replies".
std::string JournalText::plural(std::int64_t count, std::string_view singular, std::optional<std::string_view> pluralWord) {
    if (count == 1)
        return fmt::format("{} {}", count, singular);
    if (pluralWord)
        return fmt::format("{} {}", count, *pluralWord);
    return fmt::format("{} {}s", count, singular);
}

std::optional<std::string> JournalText::pullRequestNumber(const std::optional<std::string>& url) {
    if (!url)
        return std::nullopt;
    std::string_view text = *url;
    constexpr std::string_view marker = "/pull/";
    // A marker without digits behind it doesn't end the search: "/pull/new/pull/42" skips the
    // first and gives "42".
    for (auto at = text.find(marker); at != std::string_view::npos; at = text.find(marker, at + 1)) {
        auto digits = at + marker.size();
        auto end = digits;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        if (end > digits)
            return std::string(text.substr(digits, end - digits));
    }
    return std::nullopt;
}

std::vector<JournalChip> JournalText::chips(const JournalEntry& entry) {
    // Having no run is what makes an entry a decision here; entry.decision itself isn't looked at.
    if (!entry.run)
        return {{JournalIcon::check, "Decision"}};
    const auto& run = *entry.run;
    std::vector<JournalChip> chips;
    if (!run.metrics.empty())
        chips.push_back({JournalIcon::chartLine, plural(std::int64_t(run.metrics.size()), "metric")});
    for (const auto& item : run.evidence)
        if (auto number = pullRequestNumber(item.url))
            chips.push_back({JournalIcon::gitPullRequest, "PR #" + *number});
    if (run.replies > 0)
        chips.push_back({JournalIcon::fileText, plural(run.replies, "reply", "replies")});
    if (run.guardRefusals > 0)
        chips.push_back({JournalIcon::shieldCheck, plural(run.guardRefusals, "refusal")});
    // The order above is the priority: with metrics, two pull requests and replies, the replies
    // chip is cut.
    if (chips.size() > 3)
        chips.resize(3);
    return chips;
}

std::string JournalText::trigger(const JournalRun& run) {
    if (run.trigger == JournalRunTrigger::schedule)
        return run.schedule ? "Schedule" + std::string(separator) + *run.schedule : "Schedule";
    if (run.trigger == JournalRunTrigger::event)
        return "Webhook event";
    if (run.trigger == JournalRunTrigger::manual)
        return "Run now";
    if (run.trigger == JournalRunTrigger::humanAnswer)
        return "Your answer";
    if (run.trigger == JournalRunTrigger::message)
        return "Your message";
    // A trigger with none of the names above shows its raw value instead of failing.
    return run.trigger.rawValue();
}

std::string JournalText::window(const JournalRun& run, const date::time_zone& zone) {
    auto start = parseTimestamp(run.startedAt);
    auto finish = parseTimestamp(run.finishedAt);
    if (!start || !finish)
        return "";
    // Truncated to whole minutes: 119 seconds read "1 min" and 59 seconds "under 1 min".
    auto minutes = std::chrono::duration_cast<std::chrono::minutes>(*finish - *start).count();
    auto length = minutes >= 1 ? fmt::format("{} min", minutes) : std::string("under 1 min");
    return formatDate(*start, DatePattern::time, zone) + " \u2013 " + formatDate(*finish, DatePattern::time, zone) +
           std::string(separator) + length;
}

FactList JournalText::runFacts(const JournalEntry& entry, const date::time_zone& zone) {
    if (!entry.run)
        return {};
    const auto& run = *entry.run;
    FactList facts;
    auto role = roleTitle(entry.role);
    if (run.autonomy)
        role += std::string(separator) + *run.autonomy;
    facts.emplace_back("Role", role);
    facts.emplace_back("Trigger", trigger(run));
    facts.emplace_back("Time", window(run, zone));
    facts.emplace_back("Executor", std::string(run.executor == Executor::codex ? "Codex" : "Claude Code") +
                                       std::string(separator) + "your subscription");
    if (!run.instructions.empty()) {
        std::string value;
        for (const auto& instruction : run.instructions) {
            if (!value.empty())
                value += separator;
            // A scope other than the word "project" is taken as a role key, so it goes through
            // roleTitle().
            value += instruction.scope == "project" ? std::string("Project") : roleTitle(instruction.scope);
            value += fmt::format(" v{}", instruction.version);
        }
        facts.emplace_back("Instructions", value);
    }
    if (!run.messages.empty()) {
        const auto& first = run.messages.front();
        auto created = parseTimestamp(first.createdAt);
        // Only the first message is quoted, by a prefix of its first non-empty line; with three
        // messages the value ends in " +2".
        auto value = "You, " + (created ? formatDate(*created, DatePattern::monthDay, zone) : std::string()) +
                     ": \u201C" + std::string(Graphemes::prefix(firstNonEmptyLine(first.text), 80)) + "\u201D";
        if (run.messages.size() > 1)
            value += fmt::format(" +{}", run.messages.size() - 1);
        facts.emplace_back("Message", value);
    }
    // Shown for zero refusals too, unlike the chip.
    facts.emplace_back("Guard", plural(run.guardRefusals, "refusal"));
    if (run.exitCode)
        facts.emplace_back("Exit code", fmt::format("{}", *run.exitCode));
    return facts;
}

// Findings win over the summary as soon as they are set, even when empty.
std::optional<std::string> JournalText::runBody(const JournalRun& run) {
    if (run.findings)
        return run.findings;
    return run.summary;
}

std::string JournalText::withoutTrailingPeriods(std::string_view text) {
    while (!text.empty() && text.back() == '.')
        text.remove_suffix(1);
    return std::string(text);
}

std::optional<std::string> JournalText::runOutlook(const JournalRun& run) {
    return outlook("Expected: ", run.expected, "Next: ", run.next);
}

std::string JournalText::answerLabel(const EscalationAnswerKind& kind, const std::optional<std::string>& text) {
    std::string label = kind == EscalationAnswerKind::approve  ? "Approve"
                        : kind == EscalationAnswerKind::edit    ? "Edit"
                        : kind == EscalationAnswerKind::reject  ? "Reject"
                        : kind == EscalationAnswerKind::respond ? "Respond"
                                                                : kind.rawValue();
    // Text that is set but empty still adds the colon.
    if (text)
        label += ": " + *text;
    return label;
}

FactList JournalText::decisionFacts(const JournalEntry& entry, Instant now, const date::time_zone& zone) {
    if (!entry.decision)
        return {};
    const auto& decision = *entry.decision;
    // The entry's own time stands for the answer; the time of the question comes from the
    // decision.
    return {
        {"Role", origin(entry)},
        {"Asked", stamp(decision.askedAt, now, zone)},
        {"Answered", stamp(entry.at, now, zone) + " \u00B7 by you"},
        {"Answer", answerLabel(decision.answer.kind, decision.answer.text)},
    };
}

std::optional<std::string> JournalText::decisionOutlook(const JournalDecision& decision) {
    return outlook("Recommended: ", decision.recommendation, "If no answer: ", decision.ifNoAnswer);
}

std::string JournalText::optionLine(const EscalationOption& option) {
    return option.label + std::string(separator) + (option.reversible ? "can be undone" : "cannot be undone");
}

// Whole numbers below 1e15 in size print as integers. The rest get the fewest digits that read
// back as the same value, in plain notation for decimal exponents from -4 to 15 and in scientific
// notation beyond.
std::string JournalText::number(double value) {
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    // The bound keeps the cast within std::int64_t; converting a double outside that range is
    // undefined behaviour. Negative zero passes here and prints "0".
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return fmt::format("{}", std::int64_t(value));
    // Without a precision, to_chars writes the shortest form that reads back exactly, which fits
    // well within 64 characters; 12.5 becomes "1.25e+01".
    std::array<char, 64> buffer{};
    auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
    std::string scientific(buffer.data(), written.ptr);
    std::string sign;
    if (scientific.front() == '-') {
        sign = "-";
        scientific.erase(0, 1);
    }
    auto e = scientific.find('e');
    int exponent = std::stoi(scientific.substr(e + 1));
    // 0.00001 stays "1e-05" and 1e16 stays "1e+16".
    if (exponent < -4 || exponent > 15)
        return sign + scientific;
    std::string digits;
    for (char c : scientific.substr(0, e))
        if (c != '.')
            digits.push_back(c);
    std::string fixed;
    if (exponent >= 0) {
        // One digit more than the exponent stands before the point: 12.5 has the digits 125 and
        // exponent 1, so "12" and "5"; 1e15 has the single digit 1 and is filled up with 15 zeros.
        auto whole = std::size_t(exponent) + 1;
        if (digits.size() <= whole)
            fixed = digits + std::string(whole - digits.size(), '0');
        else
            fixed = digits.substr(0, whole) + "." + digits.substr(whole);
    } else {
        // 0.00012 has the digits 12 and exponent -4, so three zeros stand between the point and
        // them.
        fixed = "0." + std::string(std::size_t(-exponent - 1), '0') + digits;
    }
    return sign + fixed;
}

}
