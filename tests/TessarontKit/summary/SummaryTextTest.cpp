// The summary's words: week names and titles, the header line, metric values and changes as a
// golden table (rounding, the percentage bound, U+2212, huge and not-a-number values), the
// hypothesis lines and labels, and the edit form's approval.
#include "TessarontKit/summary/HypothesisForm.h"
#include "TessarontKit/summary/SummaryText.h"
#include "foundation/time/ISO8601.h"
#include "tests/support/JournalSamples.h"

#include <gtest/gtest.h>

#include <limits>

namespace tessaront {
namespace {

using test::hypothesis;
// The zone belongs to the library's time zone database, so the reference outlives this call. An
// unknown name throws and does not give a null pointer.
const date::time_zone& zone(const char* name) { return *date::locate_zone(name); }
// A std::string, not a literal pointer, so that the table can write minus + "25%". Changes use
// this sign, while plain values keep the ASCII hyphen, as in "-100".
const std::string minus = "\u2212";

TEST(SummaryTextTest, WeekNamesAndTitles) {
    EXPECT_EQ(SummaryText::weekLabel(0), "This week");
    EXPECT_EQ(SummaryText::weekLabel(1), "Last week");
    EXPECT_EQ(SummaryText::weekLabel(2), "2 weeks ago");
    EXPECT_EQ(SummaryText::weekLabel(3), "3 weeks ago");
    // One instant, two dates: 22:00 UTC on the 12th is already midnight of the 13th in Berlin, but
    // still the 12th in UTC.
    EXPECT_EQ(SummaryText::weekTitle(*ISO8601::parse("2024-05-12T22:00:00Z"), zone("Europe/Berlin")), "Week of May 13");
    EXPECT_EQ(SummaryText::weekTitle(*ISO8601::parse("2024-05-12T22:00:00Z"), zone("UTC")), "Week of May 12");
}

TEST(SummaryTextTest, TheHeaderLineCountsProjectsRunsAndAnswers) {
    WeeklySummary summary;
    summary.runs = 1;
    // Zero takes the plural and one the singular. The compact line leaves out the title and the
    // project count.
    EXPECT_EQ(SummaryText::headerLine(summary, SummaryLayout::compact), "1 run \u00B7 0 escalations answered");
    EXPECT_EQ(SummaryText::headerLine(summary, SummaryLayout::wide),
              "Monday summary \u00B7 0 projects \u00B7 1 run \u00B7 0 escalations answered");
    summary = test::weeklySummary();
    EXPECT_EQ(SummaryText::headerLine(summary, SummaryLayout::wide),
              "Monday summary \u00B7 3 projects \u00B7 5 runs \u00B7 1 escalation answered");
    // Both entries have the id p1 and the line still says 2 projects: it counts entries, not
    // distinct ids.
    summary.projects = {test::metric("p1", "Shop", 1, 1), test::metric("p1", "Shop", 2, 2)};
    EXPECT_EQ(SummaryText::headerLine(summary, SummaryLayout::wide),
              "Monday summary \u00B7 2 projects \u00B7 5 runs \u00B7 1 escalation answered");
}

TEST(SummaryTextTest, ValuesAndChangesAreAGoldenTable) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The previous value picks the form of the change. From 100 up in size it is a whole
    // percentage: 150 after 200 is -50/200, a fall of 25%. Below 100 it is the plain difference:
    // 199.9 after 99.9 is +100. The division uses the size of the previous value, so -100 after
    // -200 is +100/200, a rise of 50%.
    struct Case {
        const char* name;
        std::optional<double> value;
        std::optional<double> previous;
        const char* valueText;
        // Empty when either number is missing, since there is nothing to compare; the value's own
        // text is then still given, as a dash if the value is what is missing.
        std::optional<std::string> delta;
        // The tone follows the numbers before rounding: 100.4 after 100 reads "0%" and is still
        // up. With an infinite previous value the percentage is infinity over infinity, so "nan%",
        // yet 1 is below it and the tone is down.
        DeltaTone tone;
    } cases[] = {
        {"percent up", 120, 100, "120", "+20%", DeltaTone::up},
        {"percent down", 150, 200, "150", minus + "25%", DeltaTone::down},
        {"percent rounds to zero", 100.4, 100, "100.4", "0%", DeltaTone::up},
        {"half a percent rounds away from zero", 100.5, 100, "100.5", "+1%", DeltaTone::up},
        {"negative previous", -100, -200, "-100", "+50%", DeltaTone::up},
        {"below 100: the difference", 12, 10, "12", "+2", DeltaTone::up},
        {"a fraction", 0.5, 0.25, "0.5", "+0.25", DeltaTone::up},
        {"a negative fraction with U+2212 only", 3, 4.5, "3", minus + "1.5", DeltaTone::down},
        {"three decimals", 1.0004, 1, "1.0004", "0", DeltaTone::up},
        {"0.0001 over zero", 0.0001, 0, "0.0001", "0", DeltaTone::up},
        {"previous 99.9 is below the bound", 199.9, 99.9, "199.9", "+100", DeltaTone::up},
        {"previous 99.99", 100.99, 99.99, "100.99", "+1", DeltaTone::up},
        {"previous 100 is at the bound", 200, 100, "200", "+100%", DeltaTone::up},
        {"plus and minus zero", -0.0, 0.0, "0", "0", DeltaTone::flat},
        {"equal", 7, 7, "7", "0", DeltaTone::flat},
        {"equal at the bound", 300, 300, "300", "0%", DeltaTone::flat},
        {"1e15", 1e15, 0, "1000000000000000", "+1000000000000000", DeltaTone::up},
        {"a percentage past 64 bits", 1e300, 100, "1e+300", "+1e+300%", DeltaTone::up},
        {"a huge difference below the bound", 1e300, 1, "1e+300", "+1e+300", DeltaTone::up},
        {"a huge fall", -1e300, 1, "-1e+300", minus + "1e+300", DeltaTone::down},
        {"not a number", nan, 1, "nan", "nan", DeltaTone::flat},
        {"infinity", inf, 1, "inf", "+inf", DeltaTone::up},
        {"infinite previous", 1, inf, "1", "nan%", DeltaTone::down},
        {"no value", std::nullopt, 1, "\u2014", std::nullopt, DeltaTone::flat},
        {"no previous", 4, std::nullopt, "4", std::nullopt, DeltaTone::flat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto metric = test::metric("p", "P", c.value, c.previous);
        EXPECT_EQ(SummaryText::valueText(metric), c.valueText);
        // Texts are compared, not numbers, so the not-a-number rows can match; as doubles they
        // would not even equal themselves.
        EXPECT_EQ(SummaryText::deltaText(metric), c.delta);
        EXPECT_EQ(SummaryText::deltaTone(metric), c.tone);
    }
}

TEST(SummaryTextTest, HypothesisLinesAndLabels) {
    auto h = hypothesis("h", 12);
    EXPECT_EQ(SummaryText::hypothesisTag(12), "H-12");
    EXPECT_EQ(SummaryText::hypothesisLine(h, SummaryLayout::wide), "signups \u00B7 expect +10% \u00B7 low");
    // The compact line has room for one part, the expectation; the window takes its place when
    // there is none, as shown below.
    EXPECT_EQ(SummaryText::hypothesisLine(h, SummaryLayout::compact), "expect +10%");
    // Absent fields add neither words nor separators, so a hypothesis without any of them gives an
    // empty line.
    Hypothesis bare;
    EXPECT_EQ(SummaryText::hypothesisLine(bare, SummaryLayout::wide), "");
    EXPECT_EQ(SummaryText::hypothesisLine(bare, SummaryLayout::compact), "");
    bare.window = "14 days";
    EXPECT_EQ(SummaryText::hypothesisLine(bare, SummaryLayout::wide), "14 days");
    EXPECT_EQ(SummaryText::hypothesisLine(bare, SummaryLayout::compact), "14 days");
    // Present but empty is not the same as absent: an empty qualitative text still adds its word,
    // and an empty cost adds an empty part, hence the separator at the end of the wide line.
    bare.qualitative = "";
    bare.cost = "";
    EXPECT_EQ(SummaryText::hypothesisLine(bare, SummaryLayout::wide), "qualitative \u00B7 14 days \u00B7 ");
    EXPECT_EQ(SummaryText::hypothesisLine(bare, SummaryLayout::compact), "14 days");

    // The result takes the verdict before the status: running with a kept verdict reads "Kept". A
    // verdict it doesn't know counts too, so "Kept" with a capital turns a rolled_back status into
    // "Running".
    struct Case {
        const char* status;
        // Just true adds "with your changes"; false and absent both read "Approved".
        std::optional<bool> edited;
        std::optional<const char*> verdict;
        const char* answered;
        const char* result;
        DeltaTone tone;
    } cases[] = {
        {"approved", true, "rolled_back", "Approved with your changes", "Rolled back", DeltaTone::down},
        {"approved", std::nullopt, std::nullopt, "Approved", "Running", DeltaTone::flat},
        {"rejected", std::nullopt, std::nullopt, "Rejected", "Running", DeltaTone::flat},
        {"proposed", std::nullopt, std::nullopt, "Running", "Running", DeltaTone::flat},
        {"approved", false, "kept", "Approved", "Kept", DeltaTone::up},
        {"kept", std::nullopt, std::nullopt, "Kept", "Kept", DeltaTone::up},
        {"running", std::nullopt, "kept", "Kept", "Kept", DeltaTone::up},
        {"inconclusive", std::nullopt, std::nullopt, "Not enough data", "Not enough data", DeltaTone::flat},
        {"rolled_back", std::nullopt, "Kept", "Running", "Running", DeltaTone::flat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.status) + " " + (c.verdict ? *c.verdict : "-"));
        auto made = hypothesis("h", 1, c.status);
        made.edited = c.edited;
        if (c.verdict)
            made.verdict = HypothesisVerdict{HypothesisVerdictStatus(*c.verdict), "", ""};
        // Approved and rejected have words of their own here; the other statuses in the table fall
        // back to the result's label.
        EXPECT_EQ(SummaryText::answeredLabel(made), c.answered);
        EXPECT_EQ(SummaryText::resultLabel(made), c.result);
        EXPECT_EQ(SummaryText::resultTone(made), c.tone);
    }
}

TEST(SummaryTextTest, ProposedAndAuditLines) {
    auto h = hypothesis("h", 7);
    h.projectName = "Atlas";
    h.role = "analyst";
    h.createdAt = "2024-05-13T09:30:00Z";
    EXPECT_EQ(SummaryText::proposedLine(h, zone("UTC")), "Atlas \u00B7 proposed by Analyst \u00B7 May 13");
    // Fractions of a second are accepted. Kiritimati is 14 hours ahead of UTC, so 23:30 on the
    // 13th is 13:30 on the 14th there.
    h.createdAt = "2024-05-13T23:30:00.250Z";
    EXPECT_EQ(SummaryText::proposedLine(h, zone("Pacific/Kiritimati")), "Atlas \u00B7 proposed by Analyst \u00B7 May 14");
    // A time that can't be parsed and an empty project name are left out with their separators,
    // and a role without a known title is shown as it is.
    h.createdAt = "later";
    h.projectName = "";
    h.role = "custom";
    EXPECT_EQ(SummaryText::proposedLine(h, zone("UTC")), "proposed by custom");
    EXPECT_EQ(SummaryText::auditLine({"h", 7, "The numbers hold."}), "Auditor on H-7: The numbers hold.");
}

TEST(HypothesisFormTest, ApprovalNeedsAChangeAndSendsTrimmedFields) {
    auto h = hypothesis("h", 1);
    // An absent field becomes an empty text in the form, and a blank text becomes absent again in
    // the answer.
    h.stopIf.reset();
    auto form = HypothesisForm::from(h);
    EXPECT_EQ(form.change, "Ask for the email only");
    EXPECT_EQ(form.stopIf, "");
    // Blank includes Unicode spaces, here the ideographic and the no-break space. One visible
    // character is enough to approve.
    struct Case {
        const char* change;
        bool canApprove;
    } cases[] = {{"", false}, {"  \n\t ", false}, {"\u3000\u00A0", false}, {" x ", true}, {"\n.\n", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        form.change = c.change;
        EXPECT_EQ(form.canApprove(), c.canApprove);
    }
    form.change = "  shorter form \n";
    form.metric = "   ";
    form.expect = " +5% ";
    form.window = "";
    form.stopIf = "\n0 signups\n";
    auto answer = form.answer();
    EXPECT_EQ(answer.kind, HypothesisAnswerKind::approve);
    ASSERT_TRUE(answer.changes);
    // The outer blanks are gone, and metric and window, blank after trimming, are absent.
    EXPECT_EQ(*answer.changes, (HypothesisFields{"shorter form", std::nullopt, "+5%", std::nullopt, "0 signups"}));
    // Absent fields have no key in the body, so the service does not receive them as empty texts.
    EXPECT_EQ(encode(answer), R"({"kind":"approve","changes":{"change":"shorter form","expect":"+5%","stopIf":"0 signups"}})");
    form.change = "  ";
    // answer() does not check canApprove(), so callers must do so first. The change is not
    // optional like the other fields and stays as an empty text.
    EXPECT_EQ(form.answer().changes->change, "") << "sent empty when asked anyway";
}

}
}
