// SummaryText: the weekly summary's words and tones, made from its records: week names and
// titles, the header line, each metric's value and change, the lines of a hypothesis and of an
// audit note. Pure functions; numbers are written as the journal writes them.
#pragma once

#include "TessarontKit/service/Timestamps.h"
#include "contracts/SummaryRecords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessaront {

// The tone of a change or a result.
enum class DeltaTone { up, down, flat };

// The layout a text is made for.
enum class SummaryLayout { wide, compact };

namespace SummaryText {

// The Summary section's title, also the page's while no week is loaded.
inline constexpr std::string_view summaryTitle = "Summary";
inline constexpr std::string_view approvalNote = "After you approve, the team cannot change these fields. Only you can.";
inline constexpr std::string_view lastWeek = "Last week";

// "This week", "Last week", "2 weeks ago".
std::string weekLabel(std::int64_t offset);
// "Week of May 13".
std::string weekTitle(Instant start, const date::time_zone& zone);
// "Monday summary · 3 projects · 5 runs · 1 escalation answered" (compact: the last two parts).
std::string headerLine(const WeeklySummary& summary, SummaryLayout layout);
// The value as the journal writes numbers; "—" without one.
std::string valueText(const ProjectMetric& metric);
// "+20%" against a previous value of 100 or more, "−1.5" below; none without both values.
std::optional<std::string> deltaText(const ProjectMetric& metric);
// What assistive technology calls a metric's card: "<project>: <value>", and its change after a
// space when it has one.
std::string metricName(const ProjectMetric& metric);
DeltaTone deltaTone(const ProjectMetric& metric);
// "H-12".
std::string hypothesisTag(std::int64_t number);
// "signups · expect +10% · low" (compact: the expectation alone, else the metric).
std::string hypothesisLine(const Hypothesis& hypothesis, SummaryLayout layout);
// "Approved", "Approved with your changes", "Rejected", else the result.
std::string answeredLabel(const Hypothesis& hypothesis);
// "Kept", "Rolled back", "Not enough data" or "Running", by the verdict first.
std::string resultLabel(const Hypothesis& hypothesis);
DeltaTone resultTone(const Hypothesis& hypothesis);
// "Atlas · proposed by Analyst · May 13", empty parts left out.
std::string proposedLine(const Hypothesis& hypothesis, const date::time_zone& zone);
// "Auditor on H-7: <note>".
std::string auditLine(const AuditNote& note);

// The summary page's and the hypothesis sheet's fixed words, and the sheet's fields with their placeholders.
inline constexpr std::string_view evidenceHeading = "EVIDENCE";
inline constexpr std::string_view approve = "Approve";
inline constexpr std::string_view edit = "Edit";
inline constexpr std::string_view reject = "Reject";
inline constexpr std::string_view weekMenuName = "Week";
inline constexpr std::string_view proposedHeading = "PROPOSED FOR THIS WEEK";
inline constexpr std::string_view noProposals = "No proposals this week. The PM proposes them on its weekly run.";
inline constexpr std::string_view resultsHeading = "RESULTS";
inline constexpr std::string_view noVerdicts = "No verdicts this week.";
inline constexpr std::string_view changeField = "Change";
inline constexpr std::string_view changePlaceholder = "What changes in the product";
inline constexpr std::string_view metricField = "Metric";
inline constexpr std::string_view metricPlaceholder = "workspace \u2192 top-up";
inline constexpr std::string_view expectField = "Expect";
inline constexpr std::string_view expectPlaceholder = "3 top-ups of the next 15";
inline constexpr std::string_view windowField = "Window";
inline constexpr std::string_view windowPlaceholder = "21 days or 15 new workspaces";
inline constexpr std::string_view stopField = "Stop if";
inline constexpr std::string_view stopPlaceholder = "0 top-ups in the window";

}

}
