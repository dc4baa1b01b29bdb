/*
 * Checks the rules that decode and encode apply to records: which fields may be missing, which
 * values fit a field, what text is refused and what is written. Tables feed JSON text or
 * ready-made records through the two functions, and failures are judged by the path and message of
 * the RecordError thrown. Sample supplies field kinds for the integer, nullable, ordering and
 * hashing tests, while ErrorBody, ConnectRequest and ProductEvent stand for real bodies. Reading
 * is strict about types and UTF-8 but lenient about unknown keys and unknown enumeration texts;
 * writing repairs bad UTF-8 and refuses numbers JSON cannot hold.
 */
#include "contracts/RecordCoding.h"

#include "contracts/Enumerations.h"
#include "contracts/ServiceRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <unordered_set>

namespace tessaront {

// A record holding the field kinds the service records use only here and there, so that every
// kind is exercised in one place.
struct Sample {
    // Not optional, so it is written even when nobody set it: an untouched Sample encodes with
    // count 0.
    std::int64_t count = 0;
    std::optional<double> ratio;
    // Two layers give three states on writing: an empty optional leaves the key out, a
    // JSONNullable holding null writes null, and one holding a value writes the value. Reading
    // cannot tell the first two apart and gives an empty optional for both.
    std::optional<JSONNullable<std::int64_t>> limit;
    std::optional<JSONNullable<ToolMode>> mode;
    std::optional<std::map<std::string, JSONValue>> data;

