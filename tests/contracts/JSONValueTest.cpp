/*
 * Checks how JSONValue is read, written, compared and hashed. Most checks go through decode and
 * encode, so reader, value and writer are exercised together, while many expected values are built
 * directly. Numbers are held as doubles, which shapes the precision, zero and NaN checks; hashes
 * are checked against equality, since equal values must hash alike.
 */
#include "contracts/JSONValue.h"

#include "contracts/RecordCoding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tessaront {
namespace {

TEST(JSONValueTest, ReadsEveryCaseAndWritesItBack) {
    struct Case {
        std::string_view name;
        std::string_view text;
        JSONValue expected;
        std::string_view written;
    };
    const Case cases[] = {
        {"integer is a number", "3", JSONValue(3.0), "3"},
        {"fraction", "-2.5", JSONValue(-2.5), "-2.5"},
        {"exponent", "1E3", JSONValue(1000.0), "1000"},
        {"true is a boolean", "true", JSONValue(true), "true"},
        {"false", "false", JSONValue(false), "false"},
        {"string of digits stays a string", R"("3")", JSONValue("3"), R"("3")"},
        {"null", "null", JSONValue(), "null"},
        {"empty array", "[]", JSONValue(JSONValue::Array{}), "[]"},
        {"empty object", "{}", JSONValue(JSONValue::Object{}), "{}"},
        {"nulls inside stay", R"([null,{"a":null}])",
         JSONValue(JSONValue::Array{JSONValue(), JSONValue(JSONValue::Object{{"a", nullptr}})}), R"([null,{"a":null}])"},
        {"white space", " { \"b\" : [ 1 , true ] } ",
         JSONValue(JSONValue::Object{{"b", JSONValue(JSONValue::Array{1, true})}}), R"({"b":[1,true]})"},
        {"escapes", R"("a\u00e9\n\"")", JSONValue("a\xC3\xA9\n\""), R"("aé\n\"")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto value = decode<JSONValue>(c.text);
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(value.kind(), c.expected.kind());
        EXPECT_EQ(encode(value), c.written);
    }
}

TEST(JSONValueTest, IntegersBeyondDoublePrecisionTakeTheNearestDouble) {
    // Doubles are two apart from 9007199254740992 on, so this odd number lies halfway between two
    // of them and goes to the even neighbour below.
    EXPECT_EQ(decode<JSONValue>("9007199254740993"), JSONValue(9007199254740992.0));
    EXPECT_EQ(decode<JSONValue>("18446744073709551617"), JSONValue(18446744073709551616.0));
    // The digits are not pinned, only that they read back as the same double.
    auto written = encode(JSONValue(123456789012345678.0));
    EXPECT_EQ(decode<JSONValue>(written), JSONValue(123456789012345678.0));
}

TEST(JSONValueTest, NumbersCompareAsDoubles) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(JSONValue(0.0), JSONValue(-0.0));
    // The two zeros are equal but differ in their sign bit, so hashing the raw bits would break
    // this.
    EXPECT_EQ(hashValue(JSONValue(0.0)), hashValue(JSONValue(-0.0)));
    EXPECT_EQ(decode<JSONValue>("-0.0"), JSONValue(0));
    EXPECT_NE(JSONValue(nan), JSONValue(nan));
    EXPECT_NE(JSONValue(1), JSONValue(true));
    EXPECT_NE(JSONValue(1), JSONValue("1"));
    EXPECT_NE(JSONValue(), JSONValue(false));
}

TEST(JSONValueTest, HashFollowsEqualityAndIgnoresKeyOrder) {
    auto a = decode<JSONValue>(R"({"x":[1,2,{"k":null}],"y":"z","w":{}})");
    auto b = decode<JSONValue>(R"({"w":{},"y":"z","x":[1,2,{"k":null}]})");
    EXPECT_EQ(a, b);
    EXPECT_EQ(hashValue(a), hashValue(b));
    EXPECT_EQ(std::hash<JSONValue>{}(a), hashValue(b));

    // Values that differ only in shape should rarely collide; these would if the kind were left
    // out of the hash or arrays were hashed as sets.
    const JSONValue different[] = {
        JSONValue(), JSONValue(false), JSONValue(0), JSONValue(""), JSONValue(JSONValue::Array{}),
        JSONValue(JSONValue::Object{}), decode<JSONValue>("[1,2]"), decode<JSONValue>("[2,1]"),
        decode<JSONValue>(R"({"a":1,"b":2})"), decode<JSONValue>(R"({"a":2,"b":1})"),
    };
    // Starting j at i + 1 takes each pair once: ten values give 45 pairs. Unequal values may share
    // a hash by rule, so a collision here means a weaker hash, not a broken one.
    for (std::size_t i = 0; i < std::size(different); ++i)
        for (std::size_t j = i + 1; j < std::size(different); ++j) {
            SCOPED_TRACE(encode(different[i]) + " against " + encode(different[j]));
            EXPECT_NE(different[i], different[j]);
            EXPECT_NE(hashValue(different[i]), hashValue(different[j]));
        }
}

}
}
