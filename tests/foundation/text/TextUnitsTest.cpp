/*
 * Checks text helpers that take and return UTF-8 but measure it in UTF-16 units, along with
 * trimming and the removal of blank lines. Lengths and cuts use the same unit, so a cut can fall
 * inside a surrogate pair, and the tests fix what is left there.
 */
#include "foundation/text/TextUnits.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaront {
namespace {

// U+1F600, two UTF-16 code units.
const std::string grin = "\xF0\x9F\x98\x80";
const std::string replacementChar = "\xEF\xBF\xBD";

TEST(TextUnitsTest, LengthCountsUTF16Units) {
    // Only scalars above U+FFFF take two units; a broken byte counts as the single unit of U+FFFD.
    struct Case { const char* name; std::string text; std::size_t expected; } cases[] = {
        {"empty", "", 0},
        {"ascii", "abc", 3},
        {"two-byte and three-byte scalars count one each", "\xC3\xA9\xE2\x80\xA6", 2},
        {"astral scalar counts two", grin, 2},
        {"invalid byte counts as one replacement", "a\xFF" "b", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextUnits::length(c.text), c.expected);
    }
}

TEST(TextUnitsTest, PrefixAndSuffixRepairACutPair) {
    // "ab" + grin is four units: a, b, high half, low half. A prefix of 3 ends after the high
    // half, which becomes U+FFFD; a suffix of 3 starts at b and keeps the pair. U+FFFD is one unit
    // itself, so the result still has n units.
    struct Case { const char* name; std::string text; std::size_t n; std::string prefix; std::string suffix; } cases[] = {
        {"whole text", "abc", 5, "abc", "abc"},
        {"exact length", "abc", 3, "abc", "abc"},
        {"zero", "abc", 0, "", ""},
        {"cut through a pair at the end", "ab" + grin, 3, "ab" + replacementChar, "b" + grin},
        {"cut through a pair at the start", grin + "ab", 3, grin + "a", replacementChar + "ab"},
        {"pair kept whole", "a" + grin + "b", 3, "a" + grin, grin + "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextUnits::prefix(c.text, c.n), c.prefix);
        EXPECT_EQ(TextUnits::suffix(c.text, c.n), c.suffix);
    }
}

TEST(TextUnitsTest, TrimmingTakesUnicodeWhiteSpaceOrBlanksOnly) {
    // The blanks-only form stops at a line feed and leaves U+00A0 alone: " \n\t " loses its spaces
    // and tab but keeps "\n".
    struct Case { const char* name; std::string text; std::string trimmed; std::string blanksTrimmed; } cases[] = {
        {"ascii white space", " \t\n a b \r\n", "a b", "\n a b \r\n"},
        {"no-break space and line separator", "\xC2\xA0x\xE2\x80\xA8", "x", "\xC2\xA0x\xE2\x80\xA8"},
        {"only white space", " \n\t ", "", "\n"},
        {"nothing to trim", "a", "a", "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextUnits::trimmed(c.text), c.trimmed);
        EXPECT_EQ(TextUnits::trimmedOfBlanks(c.text), c.blanksTrimmed);
    }
}

TEST(TextUnitsTest, CollapseBlankLinesRemovesTrailingBlanksAndEmptyLines) {
    // Blanks go only where a line feed follows them. In "a\n   \n  b" the middle line vanishes,
    // while the two spaces before "b" stay as indentation.
    struct Case { const char* name; std::string text; std::string expected; } cases[] = {
        {"single newline stays", "a\nb", "a\nb"},
        {"trailing blanks of a line go", "a  \t\nb", "a\nb"},
        {"blank lines go", "a\n\n\nb", "a\nb"},
        {"blank line holding spaces goes", "a\n   \n  b", "a\n  b"},
        {"leading indentation stays", "a\n  b", "a\n  b"},
        {"spaces without newline stay", "a   b", "a   b"},
        {"carriage return before newline goes", "a\r\nb", "a\nb"},
        {"vertical tab and next line are blanks too", "a\v\xC2\x85\nb", "a\nb"},
        {"a line holding only a vertical tab goes", "a\n\v\nb", "a\nb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextUnits::collapseBlankLines(c.text), c.expected);
    }
}

}
}
