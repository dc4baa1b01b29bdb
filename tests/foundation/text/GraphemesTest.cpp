/*
 * Checks that text is counted, cut and walked by grapheme, the unit a reader takes for one
 * character, and not by byte or code point. The three tests share sample strings in which several
 * code points form one grapheme. They also fix how broken UTF-8 behaves: it counts like
 * replacement characters, but comes back as its own bytes.
 */
#include "foundation/text/Graphemes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaront {
namespace {

const std::string eAcute = "e\xCC\x81";                                        // e + U+0301
// Two flags in a row are four regional indicators, which must pair up from the left into DE and
// FR.
const std::string flagDE = "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA";                   // regional indicators D E
const std::string flagFR = "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7";                   // F R
const std::string family = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";       // woman ZWJ girl
const std::string hangul = "\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8";               // jamo L V T: one syllable

TEST(GraphemesTest, CountsWhatAPersonSeesAsOneCharacter) {
    // In the last row E2 82 is the start of a three-byte scalar cut short: it counts once, and "A"
    // makes 2. Literals are split after some escapes because a hex escape swallows every hex digit
    // that follows, "b" and "A" included.
    struct Case { const char* name; std::string text; std::size_t expected; } cases[] = {
        {"empty", "", 0},
        {"ascii", "abc", 3},
        {"a combining mark joins its base", eAcute + "x", 2},
        {"two flags", flagDE + flagFR, 2},
        {"a joined emoji sequence", family, 1},
        {"conjoining jamo", hangul, 1},
        {"CR LF is one", "a\r\nb", 3},
        {"each invalid sequence is one replacement", "a\xFF\xFE" "b", 4},
        {"a cut sequence is one replacement", "\xE2\x82" "A", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Graphemes::count(c.text), c.expected);
    }
}

TEST(GraphemesTest, PrefixEndsOnlyBetweenGraphemes) {
    // n counts graphemes: one grapheme of eAcute + "x" is three bytes, the "e" and its two-byte
    // mark.
    struct Case { const char* name; std::string text; std::size_t n; std::string expected; } cases[] = {
        {"none", "abc", 0, ""},
        {"fewer than the text", "abc", 2, "ab"},
        {"more than the text", "abc", 9, "abc"},
        {"empty text", "", 3, ""},
        {"keeps the combining mark", eAcute + "x", 1, eAcute},
        {"keeps a flag whole", flagDE + flagFR, 1, flagDE},
        {"keeps the joined sequence", family + "!", 1, family},
        {"invalid bytes stay as they were", "\xFF" "ab", 2, "\xFF" "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::string(Graphemes::prefix(c.text, c.n)), c.expected);
    }
}

TEST(GraphemesTest, EachGivesEveryGraphemeAsItsBytes) {
    struct Case { const char* name; std::string text; std::vector<std::string> expected; } cases[] = {
        {"empty", "", {}},
        {"marks, flags and joined emoji", eAcute + flagDE + flagFR + family, {eAcute, flagDE, flagFR, family}},
        {"CR LF together", "a\r\nb", {"a", "\r\n", "b"}},
        {"invalid bytes as they were", "\xFF" "a", {"\xFF", "a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> pieces;
        Graphemes::each(c.text, [&](std::string_view piece) { pieces.emplace_back(piece); });
        EXPECT_EQ(pieces, c.expected);
    }
}

}
}
