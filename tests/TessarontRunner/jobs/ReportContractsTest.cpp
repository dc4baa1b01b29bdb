/*
 * Checks the functions that turn loosely shaped JSON into checked report records, and the clean-up
 * of pairing codes. Small builders make a value that passes, a test breaks or adds one member, and
 * tables of named cases run through a loop that compares each result. Built records are mostly
 * compared as serialized text, so a member that should have been dropped fails the test just as a
 * missing one does. The tests share no changing state and can run in any order.
 */
#include "TessarontRunner/jobs/ReportContracts.h"

#include "TessarontRunner/guard/GuardProxy.h"
#include "contracts/Records.h"

#include "tests/support/TextSamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tessaront {
namespace {

using namespace Contracts;

using test::ellipsis;
using test::grin;
using test::repeat;
// The UTF-8 bytes of U+FFFD, the mark that stands where a cut leaves half of a surrogate pair.
const std::string replacementChar = "\xEF\xBF\xBD";

// The defaults make an option that passes, so a case can break one member and know that this
// member caused the refusal.
JSON option(std::string label = "Go", std::string consequences = "It happens.", JSON reversible = true) {
    return JSON::object({{"label", label}, {"consequences", consequences}, {"reversible", reversible}});
}

// Holds just the required members and two options, the smallest accepted number. Cases for
// optional members start from here, so what they add is the one difference.
JSON escalation() {
    return JSON::object({
        {"verdict", "Pricing page is wrong"},
        {"question", "Fix it now?"},
        {"options", JSON::array({option("Fix", "The page changes."), option("Wait", "Nothing changes.", false)})},
    });
}

// Works on its own parameter and returns it, so calls can be nested to change several members. A
// key that is already there gets the new value. Tables count on the argument staying as it was:
// `good` goes through here in several rows and must still validate afterwards.
JSON with(JSON value, const std::string& key, JSON member) {
    value.set(key, std::move(member));
    return value;
}

// Changes the first of two options and leaves the second valid. The count stays at two, so
// validation gets past the number check and reaches the check of each option's members.
JSON withOption(const std::string& key, JSON member) {
    JSON first = with(option(), key, std::move(member));
    return with(escalation(), "options", JSON::array({first, option()}));
}

// Required text is refused when it is too long, because a shortened verdict or question could say
// something else. Trimming comes first: two blanks, ten letters and a line feed are 13 characters,
// yet they pass a limit of 10.
TEST(ReportContractsTest, RequiredTextRejectsInsteadOfCutting) {
    // Limits count UTF-16 units, so a character outside the basic plane takes two. Five grins fill
    // a limit of 10 exactly, and one letter in front makes 11, which is refused.
    struct Case { const char* name; JSON value; std::size_t limit; std::optional<std::string> expected; } cases[] = {
        {"at the limit", repeat("a", 10), 10, repeat("a", 10)},
        {"one past the limit", repeat("a", 11), 10, std::nullopt},
        {"limit measured after trimming", "  " + repeat("a", 10) + "\n", 10, repeat("a", 10)},
        {"pairs count two units", repeat(grin, 5), 10, repeat(grin, 5)},
        {"a pair one unit past the limit", "a" + repeat(grin, 5), 10, std::nullopt},
        {"blank", " \n ", 10, std::nullopt},
        {"not a string", 5, 10, std::nullopt},
    };
    for (const auto& c : cases) {
        // Adds the row's name to a failure message; without it, failures in the loop would all
        // point at the same line.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(requiredText(c.value, c.limit), c.expected);
    }
}

// Unlike requiredText, this shortens long text, and the ellipsis counts toward the limit: 11
// letters at limit 10 become 9 letters and the ellipsis. Blank text and values that are not
// strings still give no result.
TEST(ReportContractsTest, CleanTextCutsWithAnEllipsis) {
    // In the pair case the text has 8 + 2 + 1 = 11 units and 9 are kept, which ends inside the
    // pair; the lone half comes out as the replacement character. Blanks at line ends and empty
    // lines go before the length is measured, so the seven characters of "a  \n\n\nb" become three
    // and fit a limit of 3 uncut.
    struct Case { const char* name; JSON value; std::size_t limit; std::optional<std::string> expected; } cases[] = {
        {"at the limit", repeat("a", 10), 10, repeat("a", 10)},
        {"one past the limit", repeat("a", 11), 10, repeat("a", 9) + ellipsis},
        {"cut through a pair", repeat("a", 8) + grin + "b", 10, repeat("a", 8) + replacementChar + ellipsis},
        {"blank lines and trailing blanks go before measuring", "a  \n\n\nb", 3, "a\nb"},
        {"a vertical tab is a trailing blank", "a\v\n\nb", 3, "a\nb"},
        {"trimmed", "\n  x  \n", 5, "x"},
        {"blank", "   ", 5, std::nullopt},
        {"not a string", JSON::array({"a"}), 5, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cleanText(c.value, c.limit), c.expected);
    }
}

TEST(ReportContractsTest, LinksAreWebAddressesWithoutWhiteSpace) {
    // White space is judged by decoded character, not by byte: \xC2\xA0 is refused and \xC3\xA9
    // passes, though both are two bytes outside ASCII. The zero-width space passes because Unicode
    // does not class it as white space.
    struct Case { const char* name; std::string text; bool link; } cases[] = {
        {"https", "https://a.example/x?y=1", true},
        {"http", "http://a", true},
        {"nothing after the scheme", "https://", false},
        {"another scheme", "ftp://a.example", false},
        {"scheme in capitals", "HTTPS://a.example", false},
        {"a space", "https://a.example/a b", false},
        {"a tab", "https://a.example/\t", false},
        {"a vertical tab", "https://a.example/\v", false},
        {"a next line", "https://a.example/\xC2\x85", false},
        {"a no-break space", "https://a.example/\xC2\xA0", false},
        {"an ideographic space", "https://a.example/\xE3\x80\x80", false},
        {"a zero-width space is no white space", "https://a.example/\xE2\x80\x8B", true},
        {"other non-ASCII letters", "https://a.example/\xC3\xA9", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isLink(c.text), c.link);
    }
}

// The checks run in a fixed order: verdict, question, number of options, then the members of each
// option. The first failure gives the reason, so an escalation with both a bad verdict and a bad
// question reports the verdict.
TEST(ReportContractsTest, ValidateEscalationReasonsInCheckOrder) {
    // Missing, blank, wrongly typed and overlong members share one reason. The sentences are
    // compared exactly, so changing their wording means changing these rows too.
    struct Case { const char* name; JSON value; std::string reason; } cases[] = {
        {"not an object", JSON::array({}), "an escalation must be an object"},
        {"no verdict", with(escalation(), "verdict", "  "), "verdict is missing or too long"},
        {"verdict 301", with(escalation(), "verdict", repeat("v", 301)), "verdict is missing or too long"},
        {"verdict checked before question", with(with(escalation(), "verdict", 1), "question", 2), "verdict is missing or too long"},
        {"question 1001", with(escalation(), "question", repeat("q", 1001)), "question is missing or too long"},
        {"one option", with(escalation(), "options", JSON::array({option()})), "an escalation needs 2 or 3 options"},
        {"four options", with(escalation(), "options", JSON::array({option(), option(), option(), option()})), "an escalation needs 2 or 3 options"},
        {"options not an array", with(escalation(), "options", "a, b"), "an escalation needs 2 or 3 options"},
        {"label 121", withOption("label", repeat("l", 121)), "every option needs a label, consequences and reversible"},
        {"consequences 501", withOption("consequences", repeat("c", 501)), "every option needs a label, consequences and reversible"},
        {"reversible as text", withOption("reversible", "true"), "every option needs a label, consequences and reversible"},
        {"option not an object", with(escalation(), "options", JSON::array({"Go", option()})), "every option needs a label, consequences and reversible"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto checked = validateEscalation(c.value);
        // A refusal leaves the draft empty; a partly filled draft never comes with one of these
        // reasons.
        EXPECT_FALSE(checked.draft);
        EXPECT_EQ(checked.rejection, c.reason);
    }
}

// Faulty optional members do not refuse the escalation; they are left out, and the rest still
// makes a draft.
TEST(ReportContractsTest, ValidateEscalationBuildsTheDraft) {
    JSON value = escalation();
    // Covers the three fates of an option's cost: trimmed and kept, dropped at 201 characters,
    // dropped because it is a number. The options themselves stay, in their given order.
    value.set("options", JSON::array({
        with(option(" Fix ", " The page changes. "), "cost", "  an hour "),
        with(option("Wait", "Nothing changes.", false), "cost", repeat("c", 201)),
        with(option("Ask", "Someone else decides."), "cost", 5),
    }));
    // Only a JSON true makes an escalation urgent; text such as "yes" counts as false.
    value.set("urgent", "yes");
    value.set("whatWasDone", repeat("w", 2000));
    value.set("recommendation", repeat("r", 1001));
    value.set("ifNoAnswer", " Nothing. ");
    // Evidence is filtered entry by entry with the link rules: another scheme, a blank inside and
    // a number fall out, and the two remaining links keep their order.
    value.set("evidence", JSON::array({"https://a.example/1", "ftp://b.example", "http://c.example/x", "https://d.example/a b", 7}));
    // A member the contract does not know. It must not reach the draft, and the comparison of the
    // whole text would show it.
    value.set("toolCall", JSON::object({{"tool", "x"}}));

    JSON expected = JSON::object({
        {"verdict", "Pricing page is wrong"},
        {"question", "Fix it now?"},
        {"options", JSON::array({
            JSON::object({{"label", "Fix"}, {"consequences", "The page changes."}, {"reversible", true}, {"cost", "an hour"}}),
            JSON::object({{"label", "Wait"}, {"consequences", "Nothing changes."}, {"reversible", false}}),
            JSON::object({{"label", "Ask"}, {"consequences", "Someone else decides."}, {"reversible", true}}),
        })},
        {"urgent", false},
        {"whatWasDone", repeat("w", 2000)},
        {"ifNoAnswer", "Nothing."},
        {"evidence", JSON::array({"https://a.example/1", "http://c.example/x"})},
    });
    // Serialized members come out sorted by key, so the order in which `expected` lists them does
    // not matter. The order of array entries does.
    EXPECT_EQ(validateEscalation(value).draft.value().text(), expected.text());
}

// An empty `expected` means that the member is absent from the draft, not that it is null or
// empty.
TEST(ReportContractsTest, ValidateEscalationOptionalMembers) {
    // One link more than an escalation keeps. The expected value is the first ten, so the cut must
    // drop the end of the list.
    std::vector<JSON> elevenLinks;
    for (int i = 0; i < 11; ++i)
        elevenLinks.push_back("https://e.example/" + std::to_string(i));
    struct Case { const char* name; std::string key; JSON value; std::optional<JSON> expected; } cases[] = {
        {"urgent true", "urgent", true, JSON(true)},
        {"urgent as text", "urgent", "true", JSON(false)},
        {"whatWasDone 2001 left out", "whatWasDone", repeat("w", 2001), std::nullopt},
        {"recommendation 1000 kept", "recommendation", repeat("r", 1000), JSON(repeat("r", 1000))},
        {"ifNoAnswer 501 left out", "ifNoAnswer", repeat("n", 501), std::nullopt},
        {"no matching link leaves evidence out", "evidence", JSON::array({"see the chart"}), std::nullopt},
        {"at most ten links", "evidence", JSON(elevenLinks), JSON(std::vector<JSON>(elevenLinks.begin(), elevenLinks.begin() + 10))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JSON draft = validateEscalation(with(escalation(), c.key, c.value)).draft.value();
        EXPECT_EQ(draft.member(c.key), c.expected);
    }
    // `urgent` is the exception among the optional members: it is written as false even when the
    // input lacks it.
    EXPECT_EQ(validateEscalation(escalation()).draft.value().member("urgent"), JSON(false));
}

// Runs one report with good and bad entries side by side. A bad entry is dropped or loses a
// member, while its neighbours stay as they are.
TEST(ReportContractsTest, ValidateReportKeepsCheckedMembers) {
    std::vector<JSON> metrics;
    // A metric needs a finite number as its value. The text "120" is not converted, and infinity
    // is refused, since JSON has no way to write it. A unit of 21 characters is cut to 19 and an
    // ellipsis instead of costing the metric its place.
    metrics.push_back(JSON::object({{"name", "signups"}, {"value", 12}, {"unit", " people "}}));
    metrics.push_back(JSON::object({{"name", "visits"}, {"value", "120"}}));
    metrics.push_back(JSON::object({{"name", "ratio"}, {"value", std::numeric_limits<double>::infinity()}}));
    metrics.push_back(JSON::object({{"name", "bounce"}, {"value", 0.5}, {"unit", repeat("u", 21)}}));
    metrics.push_back("not an object");
    // The title keeps its first line only, trimmed, and `summary` is not carried over. Evidence
    // without a label is dropped, but evidence with an unusable url keeps its label. The overlong
    // url is left out rather than cut, because a shortened address would lead elsewhere.
    JSON value = JSON::object({
        {"title", "  Weekly check \n second line "},
        {"summary", "ignored here"},
        {"metrics", JSON(metrics)},
        {"evidence", JSON::array({
            JSON::object({{"label", "Chart"}, {"url", "https://x.example/c"}}),
            JSON::object({{"label", "Notes"}, {"url", "file:///tmp/notes"}}),
            JSON::object({{"url", "https://x.example/no-label"}}),
            JSON::object({{"label", "Long"}, {"url", "https://x.example/" + repeat("p", 2000)}}),
        })},
        {"findings", repeat("f", 5000)},
        {"next", "  "},
        {"expected", "More signups"},
    });
    JSON expected = JSON::object({
        {"title", "Weekly check"},
        {"metrics", JSON::array({
            JSON::object({{"name", "signups"}, {"value", 12}, {"unit", "people"}}),
            JSON::object({{"name", "bounce"}, {"value", 0.5}, {"unit", repeat("u", 19) + ellipsis}}),
        })},
        {"evidence", JSON::array({
            JSON::object({{"label", "Chart"}, {"url", "https://x.example/c"}}),
            JSON::object({{"label", "Notes"}}),
            JSON::object({{"label", "Long"}}),
        })},
        {"findings", repeat("f", 3999) + ellipsis},
        {"expected", "More signups"},
    });
    auto report = validateReport(value);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->text(), expected.text());
}

// The title is the one member a report cannot do without: a blank or missing title, or a value
// that is not an object, gives no report at all.
TEST(ReportContractsTest, ValidateReportLimitsAndRefusals) {
    EXPECT_FALSE(validateReport(JSON::object({{"title", "  "}})));
    EXPECT_FALSE(validateReport(JSON::object({{"summary", "no title"}})));
    EXPECT_FALSE(validateReport(JSON::array({})));

    std::vector<JSON> metrics;
    std::vector<JSON> evidence;
    // 25 entries lie above both limits, so one loop covers the 20 metrics and the 10 pieces of
    // evidence that are kept.
    for (int i = 0; i < 25; ++i) {
        metrics.push_back(JSON::object({{"name", "m" + std::to_string(i)}, {"value", i}}));
        evidence.push_back(JSON::object({{"label", "e" + std::to_string(i)}}));
    }
    auto report = validateReport(JSON::object({{"title", "T"}, {"metrics", JSON(metrics)}, {"evidence", JSON(evidence)}}));
    ASSERT_TRUE(report);
    EXPECT_EQ(report->find("metrics")->arrayValue()->size(), 20u);
    EXPECT_EQ(report->find("evidence")->arrayValue()->size(), 10u);

    auto bare = validateReport(JSON::object({{"title", "T"}, {"metrics", "none"}}));
    ASSERT_TRUE(bare);
    // Both lists are present even when empty, whether the input had a wrong type, as for metrics,
    // or nothing, as for evidence. Readers of a report can rely on the two arrays; text members
    // that are missing stay out.
    EXPECT_EQ(bare->text(), R"({"evidence":[],"metrics":[],"title":"T"})");
}

// A hypothesis that passes with these three members alone; the rest are optional.
JSON hypothesis(std::string title) {
    return JSON::object({{"title", title}, {"evidence", "Five people asked."}, {"change", "Add a button."}});
}

// The limit of three counts input entries, not accepted ones. The first entry passes, the second
// lacks evidence and the third is text, so one is kept; the valid "Fourth" does not move up.
TEST(ReportContractsTest, ValidateHypothesesTakesTheFirstThree) {
    JSON full = hypothesis("Button \n more");
    full.set("metric", " clicks ");
    full.set("expect", "more clicks");
    full.set("window", "two weeks");
    full.set("stopIf", "no clicks");
    full.set("qualitative", "people say thanks");
    // One character over the limit of 100. Here a long cost is cut to 99 characters and an
    // ellipsis, whereas an escalation's option loses its cost.
    full.set("cost", repeat("c", 101));
    JSON noEvidence = JSON::object({{"title", "T"}, {"change", "C"}});
    auto kept = validateHypotheses(JSON::array({full, noEvidence, "text", hypothesis("Fourth")}));
    ASSERT_EQ(kept.size(), 1u);
    JSON expected = JSON::object({
        {"title", "Button"}, {"evidence", "Five people asked."}, {"change", "Add a button."},
        {"metric", "clicks"}, {"expect", "more clicks"}, {"window", "two weeks"}, {"stopIf", "no clicks"},
        {"qualitative", "people say thanks"}, {"cost", repeat("c", 99) + ellipsis},
    });
    EXPECT_EQ(kept[0].text(), expected.text());

    auto four = validateHypotheses(JSON::array({hypothesis("A"), hypothesis("B"), hypothesis("C"), hypothesis("D")}));
    EXPECT_EQ(four.size(), 3u);
    // A value that is not an array gives an empty list, not an error.
    EXPECT_TRUE(validateHypotheses(JSON::object({})).empty());
}

// Sends the same entry to both validators to show where they differ: a verdict needs an accepted
// status, and an audit does not look at status. Ids are refused when too long or when they hold a
// blank, never cut, because a changed id would name another hypothesis.
TEST(ReportContractsTest, ValidateVerdictsAndAudits) {
    JSON good = JSON::object({{"hypothesisId", "h_1-a"}, {"status", "kept"}, {"note", " 12 of 20 "}});
    struct Case { const char* name; JSON entry; bool verdictKept; bool auditKept; } cases[] = {
        {"sound", good, true, true},
        {"status approved", with(good, "status", "approved"), false, true},
        {"id with a space", with(good, "hypothesisId", "h 1"), false, false},
        {"id of 201 characters", with(good, "hypothesisId", repeat("h", 201)), false, false},
        {"id of 200 characters", with(good, "hypothesisId", repeat("h", 200)), true, true},
        {"blank note", with(good, "note", " "), false, false},
        {"id not a string", with(good, "hypothesisId", 4), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(validateVerdicts(JSON::array({c.entry})).size(), c.verdictKept ? 1u : 0u);
        EXPECT_EQ(validateAudits(JSON::array({c.entry})).size(), c.auditKept ? 1u : 0u);
    }
    EXPECT_EQ(validateVerdicts(JSON::array({good}))[0].text(), R"({"hypothesisId":"h_1-a","note":"12 of 20","status":"kept"})");
    // The audit leaves `status` out even though the input has one.
    EXPECT_EQ(validateAudits(JSON::array({good}))[0].text(), R"({"hypothesisId":"h_1-a","note":"12 of 20"})");

    // The limit is taken before the checks: the 11th entry is never looked at.
    std::vector<JSON> entries(10, with(good, "status", "approved"));
    entries.push_back(good);
    EXPECT_TRUE(validateVerdicts(JSON(entries)).empty());
    // A blank note is used here because the status used above would not make an audit fail.
    std::vector<JSON> audits(10, with(good, "note", ""));
    audits.push_back(good);
    EXPECT_TRUE(validateAudits(JSON(audits)).empty());
}

// Dashes and white space go, wherever they stand, and letters become upper case, so a code typed
// in groups matches the plain one. Other characters stay, so a wrong code is not turned into a
// right one.
TEST(ReportContractsTest, NormalizePairingCode) {
    // The last input is split into two literals because a hex escape takes in all hex digits that
    // follow: "\x83cd" would be read as one escape.
    struct Case { const char* name; std::string text; std::string expected; } cases[] = {
        {"lower case and dashes", "ab-c2-3d", "ABC23D"},
        {"blanks anywhere", " a b\tc\n-d ", "ABCD"},
        {"other characters stay", "a.b/c", "A.B/C"},
        {"non-ASCII white space goes", "ab\xE2\x80\x83" "cd", "ABCD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Contracts::normalizePairingCode(c.text), c.expected);
    }
}

}
}
