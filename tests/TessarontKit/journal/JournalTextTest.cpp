// The journal's words in fixed zones: the query path of every filter, clock times, day headers
// and stamps across midnight and zones, status words and tones, the fact chips, the facts of runs
// and decisions, the outlooks, the number form, and the day sections and role choices.
#include "TessarontKit/journal/JournalCalls.h"
#include "TessarontKit/journal/JournalQuery.h"
#include "TessarontKit/journal/JournalSections.h"
#include "TessarontKit/journal/JournalText.h"
#include "foundation/time/ISO8601.h"
#include "tests/support/JournalSamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tessaront {
namespace {

using test::decisionEntry;
using test::runEntry;

// An unknown zone name throws in the library, so a mistyped name fails the test instead of quietly
// using another zone.
const date::time_zone& zone(const char* name) { return *date::locate_zone(name); }
// The text must be a valid timestamp, since the result is dereferenced unchecked. It serves for
// the "now" of a test; the timestamps under test are passed on as text because some are
// unreadable.
Instant at(const char* text) { return *ISO8601::parse(text); }

// The order is kind, projectId, role, before, whichever of them are set. The tab for all entries
// adds no kind, so the default filter gives the bare path.
TEST(JournalQueryTest, ThePathCarriesEachSetFilterInItsFixedOrderEncoded) {
    struct Case {
        const char* name;
        // An unset value leaves its key out, while an empty one keeps it: two empty strings and an
        // empty cursor give "projectId=&role=&before=".
        JournalFilter filter;
        std::optional<std::string> before;
        const char* path;
    } cases[] = {
        {"default", {}, std::nullopt, "/v1/journal"},
        {"runs", {JournalTab::runs, {}, {}}, std::nullopt, "/v1/journal?kind=runs"},
        {"decisions, project, cursor", {JournalTab::decisions, "p 1", {}}, "c/2",
         "/v1/journal?kind=decisions&projectId=p%201&before=c%2F2"},
        {"role only", {JournalTab::all, {}, "developer"}, std::nullopt, "/v1/journal?role=developer"},
        {"all four", {JournalTab::runs, "p1", "pm"}, "abc", "/v1/journal?kind=runs&projectId=p1&role=pm&before=abc"},
        {"project and role", {JournalTab::all, "p1", "pm"}, std::nullopt, "/v1/journal?projectId=p1&role=pm"},
        {"project and cursor", {JournalTab::all, "p1", {}}, "x", "/v1/journal?projectId=p1&before=x"},
        {"role and cursor", {JournalTab::decisions, {}, "pm"}, "x", "/v1/journal?kind=decisions&role=pm&before=x"},
        {"empty values keep their keys", {JournalTab::all, "", ""}, "", "/v1/journal?projectId=&role=&before="},
        {"delimiters of a query are encoded", {JournalTab::all, "a&b=c+d?e/f:g#h", {}}, std::nullopt,
         "/v1/journal?projectId=a%26b%3Dc%2Bd%3Fe%2Ff%3Ag%23h"},
        // One rule for every path and query: only the unreserved characters stay.
        {"kept characters", {JournalTab::all, {}, "-._~"}, std::nullopt, "/v1/journal?role=-._~"},
        {"sub-delimiters are encoded", {JournalTab::all, {}, "!$'()*,;@"}, std::nullopt,
         "/v1/journal?role=%21%24%27%28%29%2A%2C%3B%40"},
        {"UTF-8 and a hash", {JournalTab::all, "caf\u00E9#1", {}}, std::nullopt, "/v1/journal?projectId=caf%C3%A9%231"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(journalPath(c.filter, c.before), c.path);
    }
}

TEST(JournalQueryTest, TabsHaveTheirTitlesAndOnlyExactTitlesReadBack) {
    EXPECT_EQ(JournalTabs::title(JournalTab::decisions), "Decisions");
    // Reading back is case-sensitive, and an unknown title gives no tab rather than falling back
    // to a default one.
    EXPECT_EQ(JournalTabs::fromTitle("Runs"), JournalTab::runs);
    EXPECT_EQ(JournalTabs::fromTitle("runs"), std::nullopt);
    EXPECT_EQ(JournalTabs::fromTitle(""), std::nullopt);
}

// Today and yesterday are calendar days in the given zone, not spans of 24 hours. In the first
// case the instants are 11 minutes apart, but in Berlin they read 23:59 on the 3rd and 00:10 on
// the 4th, hence "YESTERDAY"; in UTC both fall on the 3rd.
TEST(JournalTextTest, TimesDayHeadersAndStampsFollowTheZoneAndTheCalendarDay) {
    struct Case {
        const char* name;
        // The sign in "Etc/GMT+12" is reversed by convention and means UTC-12: 11:00 UTC is 23:00
        // the day before there, and 13:00 UTC is 01:00 on the new day.
        const char* zone;
        // The text needs a zone of its own, either Z or an offset. With "+02:00", 01:30 on the 4th
        // is 23:30 UTC on the 3rd. Text without a zone counts as unreadable, and all three results
        // are then empty.
        const char* timestamp;
        const char* now;
        const char* time;
        // Only today and yesterday have words. Any other day, a future one included, shows its
        // weekday and date.
        const char* header;
        // The stamp puts the month before the day and the header the day before the month: "Dec 2
        // 09:05" against "WED 2 DEC" for the same instant.
        const char* stamp;
    } cases[] = {
        {"just before midnight is yesterday at 00:10", "Europe/Berlin", "2026-03-03T22:59:00Z", "2026-03-03T23:10:00Z",
         "23:59", "YESTERDAY", "Yesterday 23:59"},
        {"the same two instants in UTC are one day", "UTC", "2026-03-03T22:59:00Z", "2026-03-03T23:10:00Z", "22:59",
         "TODAY", "Today 22:59"},
        {"fractional seconds read the same", "UTC", "2026-03-03T22:59:00.123Z", "2026-03-03T23:10:00Z", "22:59",
         "TODAY", "Today 22:59"},
        {"an offset in the text", "UTC", "2026-03-04T01:30:00+02:00", "2026-03-04T12:00:00Z", "23:30", "YESTERDAY",
         "Yesterday 23:30"},
        {"two days ago", "UTC", "2026-12-02T09:05:00Z", "2026-12-04T10:00:00Z", "09:05", "WED 2 DEC", "Dec 2 09:05"},
        {"a future day", "UTC", "2026-12-06T09:05:00Z", "2026-12-04T10:00:00Z", "09:05", "SUN 6 DEC", "Dec 6 09:05"},
        {"UTC+14 is a day ahead", "Pacific/Kiritimati", "2026-12-31T09:00:00Z", "2026-12-31T10:30:00Z", "23:00",
         "YESTERDAY", "Yesterday 23:00"},
        {"UTC-12 is still yesterday", "Etc/GMT+12", "2026-01-01T11:00:00Z", "2026-01-01T13:00:00Z", "23:00",
         "YESTERDAY", "Yesterday 23:00"},
        {"over the year's end", "UTC", "2025-12-31T23:00:00Z", "2026-01-01T00:30:00Z", "23:00", "YESTERDAY",
         "Yesterday 23:00"},
        {"unreadable", "UTC", "yesterday", "2026-01-01T00:30:00Z", "", "", ""},
        {"no zone", "UTC", "2026-01-01T00:30:00", "2026-01-01T00:30:00Z", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JournalText::time(c.timestamp, zone(c.zone)), c.time);
        EXPECT_EQ(JournalText::dayHeader(c.timestamp, at(c.now), zone(c.zone)), c.header);
        EXPECT_EQ(JournalText::stamp(c.timestamp, at(c.now), zone(c.zone)), c.stamp);
    }
}

// Needs you, failed and refused are settled by the status alone. After that the answer of a
// decision gives the word, and whatever is left, even a run with an unknown status, reads
// "Answered" in the success tone.
TEST(JournalTextTest, StatusWordsAndTonesGoByStatusFirstThenByTheAnswer) {
    struct Case {
        const char* name;
        JournalEntry entry;
        const char* word;
        StatusTone tone;
    } cases[] = {
        {"done", runEntry("a", "", "done"), "Done", StatusTone::success},
        {"needs you with a decision", [] {
             auto e = decisionEntry("b", "", "reject");
             // The entry keeps its reject answer, so the word would be "Rejected" if the answer
             // were looked at before the status.
             e.status = JournalStatus::needsYou;
             return e;
         }(), "Needs you", StatusTone::escalation},
        {"failed", runEntry("c", "", "failed"), "Failed", StatusTone::danger},
        {"refused", runEntry("d", "", "refused"), "Refused", StatusTone::neutral},
        {"approved", decisionEntry("e", "", "approve"), "Approved", StatusTone::success},
        {"edited", decisionEntry("f", "", "edit"), "Edited", StatusTone::success},
        {"rejected", decisionEntry("g", "", "reject"), "Rejected", StatusTone::neutral},
        {"another answer", decisionEntry("h", "", "respond"), "Answered", StatusTone::success},
        {"a run with another status", runEntry("i", "", "queued"), "Answered", StatusTone::success},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JournalText::statusWord(c.entry), c.word);
        EXPECT_EQ(JournalText::tone(c.entry), c.tone);
    }
}

// The order is metrics, pull requests, replies, guard refusals, and the list is cut after the
// third chip.
TEST(JournalTextTest, ChipsAreAtMostThreeInTheirOrder) {
    auto entry = runEntry("a", "");
    EXPECT_TRUE(JournalText::chips(entry).empty()) << "a run without facts shows no chip";
    entry.run->metrics = {{"signups", 3, std::nullopt}, {"visits", 7, std::nullopt}};
    // Only the URL makes a pull request chip: it needs digits after "/pull/", and a tail such as
    // "/files" is ignored. The label plays no part, and evidence without a number takes up no
    // place among the three.
    entry.run->evidence = {{"PR", "https://git.example/o/r/pull/12"},
                           {"no digits", "https://git.example/o/r/pull/"},
                           {"files", "https://git.example/o/r/pull/15/files"},
                           {"no url", std::nullopt}};
    entry.run->replies = 1;
    entry.run->guardRefusals = 3;
    // All metrics share one chip, while each pull request has its own. These three fill the limit,
    // so the reply and the refusals set above do not show.
    EXPECT_EQ(JournalText::chips(entry), (std::vector<JournalChip>{{JournalIcon::chartLine, "2 metrics"},
                                                                  {JournalIcon::gitPullRequest, "PR #12"},
                                                                  {JournalIcon::gitPullRequest, "PR #15"}}));
    // With one metric and no evidence there is room for the later chips, which also brings out the
    // singular forms.
    entry.run->metrics.resize(1);
    entry.run->evidence.clear();
    EXPECT_EQ(JournalText::chips(entry), (std::vector<JournalChip>{{JournalIcon::chartLine, "1 metric"},
                                                                  {JournalIcon::fileText, "1 reply"},
                                                                  {JournalIcon::shieldCheck, "3 refusals"}}));
    EXPECT_EQ(JournalText::chips(decisionEntry("d", "")), (std::vector<JournalChip>{{JournalIcon::check, "Decision"}}));
    // The first "/pull/" is followed by a letter, so the search has to go on to the second one.
    EXPECT_EQ(JournalText::pullRequestNumber("https://x/pull/x/pull/7"), "7");
    EXPECT_EQ(JournalText::pullRequestNumber(std::nullopt), std::nullopt);
}

TEST(JournalTextTest, RunFactsListEachFactInOrderWithTheMessageCut) {
    auto entry = runEntry("a", "2026-03-04T09:05:00Z");
    auto& run = *entry.run;
    // Roles with a known title show it, while "custom-role" has none and appears as it stands.
    run.instructions = {{"project", 3}, {"developer", 2}, {"custom-role", 1}};
    // 79 plain letters, then a letter with a combining accent as the 80th character, then more.
    std::string text = std::string(79, 'x') + "e\u0301" + std::string(120, 'y');
    // The empty lines at the start are skipped, and only the first line with text is used. The cut
    // counts characters as a reader sees them: 79 letters and the accented one make 80, although
    // they are 81 code points and 82 bytes. Cutting by either of those would lose the accent.
    run.messages = {{"m1", "\n\n" + text + "\nsecond line", "2026-03-02T10:00:00Z"},
                    {"m2", "b", "2026-03-02T10:00:00Z"},
                    {"m3", "c", "2026-03-02T10:00:00Z"}};
    run.guardRefusals = 1;
    // Zero is a value like any other here: the row depends on whether an exit code is present.
    run.exitCode = 0;
    // The facts are a list of pairs, so the comparison checks their order too. The "+2" after the
    // message counts the messages not shown.
    FactList expected{
        {"Role", "Developer \u00B7 A1"},
        {"Trigger", "Schedule \u00B7 Mondays 09:00"},
        {"Time", "10:05 \u2013 10:47 \u00B7 42 min"},
        {"Executor", "Claude Code \u00B7 your subscription"},
        {"Instructions", "Project v3 \u00B7 Developer v2 \u00B7 custom-role v1"},
        {"Message", "You, Mar 2: \u201C" + std::string(79, 'x') + "e\u0301\u201D +2"},
        {"Guard", "1 refusal"},
        {"Exit code", "0"},
    };
    EXPECT_EQ(JournalText::runFacts(entry, zone("Europe/Berlin")), expected);

    // With a single message the "+2" goes away altogether.
    run.messages.resize(1);
    run.messages[0].text = "\n\n";
    // An unreadable date leaves its place empty, which gives "You, : " before the quoted text.
    run.messages[0].createdAt = "soon";
    run.executor = Executor::codex;
    run.startedAt = "never";
    // A missing exit code and an empty instruction list each drop their row, so the eight facts
    // become six. The checks by position below rest on this.
    run.exitCode.reset();
    run.instructions.clear();
    // No refusals still give a row, unlike the chips, where a run without facts shows none.
    run.guardRefusals = 0;
    auto facts = JournalText::runFacts(entry, zone("UTC"));
    ASSERT_EQ(facts.size(), 6u);
    EXPECT_EQ(facts[2], (std::pair<std::string, std::string>{"Time", ""})) << "present with an empty value";
    EXPECT_EQ(facts[3].second, "Codex \u00B7 your subscription");
    EXPECT_EQ(facts[4].second, "You, : \u201C\n\n\u201D") << "a text without a non-empty line is taken whole";
    EXPECT_EQ(facts[5].second, "0 refusals");
    // A decision has no run, so the result is an empty list and not an error.
    EXPECT_TRUE(JournalText::runFacts(decisionEntry("d", ""), zone("UTC")).empty());
}

// An unknown trigger is shown by its raw name, and its schedule is left out: "cron" with the
// schedule "x" gives just "cron". The trigger "schedule" without a schedule text is the bare word.
TEST(JournalTextTest, TriggersAndWindows) {
    struct Case {
        const char* trigger;
        std::optional<std::string> schedule;
        const char* text;
    } triggers[] = {{"schedule", std::nullopt, "Schedule"},  {"event", std::nullopt, "Webhook event"},
                    {"manual", std::nullopt, "Run now"},     {"human_answer", std::nullopt, "Your answer"},
                    {"message", std::nullopt, "Your message"}, {"cron", "x", "cron"}};
    for (const auto& c : triggers) {
        SCOPED_TRACE(c.trigger);
        auto run = test::sampleRun();
        run.trigger = JournalRunTrigger(c.trigger);
        run.schedule = c.schedule;
        EXPECT_EQ(JournalText::trigger(run), c.text);
    }
    struct Window {
        const char* start;
        const char* finish;
        const char* text;
    } windows[] = {
        {"2026-03-04T10:00:00Z", "2026-03-04T10:00:59Z", "10:00 \u2013 10:00 \u00B7 under 1 min"},
        {"2026-03-04T10:00:00Z", "2026-03-04T10:01:00Z", "10:00 \u2013 10:01 \u00B7 1 min"},
        {"2026-03-04T10:00:00Z", "2026-03-04T09:00:00Z", "10:00 \u2013 09:00 \u00B7 under 1 min"},
        {"2026-03-04T10:00:00.500Z", "2026-03-04T12:00:00Z", "10:00 \u2013 12:00 \u00B7 119 min"},
        {"2026-03-04T10:00:00Z", "", ""},
    };
    for (const auto& c : windows) {
        SCOPED_TRACE(c.text);
        auto run = test::sampleRun();
        run.startedAt = c.start;
        run.finishedAt = c.finish;
        EXPECT_EQ(JournalText::window(run, zone("UTC")), c.text);
    }
}

TEST(JournalTextTest, DecisionFactsAndOutlooks) {
    auto entry = decisionEntry("d", "2026-03-04T09:00:00Z", "edit");
    // The text of the answer follows its label after a colon.
    entry.decision->answer.text = "smaller steps";
    FactList expected{{"Role", "reviewer \u00B7 Shop"},
                      {"Asked", "Today 08:00"},
                      {"Answered", "Today 09:00 \u00B7 by you"},
                      {"Answer", "Edit: smaller steps"}};
    EXPECT_EQ(JournalText::decisionFacts(entry, at("2026-03-04T12:00:00Z"), zone("UTC")), expected);
    EXPECT_TRUE(JournalText::decisionFacts(runEntry("r", ""), at("2026-03-04T12:00:00Z"), zone("UTC")).empty());
    // An unknown kind of answer falls back to its raw name, as an unknown trigger does.
    EXPECT_EQ(JournalText::answerLabel(EscalationAnswerKind("defer"), std::nullopt), "defer");

    auto run = test::sampleRun();
    // Neither part is set, so there is no outlook at all, as distinct from an empty one.
    EXPECT_EQ(JournalText::runOutlook(run), std::nullopt);
    // All the dots at the end are taken off before one is added, so "Ship it..." ends in a single
    // full stop.
    run.expected = "Ship it...";
    EXPECT_EQ(JournalText::runOutlook(run), "Expected: Ship it.");
    run.next = "compare next week";
    // Set after the next step but still shown first: the order of the text is fixed.
    run.expected = "signups up 5%";
    EXPECT_EQ(JournalText::runOutlook(run), "Expected: signups up 5%. Next: compare next week.");
    run.expected.reset();
    EXPECT_EQ(JournalText::runOutlook(run), "Next: compare next week.");
    EXPECT_EQ(JournalText::runBody(run), "Looked at the signup funnel.");
    // The presence of findings decides, not whether they hold any text, so the body is empty and
    // does not fall back.
    run.findings = "";
    EXPECT_EQ(JournalText::runBody(run), "") << "present but empty findings still win";

    JournalDecision decision = *entry.decision;
    // This text brings its own full stop and the one below has none; both end up with exactly one.
    decision.recommendation = "Approve.";
    decision.ifNoAnswer = "It waits";
    EXPECT_EQ(JournalText::decisionOutlook(decision), "Recommended: Approve. If no answer: It waits.");
    // The third value says whether the option can be undone, and either way it is spelled out on
    // the line.
    EXPECT_EQ(JournalText::optionLine({"Merge", "", false, std::nullopt}), "Merge \u00B7 cannot be undone");
    EXPECT_EQ(JournalText::optionLine({"Wait", "", true, std::nullopt}), "Wait \u00B7 can be undone");
    // Irregular plurals are passed in; without one an "s" is added. Zero takes the plural.
    EXPECT_EQ(JournalText::plural(2, "reply", "replies"), "2 replies");
    EXPECT_EQ(JournalText::plural(0, "metric"), "0 metrics");
}

// Whole numbers are written out in full below 1e16 and with an exponent from there on. Fractions
// keep as few digits as still read back to the same value, so 0.1 stays "0.1" and a third takes
// sixteen digits. Small values turn to an exponent between 0.0001 and 0.00001.
TEST(JournalTextTest, NumbersHaveOneFixedForm) {
    struct Case {
        // The sign is dropped for zero and for NaN, so "-0" and "-nan" do not appear, but it is
        // kept for infinity.
        double value;
        const char* text;
    } cases[] = {
        {3.0, "3"},
        {-12.0, "-12"},
        {-0.0, "0"},
        {0.0, "0"},
        {2.5, "2.5"},
        {0.1, "0.1"},
        {-0.25, "-0.25"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {1.0 / 3, "0.3333333333333333"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1000000000000000"},
        {1.5e15, "1500000000000000"},
        {9.5e15, "9500000000000000"},
        {1e16, "1e+16"},
        {-1e300, "-1e+300"},
        {123456.789, "123456.789"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {-std::numeric_limits<double>::quiet_NaN(), "nan"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(JournalText::number(c.value), c.text);
    }
}

TEST(JournalSectionsTest, NeighbouringEntriesOfOneDayShareASection) {
    // In Berlin this instant is 00:30 on the 5th, so the same entries move back by one day name
    // there.
    auto now = at("2026-03-04T23:30:00Z");
    // "e" is on the same day as "a" and "b" but comes after older entries. Sections join
    // neighbours only and do not sort, so "TODAY" appears twice. The unreadable time of "f" gives
    // a section of its own with an empty title, and the entry is not lost.
    std::vector<JournalEntry> entries{runEntry("a", "2026-03-04T22:00:00Z"), runEntry("b", "2026-03-04T08:00:00Z"),
                                      runEntry("c", "2026-03-03T08:00:00Z"), runEntry("d", "2026-03-01T08:00:00Z"),
                                      runEntry("e", "2026-03-04T01:00:00Z"), runEntry("f", "garbage")};
    // Reduces each section to its title and its number of entries, which is enough to see where
    // the list was split.
    auto titles = [](const std::vector<JournalSection>& sections) {
        std::vector<std::pair<std::string, std::size_t>> out;
        for (const auto& section : sections)
            out.emplace_back(section.title, section.entries.size());
        return out;
    };
    using Titles = std::vector<std::pair<std::string, std::size_t>>;
    EXPECT_EQ(titles(journalSections(entries, now, zone("UTC"))),
              (Titles{{"TODAY", 2}, {"YESTERDAY", 1}, {"SUN 1 MAR", 1}, {"TODAY", 1}, {"", 1}}));
    // Past midnight in Berlin everything of the 4th is yesterday's.
    EXPECT_EQ(titles(journalSections(entries, now, zone("Europe/Berlin"))),
              (Titles{{"YESTERDAY", 2}, {"TUE 3 MAR", 1}, {"SUN 1 MAR", 1}, {"YESTERDAY", 1}, {"", 1}}));
    EXPECT_TRUE(journalSections({}, now, zone("UTC")).empty());
}

// The order follows the projects as passed and then the roles inside each. "developer" is in both
// projects and keeps its place from the first, so "pm" comes last although it leads the roles of
// its own project.
TEST(JournalSectionsTest, RolesComeOnceInOrderOfFirstAppearance) {
    Project shop;
    shop.roles = std::vector<RoleAssignment>{{"developer"}, {"analyst"}};
    Project atlas;
    atlas.roles = std::vector<RoleAssignment>{{"pm"}, {"developer"}};
    // Its roles are left unset, and it stands between the other two below to show that such a
    // project is skipped.
    Project bare;
    EXPECT_EQ(journalRoles({shop, bare, atlas}), (std::vector<std::string>{"developer", "analyst", "pm"}));
    EXPECT_TRUE(journalRoles({bare}).empty());
    EXPECT_TRUE(journalRoles({}).empty());
}

}
}
