// The JSON reader: its rules as one table, and agreement with nlohmann's reader (the one it
// replaced, kept here as the oracle) on every JSON fixture of the tree and on generated texts,
// mangled ones included.
#include "foundation/json/JSON.h"
#include "foundation/json/JSONReader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace tessaront {
namespace {

using namespace std::literals;
using Reason = JSONReadFailure::Reason;

// The reader before simdjson: nlohmann's event interface building JSON values, at most 512
// levels deep, the last of repeated keys kept.
class ReferenceBuilder {
public:
    using json = nlohmann::json;

    // The return value of an event tells nlohmann whether to go on; false ends sax_parse, which
    // then returns false as well.
    bool null() { return add(JSON(nullptr)); }
    bool boolean(bool value) { return add(JSON(value)); }
    // Integers arrive exact and are rounded to the nearest double here, so 9223372036854775807 is
    // kept as 9223372036854775808.
    bool number_integer(json::number_integer_t value) { return add(JSON(static_cast<double>(value))); }
    bool number_unsigned(json::number_unsigned_t value) { return add(JSON(static_cast<double>(value))); }
    bool number_float(json::number_float_t value, const json::string_t&) { return add(JSON(value)); }
    bool string(json::string_t& value) { return add(JSON(std::move(value))); }
    bool binary(json::binary_t&) { return false; }
    bool start_object(std::size_t) { return open(true); }
    // The key waits in the frame of its object until add() receives the value that belongs to it.
    // An object is open whenever this event comes, so there is a last frame.
    bool key(json::string_t& value) {
        m_frames.back().key = std::move(value);
        return true;
    }
    // The members are moved out before the frame goes, and the frame goes before add() is called.
    // With the frame still there, the finished object would be added to itself instead of to its
    // parent.
    bool end_object() {
        JSON done(JSON::Object::fromMembers(std::move(m_frames.back().members)));
        m_frames.pop_back();
        return add(std::move(done));
    }
    bool start_array(std::size_t) { return open(false); }
    bool end_array() {
        JSON done(std::move(m_frames.back().elements));
        m_frames.pop_back();
        return add(std::move(done));
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    // Moves the result out, so it is meant for one call after a parse that succeeded.
    std::optional<JSON> take() { return std::move(m_result); }

private:
    // One array or object that is still open. The flag decides which of the two lists add() fills;
    // the key has a meaning for objects only.
    struct Frame {
        bool object;
        JSON::Array elements;
        std::vector<JSON::Object::value_type> members;
        std::string key;
    };

    // Counts the frames that are open already: with 512 of them the next bracket is refused, so
    // 512 levels pass and the 513th does not.
    bool open(bool object) {
        if (m_frames.size() >= maxJSONDepth)
            return false;
        m_frames.push_back({object, {}, {}, {}});
        return true;
    }
    // Scalars and closed containers both end up here. With no frame open the value is the whole
    // text's result; otherwise it joins the innermost container, for an object under the key that
    // key() left, which is moved out and set anew before the next value.
    bool add(JSON value) {
        if (m_frames.empty()) {
            m_result = std::move(value);
            return true;
        }
        Frame& top = m_frames.back();
        if (top.object)
            top.members.emplace_back(std::move(top.key), std::move(value));
        else
            top.elements.push_back(std::move(value));
        return true;
    }

    // The innermost container is last, and the list is empty again once the outermost one has
    // closed.
    std::vector<Frame> m_frames;
    std::optional<JSON> m_result;
};

std::optional<JSON> referenceParse(std::string_view text) {
    // nlohmann takes a NUL byte for the end of the text and would accept "1\0junk"; a NUL is
    // never part of a JSON text, so the oracle refuses it outright.
    if (text.find('\0') != std::string_view::npos)
        return std::nullopt;
    ReferenceBuilder builder;
    try {
        // The last argument asks for the whole text to be used up, so "[1] [2]" is refused and not
        // read as its first value.
        if (!nlohmann::json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json, true))
            return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return builder.take();
}

// The depth includes the innermost empty pair, so the loops add one level less: 3 gives "[[[]]]".
// A depth of 0 gives the same text as 1.
std::string nestedText(std::size_t depth, bool objects) {
    std::string text;
    for (std::size_t i = 1; i < depth; ++i)
        text += objects ? R"({"k":)" : "[";
    text += objects ? "{}" : "[]";
    for (std::size_t i = 1; i < depth; ++i)
        text += objects ? "}" : "]";
    return text;
}

// Nothing when the text can be read; the document is then dropped at once, as just the failure
// matters here.
std::optional<JSONReadFailure> failureOf(std::string_view text) {
    JSONReadFailure failure;
    if (JSONDocument::read(text, failure))
        return std::nullopt;
    return failure;
}

TEST(JSONReader, KeepsItsRules) {
    // A row with a value must be read and one without must be refused, so value and reason are not
    // set together.
    struct Case {
        const char* name;
        std::string text;
        std::optional<JSON> value;         // when read
        std::optional<Reason> reason = {}; // when refused
        // Counted from 1, and a text that ends too early is faulted one past its last byte: the
        // empty text at 1, a lone minus at 2.
        std::size_t byte = 0;              // where, when refused and checked
    };
    // Some places worked out: a level of nested objects opens with the 5 bytes {"k": so 512 levels
    // take 2560 and the next brace is byte 2561. The byte order mark takes 3 bytes, which moves
    // the fault in [1,] from 4 to 7. A lone low surrogate is faulted at the last digit of its
    // escape, byte 7; a high one only where its partner fails to come, at the closing quote, byte
    // 8.
    const Case cases[] = {
        // Nesting.
        {"512 levels of arrays", nestedText(512, false), referenceParse(nestedText(512, false))},
        {"512 levels of objects", nestedText(512, true), referenceParse(nestedText(512, true))},
        {"513 levels of arrays", nestedText(513, false), {}, Reason::tooDeep, 513},
        {"513 levels of objects", nestedText(513, true), {}, Reason::tooDeep, 5 * 512 + 1},
        {"far too deep, never closed", std::string(300000, '['), {}, Reason::tooDeep, 513},
        {"a syntax fault before the depth", "[x" + std::string(1000, '['), {}, Reason::notJSON, 2},
        // UTF-8.
        {"UTF-8 of every length", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"", JSON("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80")},
        {"a stray continuation byte", "[\"ab\x80\"]", {}, Reason::notJSON, 5},
        {"a byte that starts nothing", "\"\xFF\"", {}, Reason::notJSON, 2},
        {"a cut-off sequence", "\"\xE2\x82\"", {}, Reason::notJSON, 4},
        {"an overlong slash", "\"\xC0\xAF\"", {}, Reason::notJSON, 2},
        {"an encoded surrogate", "\"\xED\xA0\x80\"", {}, Reason::notJSON, 3},
        {"past U+10FFFF", "\"\xF4\x90\x80\x80\"", {}, Reason::notJSON, 3},
        {"invalid UTF-8 in a key", "{\"k\xFE\":1}", {}, Reason::notJSON, 4},
        {"non-ASCII outside a string", "[1,\xC3\xA9]", {}, Reason::notJSON, 4},
        {"a lone high surrogate escape", R"("\ud800")", {}, Reason::notJSON, 8},
        {"a lone low surrogate escape", R"("\udc00x")", {}, Reason::notJSON, 7},
        {"a surrogate pair", R"("\ud83d\ude00")", JSON("\xF0\x9F\x98\x80")},
        {"a high surrogate before another escape", R"("\ud800\u0041")", {}, Reason::notJSON, 13},
        {"an escaped NUL stays", R"("a\u0000b")", JSON("a\0b"s)},
        {"a byte order mark is skipped", "\xEF\xBB\xBF[1]", JSON::array({1})},
        {"a byte order mark counts in the place", "\xEF\xBB\xBF[1,]", {}, Reason::notJSON, 7},
        // Numbers.
        {"integers to 64 bits", "[9223372036854775807,-9223372036854775808,18446744073709551615]",
         JSON::array({9223372036854775807.0, -9223372036854775808.0, 18446744073709551615.0})},
        {"an integer past 64 bits is the nearest double", "18446744073709551617", JSON(18446744073709551616.0)},
        {"a negative integer past 64 bits", "[-9223372036854775809]", JSON::array({-9223372036854775808.0})},
        {"a long integer among others", R"({"a":[1,123456789012345678901234567890,2]})",
         JSON::object({{"a", JSON::array({1, 1.2345678901234568e29, 2})}})},
        {"a long integer inside a string is text", R"(["123456789012345678901234567890",1e400])", {}, Reason::numberTooLarge, 35},
        {"too large for a double", "1e400", {}, Reason::numberTooLarge, 1},
        {"too large and negative", "[0,-1.5e309]", {}, Reason::numberTooLarge, 4},
        {"an integer too long for a double", std::string(400, '7'), {}, Reason::numberTooLarge, 1},
        {"too small for a double is zero", "[1e-400,-1e-400]", JSON::array({0.0, -0.0})},
        {"a huge exponent of zero", "0e99999999999999999999", JSON(0)},
        {"exponent and fraction forms", "[1E3,2.5e-1,-0.0,0.1]", JSON::array({1000, 0.25, -0.0, 0.1})},
        {"a leading zero", "[01]", {}, Reason::notJSON, 3},
        {"a point without digits", "[1.]", {}, Reason::notJSON, 4},
        {"an exponent without digits", "[1e+]", {}, Reason::notJSON, 5},
        {"a lone minus", "-", {}, Reason::notJSON, 2},
        {"a leading plus", "+1", {}, Reason::notJSON, 1},
        // Repeated keys: the last one written counts, as when each member is assigned in turn.
        {"a repeated key", R"({"a":1,"b":2,"a":3})", JSON::object({{"a", 3}, {"b", 2}})},
        {"a repeated key in a nested object", R"([{"x":{"k":true,"k":false}}])",
         JSON::array({JSON::object({{"x", JSON::object({{"k", false}})}})})},
        // The rest of the syntax.
        {"empty", "", {}, Reason::notJSON, 1},
        {"only white space", " \n", {}, Reason::notJSON, 3},
        {"text after the value", "[1] [2]", {}, Reason::notJSON, 5},
        {"a NUL after the value", "[1]\0"s, {}, Reason::notJSON, 4},
        {"a trailing comma", R"({"a":1,})", {}, Reason::notJSON, 8},
        {"a misspelt literal", "[tru]", {}, Reason::notJSON, 5},
        {"an unclosed object", R"({"a":1)", {}, Reason::notJSON, 7},
        {"a key that is no string", "{1:2}", {}, Reason::notJSON, 2},
        {"a raw control character", "\"a\tb\"", {}, Reason::notJSON, 3},
        {"an unknown escape", R"("\x")", {}, Reason::notJSON, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The text goes through both ways in, parseJSON for the value and JSONDocument::read for
        // the failure, and the two must agree on whether it can be read.
        auto parsed = parseJSON(c.text);
        auto failure = failureOf(c.text);
        // Fatal, because the checks below dereference the value or the failure. A row that fails
        // here ends the table.
        ASSERT_EQ(parsed.has_value(), c.value.has_value());
        ASSERT_EQ(failure.has_value(), !c.value.has_value());
        if (c.value) {
            EXPECT_EQ(*parsed, *c.value) << encodeJSON(*parsed);
        } else {
            EXPECT_EQ(failure->reason, c.reason);
            EXPECT_EQ(failure->byte, c.byte) << failure->message();
        }
    }
}

TEST(JSONReader, FailuresNameThePlaceAndNeverTheText) {
    struct Case { const char* name; std::string text; std::string message; };
    // In the first row the value ends at byte 23 and the stray string opens at 25. The second text
    // has 20 bytes, so its end is faulted at 21. In the last row the lead byte is at 12, and the
    // fault is the quote at 13, where a continuation byte should stand.
    const Case cases[] = {
        {"syntax", R"({"token":"secret-value" "more"})", "The text is not valid JSON (at byte 25)."},
        {"end of text", R"({"token":"secret-val)", "The text is not valid JSON (at byte 21)."},
        {"depth", "[" + nestedText(512, false) + "]", "The JSON text nests deeper than 512 levels (at byte 513)."},
        {"number", R"({"secret":1e999})", "The JSON text holds a number too large to read (at byte 11)."},
        {"UTF-8", "{\"secret\":\"\xC3\"}", "The text is not valid JSON (at byte 13)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto failure = failureOf(c.text);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->message(), c.message);
        // Apart from the depth row the texts contain this word, so a message that quoted its input
        // would be caught.
        EXPECT_EQ(failure->message().find("secret"), std::string::npos);
    }
}

TEST(JSONReader, NodesKeepWhatTheRecordsNeed) {
    JSONReadFailure failure;
    auto document = JSONDocument::read(
        R"({"b":[9223372036854775807,18446744073709551615,3.0,1e2,-5,123456789012345678901],"a":"x","b2":null,"a":"y"})",
        failure);
    ASSERT_TRUE(document);
    auto members = document->root().members();
    // Four members are written, "a" twice. Three come back, ordered by key and not as written, and
    // "a" has its last value.
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[0].first, "a");
    EXPECT_EQ(members[0].second.string(), "y");
    EXPECT_EQ(members[1].first, "b");
    EXPECT_EQ(members[2].first, "b2");
    EXPECT_TRUE(members[2].second.isNull());

    // An integer is expected only for a number written without fraction or exponent that fits
    // signed 64 bits. So 3.0 and 1e2 have none although they are whole, and neither has
    // 18446744073709551615, which is past the signed range. The double is there in each case.
    struct Expected { std::optional<std::int64_t> integer; double number; };
    const Expected expected[] = {
        {std::numeric_limits<std::int64_t>::max(), 9223372036854775807.0},
        {std::nullopt, 18446744073709551615.0},
        {std::nullopt, 3.0},
        {std::nullopt, 100.0},
        {-5, -5.0},
        {std::nullopt, 1.2345678901234568e20},
    };
    auto elements = members[1].second.elements();
    ASSERT_EQ(elements.size(), std::size(expected));
    for (std::size_t i = 0; i < elements.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(elements[i].kind(), JSONNode::Kind::number);
        EXPECT_EQ(elements[i].integer(), expected[i].integer);
        EXPECT_EQ(elements[i].number(), expected[i].number);
    }
}

TEST(JSONReader, DocumentsReadWhileOthersLiveStayApart) {
    JSONReadFailure failure;
    auto first = JSONDocument::read(R"(["first"])", failure);
    auto second = JSONDocument::read(R"(["second",2])", failure);
    auto parsed = parseJSON(R"({"third":3})");
    ASSERT_TRUE(first && second && parsed);
    EXPECT_EQ(first->root().elements()[0].string(), "first");
    EXPECT_EQ(second->root().elements()[0].string(), "second");
    // One document is dropped and a much longer text read while the second still lives. The last
    // check would fail if the second leaned on memory that either step frees or reuses.
    first.reset();
    auto fourth = JSONDocument::read(std::string(100000, ' ') + "4", failure);
    ASSERT_TRUE(fourth);
    EXPECT_EQ(fourth->root().number(), 4.0);
    EXPECT_EQ(second->root().elements()[1].number(), 2.0);
}

// A fatal check in here returns from this function only, so a test that must stop at the first
// disagreement wraps the call in ASSERT_NO_FATAL_FAILURE.
void expectAgreement(std::string_view text) {
    auto ours = parseJSON(text);
    auto reference = referenceParse(text);
    // Comes first so that below either both values exist or neither does.
    ASSERT_EQ(ours.has_value(), reference.has_value()) << testing::PrintToString(std::string(text));
    if (ours) {
        ASSERT_EQ(*ours, *reference) << testing::PrintToString(std::string(text));
        return;
    }
    // The plain walk that places a fault finds one wherever the fast reader refused.
    auto failure = failureOf(text);
    ASSERT_TRUE(failure);
    ASSERT_GT(failure->byte, 0u) << testing::PrintToString(std::string(text));
}

TEST(JSONReader, AgreesWithTheReferenceOnEveryFixture) {
    namespace fs = std::filesystem;
    std::size_t files = 0;
    for (const char* folder : {"tests", "resources"}) {
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(TESSARONT_SOURCE_DIR) / folder)) {
            auto path = entry.path();
            if (path.string().find("node_modules") != std::string::npos || !entry.is_regular_file())
                continue;
            auto extension = path.extension();
            if (extension != ".json" && extension != ".jsonl")
                continue;
            SCOPED_TRACE(path.string());
            std::ifstream file(path, std::ios::binary);
            std::stringstream content;
            content << file.rdbuf();
            ++files;
            if (extension == ".json") {
                expectAgreement(content.str());
                // Agreement would also hold if both readers refused the file, so it must be
                // readable as well.
                EXPECT_TRUE(parseJSON(content.str()));
            } else {
                // Stream fixtures hold a line that is not JSON on purpose; agreement is the point.
                std::string line;
                // The line feed is taken off, and a blank line is compared as an empty text, which
                // both readers must refuse.
                while (std::getline(content, line))
                    expectAgreement(line);
            }
        }
    }
    // Without this the test would pass with nothing compared if the filters above let no file
    // through.
    EXPECT_GT(files, 5u);
}

// JSON texts of every shape the rules care about: odd spacing, escapes, number forms (long
// integers and exponents too), repeated and unsorted keys, deep nesting.
class TextSource {
public:
    explicit TextSource(std::uint64_t seed) : m_random(seed) {}

