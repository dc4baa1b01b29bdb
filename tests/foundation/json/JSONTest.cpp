/*
 * Pins down how JSON values are built, compared, written and parsed, mostly by running tables of
 * named cases through one loop per test. Written output is checked against exact bytes: values go
 * through writeJSON, encodeJSON or text(), while bare numbers and strings also go through
 * jsonNumberText and writeJSONString. Parsing is checked the other way, from text to an optional
 * value in which none means refusal. Two kinds of helper supply independent expectations:
 * referenceString recomputes the string rule byte by byte, and nested and nestedText build the
 * same depth as a value and as text. The tests share no mutable state, so they can run in any
 * order.
 */
#include "foundation/json/JSON.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <limits>
#include <random>
#include <vector>

namespace tessaront {
namespace {

using namespace std::literals;

// The rows sit on both sides of each change of layout. 1e-6 is still written out as 0.000001 while
// 1e-7 takes an exponent, and 1e20 gets all its 21 digits while 1e21 becomes 1e+21. Infinities and
// NaN have no JSON number form and must come out as null, and negative zero loses its sign.
TEST(JSONNumberText, MatchesTheECMAScriptRule) {
    struct Case { const char* name; double number; const char* text; };
    // Digits are the shortest that read back as the same double, then padded with zeros. So 2^63,
    // exactly 9223372036854775808, is expected as 9223372036854776000: sixteen significant digits
    // are enough to identify it, and three zeros fill the remaining places.
    const Case cases[] = {
        {"zero", 0.0, "0"},
        {"negative zero", -0.0, "0"},
        {"one", 1, "1"},
        {"minus one", -1, "-1"},
        {"hundred", 100, "100"},
        {"one and a half", 1.5, "1.5"},
        {"tenth", 0.1, "0.1"},
        {"thousandth", 0.001, "0.001"},
        {"millionth", 1e-6, "0.000001"},
        {"ten-millionth", 1e-7, "1e-7"},
        {"1e20", 1e20, "100000000000000000000"},
        {"1e21", 1e21, "1e+21"},
        {"smallest subnormal", 5e-324, "5e-324"},
        {"largest", 1.7976931348623157e308, "1.7976931348623157e+308"},
        {"digits around the point", 123.456, "123.456"},
        {"infinity", std::numeric_limits<double>::infinity(), "null"},
        {"minus infinity", -std::numeric_limits<double>::infinity(), "null"},
        {"nan", std::nan(""), "null"},
        {"negative fraction", -0.5, "-0.5"},
        {"negative tiny", -1e-7, "-1e-7"},
        {"sum that is not a tenth", 0.1 + 0.2, "0.30000000000000004"},
        {"2^53", 9007199254740992.0, "9007199254740992"},
        {"2^53 + 2", 9007199254740994.0, "9007199254740994"},
        {"2^63 keeps its shortest digits", 9223372036854775808.0, "9223372036854776000"},
        {"largest with 21 places", 999999999999999900000.0, "999999999999999900000"},
        {"digits before an exponent", 1.5e300, "1.5e+300"},
        {"many digits before an exponent", 1.2345678901234568e-300, "1.2345678901234568e-300"},
        {"just above a millionth", 1.5e-6, "0.0000015"},
        {"exponent of two digits", 1e-10, "1e-10"},
        {"negative large", -1e21, "-1e+21"},
        {"integral above 2^53", 1.8446744073709552e19, "18446744073709552000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(jsonNumberText(c.number), c.text);
        // The string has to start empty in each round, because writeJSON appends to it instead of
        // replacing it.
        std::string written;
        writeJSON(JSON(c.number), written);
        EXPECT_EQ(written, c.text);
    }
}

// UTF-16 order differs from the byte order in which JSON::Object keeps its keys. U+1F600 is F0 9F
// 98 80 in UTF-8 and sorts after U+E000 (EE 80 80) by bytes, but in UTF-16 it starts with the unit
// D83D, which is below E000, so it must be written first. Writing members in plain iteration order
// would fail the astral rows.
TEST(JSONWriter, SortsKeysByUTF16CodeUnits) {
    struct Case { const char* name; JSON value; std::string text; };
    const Case cases[] = {
        {"capitals first, prefixes before longer keys", JSON::object({{"b", 1}, {"a", 2}, {"B", 3}, {"ab", 4}}),
         R"({"B":3,"a":2,"ab":4,"b":1})"},
        {"an astral key before a private-use key", JSON::object({{"\xEE\x80\x80", 1}, {"\xF0\x9F\x98\x80", 2}}),
         "{\"\xF0\x9F\x98\x80\":2,\"\xEE\x80\x80\":1}"},
        {"U+FFFF after the private-use area, astral before both",
         JSON::object({{"\xEF\xBF\xBF", 1}, {"\xEE\x80\x80", 2}, {"\xF4\x8F\xBF\xBF", 3}, {"\xED\x9F\xBF", 4}}),
         "{\"\xED\x9F\xBF\":4,\"\xF4\x8F\xBF\xBF\":3,\"\xEE\x80\x80\":2,\"\xEF\xBF\xBF\":1}"},
        {"a shared astral start then the rest decides",
         JSON::object({{"\xF0\x9F\x98\x80z", 1}, {"\xF0\x9F\x98\x80", 2}, {"\xF0\x9F\x98\x81", 3}, {"\xF0\x9F\x98\x80\xEE\x80\x80", 4}}),
         "{\"\xF0\x9F\x98\x80\":2,\"\xF0\x9F\x98\x80z\":1,\"\xF0\x9F\x98\x80\xEE\x80\x80\":4,\"\xF0\x9F\x98\x81\":3}"},
        {"the empty key first", JSON::object({{"a", 1}, {"", 2}}), R"({"":2,"a":1})"},
        {"keys escaped as they are written", JSON::object({{"\n", 1}, {"\"", 2}, {"\x01", 3}}),
         R"({"\u0001":3,"\n":1,"\"":2})"},
        {"nested objects are sorted too", JSON::object({{"z", JSON::object({{"y", 1}, {"x", 2}})}, {"a", JSON::array({JSON::object({{"d", 1}, {"c", 2}})})}}),
         R"({"a":[{"c":2,"d":1}],"z":{"x":2,"y":1}})"},
        // Bytes that are not UTF-8 are written as U+FFFD, and sorted where U+FFFD sorts.
        {"a broken key sorts as U+FFFD", JSON::object({{"\x80", 1}, {"\xC3\xA9", 2}, {"\xEF\xBF\xBE", 3}, {"\xEE\x80\x80", 4}}),
         "{\"\xC3\xA9\":2,\"\xEE\x80\x80\":4,\"\xEF\xBF\xBD\":1,\"\xEF\xBF\xBE\":3}"},
        {"empty containers", JSON::object({{"a", JSON::array()}, {"b", JSON::object()}}), R"({"a":[],"b":{}})"},
        {"array order is kept", JSON::array({3, "b", nullptr, true, false, 1.5}), R"([3,"b",null,true,false,1.5])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both ways of getting the text as a result must agree, so a change to one that misses the
        // other shows up here.
        EXPECT_EQ(encodeJSON(c.value), c.text);
        EXPECT_EQ(c.value.text(), c.text);
    }
}

TEST(JSONWriter, WritesStringsUnderTheStringRule) {
    struct Case { const char* name; std::string text; std::string written; };
    // The row with a zero byte uses an s literal, since a plain C string would end at that byte
    // and the case would test an empty text. Literals such as "\x82" "A" are split because a hex
    // escape takes in every hex digit that follows, and A is one.
    const Case cases[] = {
        {"escapes and what stays", "\t\"\\\x01\xC3\xA9/", R"("\t\"\\\u0001)" "\xC3\xA9" R"(/")"},
        {"the short escapes", "\b\f\n\r", R"("\b\f\n\r")"},
        {"other controls in lower-case hex", "\x00\x1F\x0B"s, R"("\u0000\u001f\u000b")"},
        {"DEL and line separators stay", "\x7F\xE2\x80\xA8\xE2\x80\xA9", "\"\x7F\xE2\x80\xA8\xE2\x80\xA9\""},
        {"astral stays", "\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
        {"empty", "", R"("")"},
        // What is not UTF-8 is written as U+FFFD: one per longest broken start.
        {"a lone continuation byte", "a\x80z", "\"a\xEF\xBF\xBDz\""},
        {"a cut-off sequence then ASCII", "\xE2\x82" "A", "\"\xEF\xBF\xBD" "A\""},
        {"a cut-off sequence at the end", "ok\xF0\x9F\x98", "\"ok\xEF\xBF\xBD\""},
        {"an overlong slash", "\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"an encoded surrogate", "\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"bytes that never start a sequence", "\xFE\xFF\xF5", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"a broken start then a quote", "\xC3\"", "\"\xEF\xBF\xBD\\\"\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A non-empty start shows that writeJSONString leaves earlier output alone and adds both
        // quotes itself.
        std::string out = "prefix:";
        writeJSONString(c.text, out);
        EXPECT_EQ(out, "prefix:" + c.written);
        EXPECT_EQ(encodeJSON(JSON(c.text)), c.written);
    }
}

TEST(JSONWriter, WritesLongStringsLikeShortOnes) {
    // Pieces of odd lengths, so that long texts are cut everywhere, inside characters too.
    struct Piece { std::string text; std::string written; };
    // The expected text is just the written pieces joined, which holds only if no piece changes
    // meaning next to its own copy. The second piece ends in the cut-off E2 82 and begins with E2,
    // which cannot continue it, so each copy still yields exactly two replacement characters. Keep
    // that property when adding a piece.
    const Piece pieces[] = {
        {"a\xC3\xA9\xF0\x9F\x98\x80\"\x01", "a\xC3\xA9\xF0\x9F\x98\x80\\\"\\u0001"},
        {"\xE2\x82\xAC\xFF\xE2\x82", "\xE2\x82\xAC\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"plain text of some length\n", "plain text of some length\\n"},
        {"\xEE\x80\x80\x80\x80\x80\x80\x80", "\xEE\x80\x80\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    // One copy covers the short form. At 30000 copies the 9-byte first piece makes 270000 bytes of
    // input, so any internal block boundary is crossed many times and at shifting positions within
    // the piece.
    for (std::size_t count : {1u, 5000u, 30000u}) {
        for (const auto& piece : pieces) {
            SCOPED_TRACE(piece.written + " times " + std::to_string(count));
            std::string text, written = "\"";
            for (std::size_t i = 0; i < count; ++i) {
                text += piece.text;
                written += piece.written;
            }
            written += "\"";
            EXPECT_EQ(encodeJSON(JSON(text)), written);
        }
    }
}

// The string rule, one byte at a time and nothing clever: the oracle for the writer's fast
// paths. A sequence that is not UTF-8 becomes U+FFFD for each longest start that could have
// begun a well-formed one.
std::string referenceString(std::string_view text) {
    std::string out = "\"";
    // The cast matters: where char is signed, a byte such as 0xC3 would be negative, pass the test
    // for below 0x80 and be treated as ASCII.
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = byte(i);
        if (c < 0x80) {
            static const char* shortEscapes[] = {"\\b", "\\t", "\\n", nullptr, "\\f", "\\r"};
            if (c >= 0x08 && c <= 0x0D && shortEscapes[c - 0x08])
                out += shortEscapes[c - 0x08];
            else if (c < 0x20)
                out += "\\u00" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 0xF];
            else if (c == '"')
                out += "\\\"";
            else if (c == '\\')
                out += "\\\\";
            else
                out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        // Allowed ranges of the bytes after each lead.
        struct Range { unsigned char low, high; };
        // Stays empty for bytes that cannot lead a sequence: 80 to BF, C0, C1, and F5 upwards.
        std::vector<Range> next;
        // Only the second byte ever has a narrowed range. After E0 and F0 it shuts out overlong
        // forms, after ED it shuts out surrogates, and after F4 it shuts out values past U+10FFFF.
        // Later bytes may be anything from 80 to BF.
        if (c >= 0xC2 && c <= 0xDF) next = {{0x80, 0xBF}};
        else if (c == 0xE0) next = {{0xA0, 0xBF}, {0x80, 0xBF}};
        else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) next = {{0x80, 0xBF}, {0x80, 0xBF}};
        else if (c == 0xED) next = {{0x80, 0x9F}, {0x80, 0xBF}};
        else if (c == 0xF0) next = {{0x90, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}};
        else if (c >= 0xF1 && c <= 0xF3) next = {{0x80, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}};
        else if (c == 0xF4) next = {{0x80, 0x8F}, {0x80, 0xBF}, {0x80, 0xBF}};
        // Counts the lead byte too, so the next byte to test is at i + matched and its range is
        // next[matched - 1].
        std::size_t matched = 1;
        // The two size checks come first because the comparisons after them index both the ranges
        // and the text. The loop stops at the first byte that does not fit, leaving matched as the
        // length of the longest acceptable start.
        while (matched - 1 < next.size() && i + matched < text.size() && byte(i + matched) >= next[matched - 1].low &&
               byte(i + matched) <= next[matched - 1].high)
            ++matched;
        // The test for empty is needed: a byte that cannot lead has no ranges, so matched ==
        // next.size() + 1 would hold as 1 == 1 and the bad byte would be copied through.
        if (!next.empty() && matched == next.size() + 1)
            out.append(text.substr(i, matched));
        else
            out += "\xEF\xBF\xBD";
        // Skips only what matched, at least one byte, so the loop moves on and the byte that broke
        // the sequence is examined afresh. E2 82 followed by A skips two and gives one U+FFFD,
        // then a plain A. ED A0 80 gives three, since A0 is refused after ED and neither A0 nor 80
        // can lead.
        i += matched;
    }
    return out + "\"";
}

TEST(JSONWriter, WritesAnyBytesAsTheReferenceRuleDoes) {
    // Pieces that the fast paths must tell apart, placed at every offset of their blocks.
    const std::vector<std::string> pieces = {
        "a", "Z", " ", "~", "/", "\x7F", "\"", "\\", "\n", "\t", "\x01", "\x1F", std::string(1, '\0'),
        "\xC3\xA9", "\xC2\x80", "\xDF\xBF", "\xE2\x82\xAC", "\xE0\xA0\x80", "\xED\x9F\xBF", "\xEE\x80\x80",
        "\xEF\xBF\xBF", "\xF0\x90\x80\x80", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF", "\xF3\xBF\xBF\xBF",
        // Not UTF-8, or only parts of it.
        "\x80", "\xBF", "\xC0", "\xC1", "\xC0\xAF", "\xC3", "\xE2\x82", "\xE0\x9F\xBF", "\xE0\x80",
        "\xED\xA0\x80", "\xED\xBF", "\xF0\x8F\xBF\xBF", "\xF0\x90", "\xF4\x90\x80\x80", "\xF4\x8F",
        "\xF5\x80\x80\x80", "\xF8", "\xFE", "\xFF",
    };
    // The seed is fixed so that a failing text comes up again when the same build is rerun.
    std::mt19937_64 random(0x5eed);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        // One round in ten may have up to 119 pieces, the others up to 29. Zero is possible as
        // well, which covers the empty text.
        std::size_t pieceCount = random() % (round % 10 == 0 ? 120 : 30);
        for (std::size_t k = 0; k < pieceCount; ++k) {
            // Mostly plain runs, so that the long paths get to run before each odd piece.
            if (random() % 3 == 0)
                text += pieces[random() % pieces.size()];
            else
                text.append(random() % 12, static_cast<char>('a' + random() % 26));
        }
        // The reference is applied to the whole text, not piece by piece, because neighbours can
        // join: a run may have length zero, so C3 can be followed directly by 80 and the two then
        // form one valid character.
        std::string written;
        writeJSONString(text, written);
        if (written != referenceString(text)) {
            ADD_FAILURE() << "text " << testing::PrintToString(text) << "\n wrote     " << testing::PrintToString(written)
                          << "\n reference " << testing::PrintToString(referenceString(text));
            // Stops at the first mismatch, so that one broken rule does not report thousands of
            // texts.
            return;
        }
    }
}

TEST(JSONWriter, AppendsToWhatIsThere) {
    std::string out = "--config=";
    writeJSON(JSON::object({{"k", JSON::array({1, 2})}}), out);
    EXPECT_EQ(out, R"(--config={"k":[1,2]})");
}

// The keys include U+1F600 and U+E000, whose order differs between UTF-8 bytes and UTF-16 units,
// so the bytes must not depend on insertion order even where the writer has to rearrange members.
TEST(JSONWriter, EqualValuesBuiltInDifferentOrdersGiveTheSameBytes) {
    JSON forward;
    forward.set("b", JSON::array({1, "x"}));
    forward.set("\xF0\x9F\x98\x80", true);
    forward.set("a", JSON::object({{"n", nullptr}, {"m", 2.5}}));
    forward.set("\xEE\x80\x80", "pua");
    JSON backward;
    backward.set("\xEE\x80\x80", "pua");
    backward.set("a", JSON::object({{"m", 2.5}, {"n", nullptr}}));
    backward.set("\xF0\x9F\x98\x80", true);
    backward.set("b", JSON::array({1, "x"}));
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(encodeJSON(forward), encodeJSON(backward));

    // The texts differ in member order at both levels and in 1 against 1.0. Both spellings parse
    // to the same double, so the number is written as 1 in each case.
    auto parsedA = parseJSON(R"({"z":1,"a":{"y":[1,2],"b":null}})");
    auto parsedB = parseJSON(R"({"a":{"b":null,"y":[1,2]},"z":1.0})");
    ASSERT_TRUE(parsedA && parsedB);
    EXPECT_EQ(encodeJSON(*parsedA), encodeJSON(*parsedB));
    EXPECT_EQ(encodeJSON(*parsedA), R"({"a":{"b":null,"y":[1,2]},"z":1})");
}

TEST(JSONMember, GivesTheMemberOnlyOfAnObjectThatHasIt) {
    const JSON object = JSON::object({{"a", 1}, {"n", nullptr}});
    // The optional keeps two answers apart: a member that is present with the value null is
    // JSON(nullptr), while a missing key, or a value that is not an object, is nullopt.
    struct Case { const char* name; JSON value; const char* key; std::optional<JSON> member; };
    const Case cases[] = {
        {"present", object, "a", JSON(1)},
        {"present and null gives the null kind", object, "n", JSON(nullptr)},
        {"missing key", object, "b", std::nullopt},
        {"an array", JSON::array({JSON::object({{"a", 1}})}), "a", std::nullopt},
        {"a string", JSON("a"), "a", std::nullopt},
        {"null", JSON(nullptr), "a", std::nullopt},
        {"a number", JSON(0), "0", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.member(c.key), c.member);
        // find and member must agree on whether the key is there; find reports absence with a null
        // pointer.
        const JSON* found = c.value.find(c.key);
        EXPECT_EQ(found != nullptr, c.member.has_value());
        // A disagreement has already been reported above, and this guard keeps it from turning
        // into a dereference of null.
        if (found && c.member) {
            EXPECT_EQ(*found, *c.member);
        }
    }
}

// Builds from the inside out. The innermost level is an empty array even when objects is true, and
// it counts towards depth, so the loop starts at 1: depth 3 gives [[[]]] or {"k":{"k":[]}}. It
// does not use the parser, so it can serve as the parser's expected value.
JSON nested(int depth, bool objects) {
    JSON value = JSON::array();
    for (int i = 1; i < depth; ++i)
        value = objects ? JSON::object({{"k", std::move(value)}}) : JSON::array({std::move(value)});
    return value;
}

// Must stay in step with nested: depth - 1 openings, the innermost [] and as many closings, which
// makes exactly depth levels.
std::string nestedText(int depth, bool objects) {
    std::string text;
    for (int i = 0; i < depth - 1; ++i)
        text += objects ? R"({"k":)" : "[";
    text += "[]";
    for (int i = 0; i < depth - 1; ++i)
        text += objects ? "}" : "]";
    return text;
}

// The parser is stricter than the writer is. Broken UTF-8 and lone surrogate escapes are refused
// here, whereas the writer replaces bad bytes with U+FFFD, and 1e400 is refused instead of
// becoming infinity.
TEST(JSONParse, GivesTheValueOrNone) {
    struct Case { const char* name; std::string text; std::optional<JSON> value; };
    // Integers beyond 2^53 round to the nearest double: 9007199254740993 lies midway between two
    // doubles and goes to the even one, 9007199254740992. Nesting is accepted at 512 levels and
    // refused at 513, for arrays and objects alike, and the rows with 100000 levels or more must
    // also end in a plain refusal.
    const Case cases[] = {
        {"empty", "", std::nullopt},
        {"only white space", " \n\t", std::nullopt},
        {"unclosed object", R"({"a":1)", std::nullopt},
        {"unclosed string", R"(["a)", std::nullopt},
        {"misspelt true", "ture", std::nullopt},
        {"cut-off true", "tru", std::nullopt},
        {"capitalised null", "Null", std::nullopt},
        {"the text null is the null kind", "null", JSON(nullptr)},
        {"array of one and two and a half", "[1,2.5]", JSON::array({1, 2.5})},
        {"a bare number", "3", JSON(3)},
        {"a bare negative fraction", " -0.25 ", JSON(-0.25)},
        {"a bare string", R"("s")", JSON("s")},
        {"true", "true", JSON(true)},
        {"false", "false", JSON(false)},
        {"true is no number", "[true,1]", JSON::array({true, 1})},
        {"a string of digits stays a string", R"("3")", JSON("3")},
        {"exponent form", "1E3", JSON(1000)},
        {"an integer past 2^64 is the nearest double", "18446744073709551617", JSON(18446744073709551616.0)},
        {"an integer past 2^53 is the nearest double", "9007199254740993", JSON(9007199254740992.0)},
        {"many digits", "0.1000000000000000055511151231257827", JSON(0.1)},
        {"nested", R"({"a":[{"b":null}],"c":{}})", JSON::object({{"a", JSON::array({JSON::object({{"b", nullptr}})})}, {"c", JSON::object()}})},
        {"escapes", R"("\t\"\\\/\u00e9\ud83d\ude00\u0000")", JSON("\t\"\\/\xC3\xA9\xF0\x9F\x98\x80\0"s)},
        {"trailing text", "1 2", std::nullopt},
        {"trailing comma in an array", "[1,]", std::nullopt},
        {"trailing comma in an object", R"({"a":1,})", std::nullopt},
        {"a comment", "// note\n1", std::nullopt},
        {"single quotes", "['a']", std::nullopt},
        {"NaN", "NaN", std::nullopt},
        {"Infinity", "[Infinity]", std::nullopt},
        {"a number too large for a double", "1e400", std::nullopt},
        {"a leading zero", "01", std::nullopt},
        {"a leading plus", "+1", std::nullopt},
        {"a raw control character in a string", "\"a\x01\"", std::nullopt},
        {"a key that is no string", "{1:2}", std::nullopt},
        {"invalid UTF-8 in a string", "\"\xFF\"", std::nullopt},
        {"an encoded surrogate in a string", "\"\xED\xA0\x80\"", std::nullopt},
        {"a cut-off sequence in a key", "{\"\xE2\x82\":1}", std::nullopt},
        {"a lone high surrogate escape", R"("\ud800")", std::nullopt},
        {"a lone high surrogate escape before text", R"("\ud800abc")", std::nullopt},
        {"a lone low surrogate escape", R"("\udc00")", std::nullopt},
        {"swapped surrogate escapes", R"("\ude00\ud83d")", std::nullopt},
        {"a short unicode escape", R"("\u12")", std::nullopt},
        {"an unknown escape", R"("\x41")", std::nullopt},
        {"512 levels of arrays", nestedText(512, false), nested(512, false)},
        {"512 levels of objects", nestedText(512, true), nested(512, true)},
        {"513 levels of arrays", nestedText(513, false), std::nullopt},
        {"513 levels of objects", nestedText(513, true), std::nullopt},
        {"deep nesting far past the limit", std::string(200000, '['), std::nullopt},
        {"deep nesting far past the limit, closed", nestedText(100000, false), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = parseJSON(c.text);
        // Tells a refusal from a parsed null: the text null must give a value of the null kind,
        // not an empty optional.
        EXPECT_EQ(parsed.has_value(), c.value.has_value());
        if (parsed && c.value) {
            EXPECT_EQ(*parsed, *c.value) << encodeJSON(*parsed);
        }
    }
}

// Checks only that the duplicate is neither refused nor stored twice. That the last value wins is
// checked in the JSONObject test with repeated keys.
TEST(JSONParse, AnObjectWithARepeatedKeyKeepsOneMember) {
    auto parsed = parseJSON(R"({"a":1,"a":2})");
    ASSERT_TRUE(parsed && parsed->objectValue());
    EXPECT_EQ(parsed->objectValue()->size(), 1u);
}

TEST(JSONEquality, ComparesKindAndPayload) {
    struct Case { const char* name; JSON a; JSON b; bool equal; };
    const Case cases[] = {
        {"number 1 and string 1", JSON(1), JSON("1"), false},
        {"objects with members in other orders", JSON::object({{"a", 1}, {"b", "x"}}), JSON::object({{"b", "x"}, {"a", 1}}), true},
        {"objects with another value", JSON::object({{"a", 1}}), JSON::object({{"a", 2}}), false},
        {"objects with another key", JSON::object({{"a", 1}}), JSON::object({{"b", 1}}), false},
        {"an object with a null member and an empty one", JSON::object({{"a", nullptr}}), JSON::object(), false},
        {"arrays in other orders", JSON::array({1, 2}), JSON::array({2, 1}), false},
        {"an array and a longer one", JSON::array({1}), JSON::array({1, 1}), false},
        {"integer and double literals", JSON(2), JSON(2.0), true},
        {"zero and negative zero", JSON(0.0), JSON(-0.0), true},
        {"true and one", JSON(true), JSON(1), false},
        {"false and null", JSON(false), JSON(nullptr), false},
        {"null and null", JSON(nullptr), JSON(), true},
        {"empty array and empty object", JSON::array(), JSON::object(), false},
        {"empty string and null", JSON(""), JSON(nullptr), false},
        {"strings differing in one byte", JSON("caf\xC3\xA9"), JSON("cafe"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Compared in both directions, so that an equality which looks only at the left side's
        // kind or members cannot pass.
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.b == c.a, c.equal);
    }
    // Equal text therefore does not prove equal values: two NaN numbers are both written as null
    // yet compare unequal. Zero and negative zero, by contrast, compare equal and are both written
    // as 0.
    double nan = std::nan("");
    EXPECT_FALSE(JSON(nan) == JSON(nan)); // double equality: NaN equals nothing
}

TEST(JSONLiterals, GiveTheirKinds) {
    struct Case { const char* name; JSON value; JSON::Kind kind; };
    // The C string row guards the choice of constructor, since a const char* converts to bool by a
    // built-in conversion and could end up as a boolean. The integer rows of different widths and
    // signs must all end up as the one number kind.
    const Case cases[] = {
        {"default", JSON(), JSON::Kind::null},
        {"nullptr", JSON(nullptr), JSON::Kind::null},
        {"bool", JSON(false), JSON::Kind::boolean},
        {"int", JSON(7), JSON::Kind::number},
        {"64-bit integer", JSON(std::int64_t{1} << 40), JSON::Kind::number},
        {"unsigned", JSON(7u), JSON::Kind::number},
        {"double", JSON(0.5), JSON::Kind::number},
        {"C string", JSON("x"), JSON::Kind::string},
        {"string", JSON(std::string("x")), JSON::Kind::string},
        {"string view", JSON("x"sv), JSON::Kind::string},
        {"array", JSON::array({1}), JSON::Kind::array},
        {"object", JSON::object({{"a", 1}}), JSON::Kind::object},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.kind(), c.kind);
    }
    // 2^40 does not fit in 32 bits but is exact in a double, so a constructor that narrowed the
    // integer would be caught here.
    EXPECT_EQ(*JSON(std::int64_t{1} << 40).numberValue(), 1099511627776.0);
}

TEST(JSONObject, KeepsUniqueKeysInByteOrder) {
    JSON::Object object{{"b", 1}, {"a", 2}, {"b", 3}}; // the first of equal keys stays, as in a map
    EXPECT_EQ(object.size(), 2u);
    EXPECT_EQ(object.at("b"), JSON(1));

    // emplace and insert leave an existing member alone and report false. insert_or_assign below
    // also reports false for an existing key, but does replace the value, so its flag means "newly
    // added" and not "stored".
    EXPECT_FALSE(object.emplace("a", 9).second);
    EXPECT_EQ(object.at("a"), JSON(2));
    EXPECT_TRUE(object.emplace("c", "x").second);
    EXPECT_FALSE(object.insert({"c", 0}).second);
    EXPECT_FALSE(object.insert_or_assign("c", 4).second);
    EXPECT_EQ(object.at("c"), JSON(4));
    object["\xC3\xA9"] = true;
    // Merely naming a missing key with [] adds it with a null value, so a lookup that must not
    // change the object needs find, contains or at.
    object["A"];
    EXPECT_EQ(object.at("A"), JSON(nullptr));

    std::vector<std::string> keys;
    for (const auto& [key, value] : object)
        keys.push_back(key);
    // Bytes compare as unsigned: A is 41, the lower-case letters are 61 to 63, and the two-byte
    // key starts with C3 and comes last.
    EXPECT_EQ(keys, (std::vector<std::string>{"A", "a", "b", "c", "\xC3\xA9"}));

    EXPECT_TRUE(object.contains("b"));
    EXPECT_EQ(object.count("zz"), 0u);
    EXPECT_EQ(object.find("zz"), object.end());
    EXPECT_THROW((void)object.at("zz"), std::out_of_range);
    EXPECT_EQ(object.erase("b"), 1u);
    EXPECT_EQ(object.erase("b"), 0u);
    EXPECT_FALSE(object.contains("b"));
    // Five keys were present and only the first erase of b removed one, which leaves four.
    EXPECT_EQ(object.size(), 4u);
}

TEST(JSONObject, TakesMembersInAnyOrderAndKeepsTheLastOfARepeatedKey) {
    std::vector<JSON::Object::value_type> members;
    // Counting down gives each key twice, the larger number first: k5 comes from 1005 and then
    // from 5.
    for (int i = 2000; i > 0; --i)
        members.emplace_back("k" + std::to_string(i % 1000), i);
    // Here the last of equal keys wins, the opposite of the brace list and emplace, where the
    // first stays. Swapping one way of building for the other would change which value survives.
    auto object = JSON::Object::fromMembers(std::move(members));
    EXPECT_EQ(object.size(), 1000u);
    EXPECT_EQ(object.at("k5"), JSON(5)); // 1005 came first, 5 last
    // is_sorted accepts equal neighbours, so it is the size of 1000 above that rules out leftover
    // duplicates.
    EXPECT_TRUE(std::is_sorted(object.begin(), object.end(), [](auto& a, auto& b) { return a.first < b.first; }));

    std::string text = "{";
    // The same pattern through the parser: 3000 members over 1500 keys. The last round, i = 1,
    // writes the closing brace in place of a comma. k7 appears with 1507 and then 7, and k0 with
    // 3000 and then 1500, so the later values are expected.
    for (int i = 3000; i > 0; --i)
        text += "\"k" + std::to_string(i % 1500) + "\":" + std::to_string(i) + (i > 1 ? "," : "}");
    auto parsed = parseJSON(text);
    ASSERT_TRUE(parsed && parsed->objectValue());
    EXPECT_EQ(parsed->objectValue()->size(), 1500u);
    EXPECT_EQ(parsed->member("k7"), JSON(7));
    EXPECT_EQ(parsed->member("k0"), JSON(1500));
}

// A view never converts: the string "4" has no number view and the number 4 has no string view.
// Callers can therefore use the null pointer as a test of the kind, and must check it before they
// dereference.
TEST(JSONValueTypedViews, GiveThePayloadOnlyForTheirKind) {
    JSON number(4);
    ASSERT_NE(number.numberValue(), nullptr);
    EXPECT_EQ(*number.numberValue(), 4.0);
    EXPECT_EQ(number.stringValue(), nullptr);
    EXPECT_EQ(number.boolValue(), nullptr);
    EXPECT_EQ(number.arrayValue(), nullptr);
    EXPECT_EQ(number.objectValue(), nullptr);
    JSON text("4");
    EXPECT_EQ(text.numberValue(), nullptr);
    ASSERT_NE(text.stringValue(), nullptr);
    EXPECT_EQ(*text.stringValue(), "4");
}

}
}
