/*
 * Words the weekly summary for display: week names, header, metric changes, hypothesis lines and
 * results. The functions keep no state and work only from their arguments, so equal input gives
 * equal text. Lines of several parts are gathered in a list and joined with the journal's
 * separator. Labels and tones are worked out by separate functions from the same record, so a new
 * status or rule has to be added to both.
 */
#include "TessarontKit/summary/SummaryText.h"

#include "TessarontKit/journal/JournalText.h"
#include "TessarontKit/projects/RoleLibrary.h"

#include <fmt/format.h>

#include <cmath>
#include <initializer_list>
#include <vector>

namespace tessaront {

namespace {

// The true minus sign, not the ASCII hyphen; numbers are therefore formatted from their magnitude
// and the sign is put in front.
constexpr std::string_view minus = "\u2212";

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& part : parts) {
        // The address test puts a separator after an empty first part too, when out is still
        // empty. Empty parts are not skipped here; callers leave them out.
        if (!out.empty() || &part != &parts.front())
            out += JournalText::separator;
        out += part;
    }
    return out;
}

// Only 1 is singular, so 0 gives "0 runs"; the plural just adds an s, which limits the words that
// can be passed.
std::string counted(std::int64_t count, std::string_view word) {
    return fmt::format("{} {}{}", count, word, count == 1 ? "" : "s");
}

// The largest magnitude a double holds that still fits a signed 64-bit integer.
constexpr double int64Bound = 9223372036854774784.0;

}

std::string SummaryText::weekLabel(std::int64_t offset) {
    if (offset == 0)
        return "This week";
    if (offset == 1)
        return std::string(lastWeek);
    return fmt::format("{} weeks ago", offset);
}

// An instant can fall on different days in different zones, so zone should be the one the week's
// start was worked out in.
std::string SummaryText::weekTitle(Instant start, const date::time_zone& zone) {
    return "Week of " + JournalText::formatDate(start, DatePattern::monthDay, zone);
}

std::string SummaryText::headerLine(const WeeklySummary& summary, SummaryLayout layout) {
    std::vector<std::string> parts;
    if (layout == SummaryLayout::wide) {
        parts.push_back("Monday summary");
        parts.push_back(counted(std::int64_t(summary.projects.size()), "project"));
    }
    parts.push_back(counted(summary.runs, "run"));
    parts.push_back(counted(summary.answered, "escalation") + " answered");
    return joined(parts);
}

std::string SummaryText::valueText(const ProjectMetric& metric) {
    return metric.value ? JournalText::number(*metric.value) : std::string("\u2014");
}

std::string SummaryText::metricName(const ProjectMetric& metric) {
    auto delta = deltaText(metric);
    return metric.projectName + ": " + valueText(metric) + (delta ? " " + *delta : "");
}

// Picks the form by the size of the previous value. From 100 up it is a percentage: 200 to 230
// gives "+15%". Below that it is the plain difference, since a small base would blow the
// percentage up and 0 would divide by zero: 99 to 104 is a change of 5, not of 5%.
std::optional<std::string> SummaryText::deltaText(const ProjectMetric& metric) {
    if (!metric.value || !metric.previous)
        return std::nullopt;
    double difference = *metric.value - *metric.previous;
    // The magnitude, so the sign follows the direction of change even below zero: -200 to -150 is
    // +25%.
    double base = std::fabs(*metric.previous);
    auto signed_ = [](double result, std::string_view suffix) -> std::string {
        // NaN fails result > 0 and would otherwise get a minus sign.
        if (std::isnan(result))
            return "nan" + std::string(suffix);
        return std::string(result > 0 ? "+" : minus) + JournalText::number(std::fabs(result)) + std::string(suffix);
    };
    if (base >= 100) {
        double percent = std::round(difference / base * 100);
        // Tested after rounding, so a small change carries no sign: 1000 to 1004 is 0.4 percent
        // and reads "0%".
        if (percent == 0)
            return "0%";
        // Past what a 64-bit integer holds the number is written as a double, never converted.
        if (!std::isfinite(percent) || std::fabs(percent) > int64Bound)
            return signed_(percent, "%");
        // In range because of the check above, which also keeps out the lowest 64-bit integer,
        // whose negation would overflow.
        auto whole = std::int64_t(percent);
        return fmt::format("{}{}%", whole > 0 ? "+" : minus, whole > 0 ? whole : -whole);
    }
    // Three decimals mean nothing past 1e15, and the product would overflow for huge values.
    double rounded = std::fabs(difference) < 1e15 ? std::round(difference * 1000) / 1000 : difference;
    // Rounding also removes floating-point residue: 0.1 to 0.3 differs by slightly less than 0.2
    // and becomes 0.2, while a change of 0.0004 becomes 0.
    if (rounded == 0)
        return "0";
    return signed_(rounded, "");
}