    // What this gives is correct JSON by its syntax. The one reason for a refusal is a number that
    // is too large for a double.
    std::string next() {
        std::string text;
        space(text);
        value(text, 0);
        space(text);
        return text;
    }

    std::mt19937_64& random() { return m_random; }

private:
    // The bound must not be 0, as it is the divisor.
    std::size_t pick(std::size_t n) { return static_cast<std::size_t>(m_random() % n); }

    void space(std::string& text) {
        static const char* spaces[] = {"", "", "", " ", "\n", "\t ", "\r\n  "};
        text += spaces[pick(std::size(spaces))];
    }

    void value(std::string& text, int depth) {
        // Below depth 6 only the kinds without children are left, so containers sit at depths 0 to
        // 6 and the recursion ends with scalars at 7, far from the limit of 512 levels.
        switch (pick(depth > 6 ? 5 : 8)) {
        case 0: text += "null"; return;
        case 1: text += pick(2) ? "true" : "false"; return;
        case 2:
        case 3: number(text); return;
        case 4: string(text); return;
        case 5:
        case 6: {
            text += '{';
            for (std::size_t n = pick(6), i = 0; i < n; ++i) {
                if (i)
                    text += ',';
                space(text);
                // At most two pieces, and none in a third of the draws, so an object often repeats
                // a key, the empty one above all.
                string(text, 3);
                space(text);
                text += ':';
                space(text);
                value(text, depth + 1);
                space(text);
            }
            text += '}';
            return;
        }
        default: {
            text += '[';
            for (std::size_t n = pick(6), i = 0; i < n; ++i) {
                if (i)
                    text += ',';
                space(text);
                value(text, depth + 1);
                space(text);
            }
            text += ']';
        }
        }
    }

