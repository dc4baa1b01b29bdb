// The record coder reading through the one JSON reader: repeated keys, the order in which faults
// are found, exact integers, and the reader's failures as record errors.
#include "contracts/RecordCoding.h"
#include "contracts/ServiceRecords.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace tessaront {
namespace {

using Counts = std::map<std::string, std::int64_t>;

// Hands back the error so that a test can look at its path or message. If the read succeeds, the
// failure is recorded and an empty error returned, so the caller's own comparison still runs.
// Exceptions of other types pass through.
template <typename T>
RecordError readError(std::string_view text) {
    try {
        (void)decode<T>(text);
    } catch (const RecordError& error) {
        return error;
    }
    ADD_FAILURE() << "read succeeded";
    return RecordError("", "");
}

TEST(RecordReadingTest, ARepeatedKeyCountsOnceWithItsLastValue) {
    EXPECT_EQ(decode<ErrorBody>(R"({"error":"first","error":"last"})").error, "last");
    // The wrongly typed 3 is no fault, because a later value replaces it before the field is read.
    EXPECT_EQ(decode<ErrorBody>(R"({"error":3,"error":"last"})").error, "last");
    EXPECT_EQ(readError<ErrorBody>(R"({"error":"first","error":3})").path(), "error");
    EXPECT_EQ(decode<Counts>(R"({"b":1,"a":2,"b":3})"), (Counts{{"a", 2}, {"b", 3}}));
    // The later object replaces the array whole, and the rule holds inside it too: x ends as true.
    EXPECT_EQ(decode<JSONValue>(R"({"k":[1],"k":{"x":null,"x":true}})"),
              JSONValue(JSONValue::Object{{"k", JSONValue(JSONValue::Object{{"x", true}})}}));
}

TEST(RecordReadingTest, FaultsAreFoundInTheSameOrderAsBefore) {
    struct Case { const char* name; std::string text; std::string message; };
    // Byte positions count from 1: in {"n":1,} the stray brace is the eighth byte. Of 600 opening
    // brackets, the 513th is the first beyond the limit. 9223372036854775808 is one more than the
    // largest signed 64-bit value.
    const Case cases[] = {
        // An object of values is read in the byte order of its keys, whatever the text's order.
        {"the first key in byte order", R"({"b":"x","a":"y"})", "Could not read a: an integer is due, not a string."},
        {"a fraction", R"({"n":2.5})", "Could not read n: a whole number is due, not one with a fraction."},
        {"beyond the 64-bit range", R"({"n":9223372036854775808})",
         "Could not read n: an integer within the 64-bit signed range is due."},
        {"beyond 64 bits", R"({"n":-123456789012345678901234567890})",
         "Could not read n: an integer within the 64-bit signed range is due."},
        {"not an object", "[1]", "Could not read the JSON value: an object is due, not an array."},
        {"not JSON", R"({"n":1,})", "The text is not valid JSON (at byte 8)."},
        {"too deep", std::string(600, '['), "The JSON text nests deeper than 512 levels (at byte 513)."},
        {"too large", R"({"n":1e999})", "The JSON text holds a number too large to read (at byte 6)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readError<Counts>(c.text).message(), c.message);
    }
}

TEST(RecordReadingTest, IntegerLiteralsAreExactToSixtyFourBits) {
    // This is 2^53 + 1, which a double can't hold, so a reader going through double would give a
    // neighbouring number.
    EXPECT_EQ(decode<Counts>(R"({"n":9007199254740993})").at("n"), 9007199254740993);
    EXPECT_EQ(decode<Counts>(R"({"n":-9007199254740993})").at("n"), -9007199254740993);
    EXPECT_EQ(decode<Counts>(R"({"n":9007199254740992.0})").at("n"), 9007199254740992);
    // Written with a decimal point, 2^53 is still taken as an integer above, but 2^53 + 2 is
    // refused although it has no fraction.
    EXPECT_EQ(readError<Counts>(R"({"n":9007199254740994.0})").path(), "n");
}

}
}
