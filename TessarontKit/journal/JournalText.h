// JournalText: the journal's words, made from its records: status words and tones, clock times
// and day names in a given zone, the fact chips of a list row, the facts of a run or a decision,
// the one-line outlooks, and the one way numbers are written (also by the weekly summary).
// Pure functions; every text is English and fixed.
#pragma once

#include "TessarontKit/journal/JournalTone.h"
#include "TessarontKit/service/Timestamps.h"
#include "contracts/JournalRecords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaront {

// The icon of a fact chip; the screens draw each one.
enum class JournalIcon { check, chartLine, gitPullRequest, fileText, shieldCheck };

// One small fact of a list row: an icon and a label.
struct JournalChip {
    JournalIcon icon = JournalIcon::check;
    std::string label;

    friend bool operator==(const JournalChip&, const JournalChip&) = default;
};

// Label and value pairs, shown as a two-column table.
using FactList = std::vector<std::pair<std::string, std::string>>;

// The date patterns the journal and the summary write (English names, Gregorian calendar).
enum class DatePattern {
    time,            // "09:05"
    weekdayDayMonth, // "Fri 4 Dec"
    monthDay,        // "Dec 4"
};

namespace JournalText {

// The Journal section's title.
inline constexpr std::string_view journalTitle = "Journal";
inline constexpr std::string_view today = "TODAY";
inline constexpr std::string_view yesterday = "YESTERDAY";
inline constexpr std::string_view separator = " \u00B7 ";
// The status word of a decision answered with an edited proposal.
inline constexpr std::string_view editedWord = "Edited";

// instant in zone by pattern.
std::string formatDate(Instant instant, DatePattern pattern, const date::time_zone& zone);
// "HH:mm" of a wire timestamp in zone; "" when it cannot be read.
std::string time(std::string_view timestamp, const date::time_zone& zone);
// "TODAY", "YESTERDAY" (calendar days in zone as of now) or "FRI 4 DEC"; "" when unreadable.
std::string dayHeader(std::string_view timestamp, Instant now, const date::time_zone& zone);
// "Today 09:05", "Yesterday 09:05" or "Dec 4 09:05"; "" when unreadable.
std::string stamp(std::string_view timestamp, Instant now, const date::time_zone& zone);

std::string statusWord(const JournalEntry& entry);
// Never running.
JournalTone tone(const JournalEntry& entry);
// "<role title> · <project name>".
std::string origin(const JournalEntry& entry);
// "1 reply", "2 replies", "3 metrics".
std::string plural(std::int64_t count, std::string_view singular, std::optional<std::string_view> pluralWord = std::nullopt);
// At most three: a decision gets "Decision"; a run its metrics, pull requests, replies, refusals.
std::vector<JournalChip> chips(const JournalEntry& entry);
// The digits after "/pull/" of the first "/pull/<digits>" of url.
std::optional<std::string> pullRequestNumber(const std::optional<std::string>& url);
std::string trigger(const JournalRun& run);
// "09:05 – 09:47 · 42 min"; "" when either time cannot be read.
std::string window(const JournalRun& run, const date::time_zone& zone);
FactList runFacts(const JournalEntry& entry, const date::time_zone& zone);
// The findings, else the summary.
std::optional<std::string> runBody(const JournalRun& run);
std::optional<std::string> runOutlook(const JournalRun& run);
std::string withoutTrailingPeriods(std::string_view text);
std::string answerLabel(const EscalationAnswerKind& kind, const std::optional<std::string>& text);
FactList decisionFacts(const JournalEntry& entry, Instant now, const date::time_zone& zone);
std::optional<std::string> decisionOutlook(const JournalDecision& decision);
std::string optionLine(const EscalationOption& option);
// Integers below 1e15 without a fraction; otherwise the shortest digits that read back as the
// same value, in fixed notation for decimal exponents -4 to 15 and scientific beyond; "nan"
// without a sign, "inf" and "-inf".
std::string number(double value);

// The journal screen: its header, filters and list, and the headings of an entry's detail.
inline constexpr std::string_view journalSubtitle = "Every run and decision, with evidence";
inline constexpr std::string_view kindTabsName = "Kind";
inline constexpr std::string_view projectMenuName = "Project";
inline constexpr std::string_view roleMenuName = "Role";
inline constexpr std::string_view entriesName = "Entries";
inline constexpr std::string_view allProjects = "All projects";
inline constexpr std::string_view allRoles = "All roles";
inline constexpr std::string_view emptyNote =
    "Nothing here yet. Every run and every answer you give lands in the journal, with what backs it.";
inline constexpr std::string_view entryName = "Entry";
inline constexpr std::string_view findingsHeading = "FINDINGS";
inline constexpr std::string_view evidenceHeading = "EVIDENCE";
inline constexpr std::string_view questionHeading = "QUESTION";
inline constexpr std::string_view optionsHeading = "OPTIONS";

}

}