    void number(std::string& text) {
        static const char* samples[] = {"0", "-0", "1", "-1", "9007199254740993", "9223372036854775807",
                                        "9223372036854775808", "-9223372036854775808", "-9223372036854775809",
                                        "18446744073709551615", "18446744073709551616", "123456789012345678901234567890",
                                        "0.1", "-2.5", "1e2", "1E+2", "1e-2", "-0.0", "1.7976931348623157e308",
                                        "5e-324", "2e-324", "1e400", "-1e400", "1e-400", "0.000001", "1.5e300"};
        // Half of the numbers are samples from the edges: around 2^53, 2^63 and 2^64 and at both
        // ends of the double range. The others are put together from random digits.
        if (pick(2)) {
            text += samples[pick(std::size(samples))];
            return;
        }
        if (pick(3) == 0)
            text += '-';
        // to_string writes no leading zeros, which JSON forbids in the whole part.
        text += std::to_string(pick(1000000));
        if (pick(2))
            text += "." + std::to_string(pick(100000));
        // Exponents reach 329, past both ends of the double range: 7e+320 makes the text refused,
        // while 7e-329 is read as zero.
        if (pick(3) == 0)
            text += (pick(2) ? "e" : "E") + std::string(pick(2) ? "-" : "+") + std::to_string(pick(330));
    }