    // Ties each JSON key to its member. Without KeyOrder::sorted the keys are written in the order
    // listed here, so moving an entry changes the expected texts below.
    static constexpr auto fields() {
        return std::tuple{field("count", &Sample::count), field("ratio", &Sample::ratio), field("limit", &Sample::limit),
                          field("mode", &Sample::mode), field("data", &Sample::data)};
    }
};

namespace {

// Passes only if decode throws a RecordError whose path equals the given one; any other exception
// leaves the helper uncaught. An empty path means that the body itself was refused, not a field or
// element in it.
template <typename T>
void expectReadFails(std::string_view text, std::string_view path) {
    try {
        (void)decode<T>(text);
        ADD_FAILURE() << "read succeeded";
    } catch (const RecordError& error) {
        EXPECT_EQ(error.path(), path) << error.message();
        EXPECT_FALSE(error.message().empty());
    }
}

TEST(RecordCodingTest, OptionalFieldIsNoneWhenAbsentOrNullAndLeftOutOnWriting) {
    struct Case {
        std::string_view name;
        std::string_view text;
        std::optional<std::string> message;
        std::string_view written;
    };
    // The null row does not come back as it was read: null becomes none, and none is left out on
    // writing.
    const Case cases[] = {
        {"absent", R"({"error":"paused"})", std::nullopt, R"({"error":"paused"})"},
        {"null", R"({"error":"paused","message":null})", std::nullopt, R"({"error":"paused"})"},
        {"value", R"({"error":"paused","message":"Later."})", "Later.", R"({"error":"paused","message":"Later."})"},
        {"empty value", R"({"error":"paused","message":""})", "", R"({"error":"paused","message":""})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto body = decode<ErrorBody>(c.text);
        EXPECT_EQ(body.error, "paused");
        EXPECT_EQ(body.message, c.message);
        EXPECT_EQ(encode(body), c.written);
    }
}

TEST(RecordCodingTest, RequiredFieldMustHoldAValueOfItsType) {
    struct Case {
        std::string_view name;
        std::string_view text;
        std::string_view path;
    };
    // Optional allows a field to be absent or null, not to hold another type, so message set to
    // false fails under its own key. Where the body is no object there is no key to name, and the
    // path stays empty.
    const Case cases[] = {
        {"missing", R"({"message":"x"})", "error"},
        {"null", R"({"error":null})", "error"},
        {"number for string", R"({"error":3})", "error"},
        {"object for string", R"({"error":{}})", "error"},
        {"optional of the wrong type", R"({"error":"x","message":false})", "message"},
        {"not an object", R"(["error"])", ""},
        {"null body", "null", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectReadFails<ErrorBody>(c.text, c.path);
    }
}

TEST(RecordCodingTest, UnknownKeysAreIgnored) {
    // Keys match by exact case. Error with a capital is just another unknown key, so its text must
    // not replace no_roles although it comes later.
    auto body = decode<ErrorBody>(R"({"extra":[1,{"deep":null}],"error":"no_roles","Error":"other"})");
    EXPECT_EQ(body.error, "no_roles");
    EXPECT_EQ(body.message, std::nullopt);
}

TEST(RecordCodingTest, FailureNamesThePathOfTheFailingPlace) {
    // Indexes count from zero: the number 7 is the second scope, hence scopes[1].
    expectReadFails<ConnectRequest>(
        R"({"id":"r","clientName":"c","clientHost":"h","scopes":["tessaront:read",7],"expiresAt":"t"})", "scopes[1]");
    // With a list at the top the path starts at the index, with no name before it; the second
    // record lacks its error key.
    expectReadFails<std::vector<ErrorBody>>(R"([{"error":"a"},{"message":"b"}])", "[1].error");
    // The nested data is valid and read first. The path must then name occurredAt alone, with
    // nothing left over from the levels inside data.
    expectReadFails<ProductEvent>(R"({"type":"t","data":{"a key":1,"b":{"c":[1,2]}}, "occurredAt":5})",
                                  "occurredAt");
}

TEST(RecordCodingTest, IntegerFieldsTakeOnlyWholeNumbersWithinSixtyFourBits) {
    struct Case {
        std::string_view name;
        std::string_view number;
        std::optional<std::int64_t> expected;
    };
    // The value decides, not the spelling: 3.0 and 1e2 are whole and give 3 and 100, while 3.5 is
    // refused instead of being cut to 3. The largest value must arrive exactly, which rules out a
    // detour through double, where 9223372036854775807 would round up to 9223372036854775808 and
    // no longer fit.
    const Case cases[] = {
        {"small", "3", 3},
        {"negative", "-42", -42},
        {"written with a point", "3.0", 3},
        {"written with an exponent", "1e2", 100},
        {"largest", "9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"smallest", "-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"fraction", "3.5", std::nullopt},
        {"tiny fraction", "0.001", std::nullopt},
        {"one beyond the largest", "9223372036854775808", std::nullopt},
        {"one beyond the smallest", "-9223372036854775809", std::nullopt},
        {"beyond 64 bits", "18446744073709551616", std::nullopt},
        {"huge with exponent", "1e300", std::nullopt},
        {"string", "\"3\"", std::nullopt},
        {"boolean", "true", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto text = std::string(R"({"count":)") + std::string(c.number) + "}";
        if (c.expected) {
            EXPECT_EQ(decode<Sample>(text).count, *c.expected);
        } else {
            expectReadFails<Sample>(text, "count");
        }
    }
}

TEST(RecordCodingTest, IntegersAndNumbersAreWrittenAsTheyRead) {
    // The smallest integer has no positive counterpart in 64 bits, so a writer that negates before
    // printing would overflow. For 0.1, which no double holds exactly, the short text is expected,
    // and it must read back as the same double.
    Sample sample{.count = std::numeric_limits<std::int64_t>::min(), .ratio = 0.1};
    auto text = encode(sample);
    EXPECT_EQ(text, R"({"count":-9223372036854775808,"ratio":0.1})");
    EXPECT_EQ(decode<Sample>(text), sample);
}

TEST(RecordCodingTest, OpenEnumerationKeepsAnyStringAndRefusesOtherKinds) {
    struct Case {
        std::string_view name;
        std::string_view text;
        // None marks a row whose text must be refused; known is not looked at then.
        std::optional<std::string> raw;
        bool known;
    };
    const Case cases[] = {
        {"known", R"("needs_approval")", "needs_approval", true},
        {"unknown", R"("ask_twice")", "ask_twice", false},
        {"other capitals", R"("Always_Allow")", "Always_Allow", false},
        {"padded", R"(" blocked")", " blocked", false},
        {"empty", R"("")", "", false},
        {"number", "1", std::nullopt, false},
        {"object", R"({"mode":"blocked"})", std::nullopt, false},
        {"null", "null", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.raw) {
            expectReadFails<ToolMode>(c.text, "");
            continue;
        }
        auto mode = decode<ToolMode>(c.text);
        EXPECT_EQ(mode.rawValue(), *c.raw);
        EXPECT_EQ(mode.isKnown(), c.known);
        // The text received goes out unchanged, with its capitals and leading blank, whether or
        // not the value is known.
        EXPECT_EQ(encode(mode), c.text);
    }
    EXPECT_EQ(decode<ToolMode>(R"("needs_approval")"), ToolMode::needsApproval);
    EXPECT_NE(ToolMode("Blocked"), ToolMode::blocked);
}

TEST(RecordCodingTest, NullablePatchWritesNullOrTheValueAndReadsNullAsNone) {
    struct Case {
        std::string_view name;
        Sample sample;
        std::string_view written;
    };
    const Case cases[] = {
        {"left none", Sample{}, R"({"count":0})"},
        {"patch of none", Sample{.mode = JSONNullable<ToolMode>::patch(std::nullopt)}, R"({"count":0,"mode":null})"},
        {"patch of a value", Sample{.mode = JSONNullable<ToolMode>::patch(ToolMode::blocked)},
         R"({"count":0,"mode":"blocked"})"},
        {"integer null", Sample{.limit = JSONNullable<std::int64_t>::null()}, R"({"count":0,"limit":null})"},
        {"integer value", Sample{.limit = JSONNullable<std::int64_t>(25)}, R"({"count":0,"limit":25})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(encode(c.sample), c.written);
    }

    // On reading, an explicit null and an absent key give the same none.
    EXPECT_EQ(decode<Sample>(R"({"count":0,"mode":null,"limit":null})"), Sample{});
    // An empty optional would not equal a JSONNullable, so this also shows that the key was taken
    // in.
    EXPECT_EQ(decode<Sample>(R"({"count":0,"limit":7})").limit, JSONNullable<std::int64_t>(7));
    // The nullable wrapper does not loosen the type inside it: 1.5 is no integer and 3 is no
    // string, and both are reported under the field's key.
    expectReadFails<Sample>(R"({"count":0,"limit":1.5})", "limit");
    expectReadFails<Sample>(R"({"count":0,"mode":3})", "mode");

    EXPECT_TRUE(JSONNullable<ToolMode>::patch(std::nullopt).isNull());
    EXPECT_EQ(JSONNullable<ToolMode>::patch(ToolMode::blocked).value(), ToolMode::blocked);
    EXPECT_NE(JSONNullable<ToolMode>::null(), JSONNullable<ToolMode>(ToolMode("")));
}

TEST(RecordCodingTest, SortedKeysOrderEveryLevel) {
    Sample sample{.count = 1,
                  .ratio = 2,
                  .limit = JSONNullable<std::int64_t>::null(),
                  .data = JSONValue::Object{{"z", JSONValue(1)}, {"a", JSONValue(JSONValue::Object{{"y", nullptr}, {"b", true}})}}};
    // Sorting reaches the record's own keys as well, so data moves ahead of limit and ratio.
    EXPECT_EQ(encode(sample, KeyOrder::sorted),
              R"({"count":1,"data":{"a":{"b":true,"y":null},"z":1},"limit":null,"ratio":2})");
    // The record's keys now follow fields(), but those inside data are in alphabetical order in
    // both modes: z was listed first and is still written after a.
    EXPECT_EQ(encode(sample), R"({"count":1,"ratio":2,"limit":null,"data":{"a":{"b":true,"y":null},"z":1}})");
}

TEST(RecordCodingTest, NumberWithoutJSONFormMakesWritingFail) {
    const double numbers[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity()};
    for (double number : numbers) {
        SCOPED_TRACE(number);
        // JSON has no form for NaN or the infinities. Writing must throw even when the number sits
        // deep inside a list, since putting null in its place would change the data unnoticed.
        EXPECT_THROW((void)encode(Sample{.ratio = number}), RecordError);
        EXPECT_THROW((void)encode(JSONValue(JSONValue::Array{JSONValue(1), JSONValue(number)})), RecordError);
        // Errors on writing carry a path just as those on reading do: the number is element 0 of
        // values, inside data.
        try {
            (void)encode(ProductEvent{.type = "t", .data = JSONValue::Object{{"values", JSONValue::Array{number}}}});
            ADD_FAILURE() << "writing succeeded";
        } catch (const RecordError& error) {
            EXPECT_EQ(error.path(), "data.values[0]");
        }
    }
}

TEST(RecordCodingTest, TextThatIsNotJSONFailsWithoutQuotingIt) {
    struct Case {
        std::string_view name;
        std::string text;
    };
    // The whole text must be valid JSON, even where no field would use it: 1e400 sits under n,
    // outside error and message, yet is beyond the range of double and fails the body. The bytes
    // C0 AF spell a slash in two bytes instead of one, and ED A0 80 is U+D800, half of a surrogate
    // pair, so UTF-8 allows neither.
    const Case cases[] = {
        {"empty", ""},
        {"truncated", R"({"error":"secret-tok)"},
        {"trailing text", R"({"error":"x"} extra)"},
        {"comment", "{/* no */\"error\":\"x\"}"},
        {"invalid UTF-8 in a value", "{\"error\":\"caf\xC3\"}"},
        {"invalid UTF-8 in a key", "{\"err\xFFor\":\"x\"}"},
        {"overlong UTF-8", "{\"error\":\"\xC0\xAF\"}"},
        {"encoded surrogate", "{\"error\":\"\xED\xA0\x80\"}"},
        {"lone surrogate escape", R"({"error":"\ud800"})"},
        {"number too large", R"({"error":"x","n":1e400})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)decode<ErrorBody>(c.text);
            ADD_FAILURE() << "read succeeded";
        } catch (const RecordError& error) {
            // The truncated row is the one that holds this word. A message quoting the text around
            // the error would carry body content to wherever errors are shown; for the other rows
            // the point is that a RecordError is thrown at all.
            EXPECT_EQ(error.message().find("secret"), std::string::npos) << error.message();
        }
    }
}

TEST(RecordCodingTest, NestingBeyondTheLimitFailsWithoutCrashing) {
    // Builds balanced brackets, so depth is the only thing wrong with the text: nested(3, '[',
    // ']') gives [[[]]].
    auto nested = [](int depth, char open, char close) {
        return std::string(depth, open) + std::string(depth, close);
    };
    // The limit is inclusive: exactly maxNestingDepth levels are read, and one more is refused.
    EXPECT_NO_THROW((void)decode<JSONValue>(nested(maxNestingDepth, '[', ']')));
    EXPECT_THROW((void)decode<JSONValue>(nested(maxNestingDepth + 1, '[', ']')), RecordError);
    // A reader that recursed first and counted later could run out of stack here, so the depth has
    // to be checked on the way down.
    EXPECT_THROW((void)decode<JSONValue>(nested(100000, '[', ']')), RecordError);

    std::string objects;
    // Objects count towards the limit as arrays do. One level too many is opened, the innermost
    // holds 1, and the same number of braces closes them.
    for (int level = 0; level < maxNestingDepth + 1; ++level)
        objects += R"({"a":)";
    objects += "1" + std::string(maxNestingDepth + 1, '}');
    EXPECT_THROW((void)decode<JSONValue>(objects), RecordError);
    // Free-form data inside a record is held to the limit too. The 600 is fixed, so raising
    // maxNestingDepth beyond it calls for a larger number here.
    EXPECT_THROW((void)decode<ProductEvent>(R"({"type":"t","data":{"x":)" + nested(600, '[', ']') + "}}"),
                 RecordError);
}

TEST(RecordCodingTest, StringsAreEscapedAndRepairedOnWriting) {
    struct Case {
        std::string_view name;
        std::string text;
        std::string_view written;
    };
    // Bad UTF-8 is refused on reading but replaced on writing. FF becomes EF BF BD, the
    // replacement character U+FFFD; E2 82, the start of a three-byte sequence, becomes two of
    // them, one for each stray byte.
    const Case cases[] = {
        {"quote and backslash", "a\"b\\c", R"("a\"b\\c")"},
        {"controls", "\n\t\r\b\f\x01\x1f", R"("\n\t\r\b\f\u0001\u001f")"},
        {"slash and non-ASCII stay", "a/é😀\x7f", "\"a/é😀\x7f\""},
        {"invalid byte repaired", "a\xFFz", "\"a\xEF\xBF\xBDz\""},
        {"cut sequence repaired", "a\xE2\x82", "\"a\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto written = encode(ErrorBody{.error = c.text});
        EXPECT_EQ(written, std::string(R"({"error":)") + std::string(c.written) + "}");
        // Without the repair, the invalid bytes would make our own output unreadable to decode.
        EXPECT_NO_THROW((void)decode<ErrorBody>(written));
    }
}

TEST(RecordCodingTest, EqualValuesHashAlike) {
    struct Case {
        std::string_view name;
        Sample a;
        Sample b;
        bool equal;
    };
    // None and null are unequal although reading folds them together, because they are written
    // differently: one leaves the key out, the other writes null.
    const Case cases[] = {
        {"same", Sample{.count = 2, .ratio = 1.5}, Sample{.count = 2, .ratio = 1.5}, true},
        {"zero and minus zero", Sample{.ratio = 0.0}, Sample{.ratio = -0.0}, true},
        {"none against zero", Sample{}, Sample{.ratio = 0.0}, false},
        {"none against null", Sample{}, Sample{.limit = JSONNullable<std::int64_t>::null()}, false},
        {"null against value", Sample{.limit = JSONNullable<std::int64_t>::null()},
         Sample{.limit = JSONNullable<std::int64_t>(0)}, false},
        {"data key order", Sample{.data = JSONValue::Object{{"a", 1}, {"b", 2}}},
         Sample{.data = JSONValue::Object{{"b", 2}, {"a", 1}}}, true},
        {"data values differ", Sample{.data = JSONValue::Object{{"a", 1}}}, Sample{.data = JSONValue::Object{{"a", 2}}},
         false},
        {"unknown enumeration values", Sample{.mode = JSONNullable<ToolMode>(ToolMode("x"))},
         Sample{.mode = JSONNullable<ToolMode>(ToolMode("x"))}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a == c.b, c.equal);
        // Only equal samples are held to equal hashes; unequal ones are free to collide.
        if (c.equal) {
            EXPECT_EQ(std::hash<Sample>{}(c.a), std::hash<Sample>{}(c.b));
        }
    }

    std::unordered_set<ConnectRequest> requests;
    ConnectRequest request{.id = "r", .scopes = {McpScope::tessarontRead, McpScope("tessaront:admin")}};
    requests.insert(request);
    // The copy that went through JSON must equal the original and hash like it, unknown scope
    // included, or the set would end up with two entries.
    requests.insert(decode<ConnectRequest>(encode(request)));
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(std::hash<ToolMode>{}(ToolMode::blocked), std::hash<ToolMode>{}(ToolMode("blocked")));
}

}
}