// Compares the raw values without deltaText's rounding, so 1000 to 1004 is up although its text is
// "0%". NaN fails both comparisons and is flat.
DeltaTone SummaryText::deltaTone(const ProjectMetric& metric) {
    if (!metric.value || !metric.previous)
        return DeltaTone::flat;
    if (*metric.value > *metric.previous)
        return DeltaTone::up;
    if (*metric.value < *metric.previous)
        return DeltaTone::down;
    return DeltaTone::flat;
}

std::string SummaryText::hypothesisTag(std::int64_t number) { return fmt::format("H-{}", number); }

std::string SummaryText::hypothesisLine(const Hypothesis& hypothesis, SummaryLayout layout) {
    // The word "qualitative" stands in only where there is no metric, and the window only where
    // there is no expectation.
    std::optional<std::string> first = hypothesis.metric;
    if (!first && hypothesis.qualitative)
        first = "qualitative";
    std::optional<std::string> second = hypothesis.expect ? std::optional<std::string>("expect " + *hypothesis.expect)
                                                          : hypothesis.window;
    // Compact shows a single part, the expectation or window before the metric, and never the
    // cost.
    if (layout == SummaryLayout::compact)
        return second ? *second : first ? *first : std::string();
    std::vector<std::string> parts;
    // Pointers spare copying the optionals; empty ones are skipped, so no stray separator appears.
    for (const auto* part : std::initializer_list<const std::optional<std::string>*>{&first, &second, &hypothesis.cost})
        if (*part)
            parts.push_back(**part);
    return joined(parts);
}

// The hypothesis's own status decides first: an approved one reads "Approved" here even when it
// has a verdict, while resultLabel would show that verdict.
std::string SummaryText::answeredLabel(const Hypothesis& hypothesis) {
    if (hypothesis.status == HypothesisStatus::approved)
        return hypothesis.edited.value_or(false) ? "Approved with your changes" : "Approved";
    if (hypothesis.status == HypothesisStatus::rejected)
        return "Rejected";
    return resultLabel(hypothesis);
}

namespace {

std::string resultStatus(const Hypothesis& hypothesis) {
    // A verdict outranks the hypothesis's own status. Both are reduced to raw text so one set of
    // comparisons serves either.
    return hypothesis.verdict ? hypothesis.verdict->status.rawValue() : hypothesis.status.rawValue();
}

}

std::string SummaryText::resultLabel(const Hypothesis& hypothesis) {
    auto status = resultStatus(hypothesis);
    if (status == "kept")
        return "Kept";
    if (status == "rolled_back")
        return "Rolled back";
    if (status == "inconclusive")
        return "Not enough data";
    // Also the answer for a status not listed above, such as an approved hypothesis without a
    // verdict.
    return "Running";
}

// Follows resultLabel's cases; "Not enough data" and "Running" share the flat tone.
DeltaTone SummaryText::resultTone(const Hypothesis& hypothesis) {
    auto status = resultStatus(hypothesis);
    if (status == "kept")
        return DeltaTone::up;
    if (status == "rolled_back")
        return DeltaTone::down;
    return DeltaTone::flat;
}

std::string SummaryText::proposedLine(const Hypothesis& hypothesis, const date::time_zone& zone) {
    auto created = parseTimestamp(hypothesis.createdAt);
    std::vector<std::string> parts;
    // Elements of an initializer list are const, so part is a copy that can be moved on. A missing
    // project name or an unreadable creation time gives an empty part, which is dropped.
    for (auto part : {hypothesis.projectName, "proposed by " + roleTitle(hypothesis.role),
                      created ? JournalText::formatDate(*created, DatePattern::monthDay, zone) : std::string()})
        if (!part.empty())
            parts.push_back(std::move(part));
    return joined(parts);
}

std::string SummaryText::auditLine(const AuditNote& note) {
    // Writes the H- form itself rather than through hypothesisTag, so a change to the tag must be
    // made in both.
    return fmt::format("Auditor on H-{}: {}", note.number, note.note);
}

}
