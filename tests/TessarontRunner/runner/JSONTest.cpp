// Test label: contracts
#include "TessarontRunner/runner/JSON.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tessaront {
namespace {

// Rows pin the JavaScript number-to-string rule: plain digits from 1e-6 up to just below 1e21, an
// exponent outside that range, so 1e-6 gives 0.000001 but 1e-7 stays 1e-7. Negative zero loses its
// sign, and non-finite values, which JSON cannot write, become null.
TEST(JSONNumberText, MatchesTheECMAScriptRule) {
    struct Case { const char* name; double number; const char* text; };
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(jsonNumberText(c.number), c.text);
    }
}

TEST(JSONWriter, SortsKeysByUTF16CodeUnits) {
    JSON value = JSON::object({{"b", 1}, {"a", 2}, {"B", 3}, {"ab", 4}});
    EXPECT_EQ(encodeJSON(value), R"({"B":3,"a":2,"ab":4,"b":1})");
    // The keys are U+E000 and U+1F600. UTF-8 byte order would put U+E000 first, but U+1F600 starts
    // with the surrogate D83D in UTF-16, which is below E000, so it leads.
    JSON wide = JSON::object({{"\xEE\x80\x80", 1}, {"\xF0\x9F\x98\x80", 2}});
    EXPECT_EQ(encodeJSON(wide), "{\"\xF0\x9F\x98\x80\":2,\"\xEE\x80\x80\":1}");
}

}
}