    void string(std::string& text, std::size_t maxPieces = 8) {
        // Escapes are spelled out with a backslash, and no piece holds a raw control character
        // below 0x20 or half a surrogate pair, so any sequence of pieces is a valid string.
        static const char* pieces[] = {"a", "b", "key", " ", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                       "\\n", "\\\"", "\\\\", "\\/", "\\u00e9", "\\u0000", "\\ud83d\\ude00",
                                       "\\uFFFF", "\\b\\f\\r\\t", "~", "\x7F"};
        text += '"';
        for (std::size_t n = pick(maxPieces), i = 0; i < n; ++i)
            text += pieces[pick(std::size(pieces))];
        text += '"';
    }

    std::mt19937_64 m_random;
};

TEST(JSONReader, AgreesWithTheReferenceOnGeneratedTexts) {
    TextSource source(0x5eed'7e57);
    // The mangling draws from the same generator as the texts, so a change to either one alters
    // the rounds that follow.
    auto& random = source.random();
    for (int round = 0; round < 4000; ++round) {
        std::string text = source.next();
        ASSERT_NO_FATAL_FAILURE(expectAgreement(text));
        // Catches a refusal that both readers share, which agreement alone would let pass.
        ASSERT_TRUE(parseJSON(text) || failureOf(text)->reason == Reason::numberTooLarge)
            << testing::PrintToString(text);
        // Then the same text mangled: a byte changed, dropped, doubled, or the text cut short.
        for (int change = 0; change < 4 && !text.empty(); ++change) {
            // Starts from the good text again, so a mangled text is one change away from it and
            // not the sum of several.
            std::string mangled = text;
            std::size_t at = random() % mangled.size();
            switch (random() % 4) {
            // The new byte may equal the old one or leave the text valid, so agreement is checked
            // here and not refusal.
            case 0: mangled[at] = static_cast<char>(random() % 256); break;
            case 1: mangled.erase(at, 1); break;
            case 2: mangled.insert(at, 1, mangled[at]); break;
            default: mangled.resize(at); break;
            }
            ASSERT_NO_FATAL_FAILURE(expectAgreement(mangled));
        }
    }
}

TEST(JSONReader, ReadsWhatTheWriterWrote) {
    TextSource source(0xc0ffee);
    for (int round = 0; round < 1000; ++round) {
        auto value = parseJSON(source.next());
        // Texts with a number that is too large have no value to write and are passed over.
        if (!value)
            continue;
        auto text = encodeJSON(*value);
        auto again = parseJSON(text);
        ASSERT_TRUE(again) << text;
        // Compares the texts, not the values: writing what was read back from the writer must give
        // the same bytes.
        EXPECT_EQ(encodeJSON(*again), text);
    }
}

// The runner's value of a node, to compare what two readings saw.
JSON valueOf(const JSONNode& node) {
    // Builds a JSON value that can be compared with ==, going down through the children; the depth
    // of the recursion is that of the text, which the reader limits.
    switch (node.kind()) {
    case JSONNode::Kind::null:
        return nullptr;
    case JSONNode::Kind::boolean:
        return node.boolean();
    case JSONNode::Kind::number:
        return node.number();
    case JSONNode::Kind::string:
        return node.string();
    case JSONNode::Kind::array: {
        JSON::Array elements;
        for (const auto& element : node.elements())
            elements.push_back(valueOf(element));
        return elements;
    }
    case JSONNode::Kind::object: {
        JSON::Object members;
        // emplace keeps the first of equal keys, but members() gives a repeated key once, so
        // nothing is lost here.
        for (const auto& [key, member] : node.members())
            members.emplace(std::string(key), valueOf(member));
        return members;
    }
    }
    // The switch has no default, so a compiler can warn when a kind is added; a kind without a
    // case would come out as null.
    return nullptr;
}

// A text whose buffer has room after it is read where it lies: whatever those bytes hold (digits
// that could lengthen a last number, quotes, brackets), the reading is the one of a copy.
TEST(JSONReader, ReadsAPaddedTextAsItReadsACopy) {
    // The byte order mark and the 7 are two literals because a hex escape would take the digit as
    // part of itself.
    std::vector<std::string> texts = {"1", "-0.5e3", "true", "null", "\"a\"", "[1,2]", "{\"a\":12}", "[1", "\"ab",
                                      "12345678901234567890123", "\xEF\xBB\xBF" "7", "", " "};
    TextSource source(0xfadded);
    for (int round = 0; round < 500; ++round) {
        std::string text = source.next();
        // A beginning of random length, from nothing to the whole text, adds texts that break off
        // anywhere. It has to be taken before the text is moved into the list.
        texts.push_back(text.substr(0, source.random()() % (text.size() + 1)));
        texts.push_back(std::move(text));
    }
    for (const auto& text : texts) {
        for (char junk : {'9', '"', ']', 'e', '\0'}) {
            SCOPED_TRACE(testing::PrintToString(text) + " followed by " + testing::PrintToString(std::string(1, junk)));
            std::string padded;
            // Reserving first gives the buffer room for the text and the padding. Shrinking the
            // size afterwards does not give that room up, so the junk stays in the buffer behind
            // the terminating NUL.
            padded.reserve(text.size() + jsonReadPadding);
            padded.assign(text);
            padded.append(jsonReadPadding, junk);
            padded.resize(text.size());
            // Asserted first, since the reading in place is put to the test only if the room after
            // the text is recognised.
            ASSERT_EQ(paddingOf(padded), JSONTextPadding::readable);
            JSONReadFailure copiedFailure, paddedFailure;
            auto copied = JSONDocument::read(text, copiedFailure);
            auto inPlace = JSONDocument::read(padded, paddedFailure, paddingOf(padded));
            ASSERT_EQ(inPlace.has_value(), copied.has_value());
            if (copied) {
                EXPECT_EQ(valueOf(inPlace->root()), valueOf(copied->root()));
            } else {
                // Reason and place must match too, so the bytes behind the text may not move a
                // fault.
                EXPECT_EQ(paddedFailure.reason, copiedFailure.reason);
                EXPECT_EQ(paddedFailure.byte, copiedFailure.byte);
            }
        }
    }
}

// Texts past 2 MiB are read by a parser of their own, which is dropped once it has read them:
// their values, their faults and the documents read beside them are as for any text.
TEST(JSONReader, ReadsLargeTextsAsItReadsSmallOnes) {
    TextSource source(0x1a7e);
    std::string large = "[";
    // 5 << 19 is 2621440 bytes, or 2.5 MiB, which is safely past the 2 MiB mark.
    while (large.size() < (std::size_t{5} << 19)) {
        std::string element = source.next();
        // One element with a number that is too large would make the whole array unreadable.
        if (!parseJSON(element))
            continue;
        large += element;
        large += ',';
    }
    // The loop leaves a comma at the end, so one more value must follow before the bracket. A long
    // integer is chosen, which the checks below look for as the last element.
    large += "123456789012345678901234567890]";
    ASSERT_NO_FATAL_FAILURE(expectAgreement(large));
    ASSERT_TRUE(parseJSON(large));

    JSONReadFailure failure;
    // Read before the large text and looked at after it, to show that the large reading leaves an
    // older document alone; the one read afterwards shows that small texts still work.
    auto small = JSONDocument::read(R"({"small":[1,2]})", failure);
    auto document = JSONDocument::read(large, failure);
    ASSERT_TRUE(small && document);
    EXPECT_EQ(valueOf(document->root()), *parseJSON(large));
    auto after = JSONDocument::read(R"(["after"])", failure);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->root().elements()[0].string(), "after");
    EXPECT_EQ(small->root().members()[0].second.elements()[1].number(), 2.0);
    EXPECT_EQ(document->root().elements().back().number(), 1.2345678901234568e29);

    // A fault near the end of a large text is placed as in a small one.
    std::string broken = large;
    // Turns the end into ",]]". If the large text has n bytes, the comma becomes byte n and the
    // faulted bracket n + 1; the broken text has n + 2 bytes, so the place is its size less one.
    broken.insert(broken.size() - 1, ",]");
    auto refused = failureOf(broken);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->reason, Reason::notJSON);
    EXPECT_EQ(refused->byte, broken.size() - 1);
    EXPECT_FALSE(parseJSON(broken));
}

}
}
