/*
 * Checks that time points are written as UTC text and that such text is read back strictly. The
 * format test also parses its own output, so the two directions are held to each other. The parse
 * test lists accepted and refused spellings; a refusal is an empty optional.
 */
#include "foundation/time/ISO8601.h"

#include <gtest/gtest.h>

#include <chrono>

namespace tessaront {
namespace {

using namespace std::chrono;

// The conversion doesn't refuse a day past the end of its month: 30 February would carry into
// March. Expected values therefore need real dates.
sys_days day(int y, unsigned m, unsigned d) { return year(y) / month(m) / d; }

// Cutting goes towards the past, not towards zero. One millisecond before the epoch is -1 ms,
// which floors to second -1 and so to 23:59:59 of the day before; cutting towards zero would give
// 1970.
TEST(ISO8601Test, FormatCutsToItsPrecisionInUTC) {
    struct Case {
        const char* name;
        system_clock::time_point time;
        std::string milliseconds;
        std::string seconds;
    } cases[] = {
        {"the epoch", system_clock::time_point{}, "1970-01-01T00:00:00.000Z", "1970-01-01T00:00:00Z"},
        {"milliseconds shown, finer parts cut", day(2025, 1, 2) + hours(3) + minutes(4) + seconds(5) + microseconds(678999),
         "2025-01-02T03:04:05.678Z", "2025-01-02T03:04:05Z"},
        {"below a millisecond is cut, not rounded", day(2025, 1, 2) + microseconds(999), "2025-01-02T00:00:00.000Z",
         "2025-01-02T00:00:00Z"},
        {"just before the epoch floors into the last day", system_clock::time_point{} - milliseconds(1),
         "1969-12-31T23:59:59.999Z", "1969-12-31T23:59:59Z"},
        {"a leap day", day(2024, 2, 29) + hours(23) + minutes(59) + seconds(59) + milliseconds(999),
         "2024-02-29T23:59:59.999Z", "2024-02-29T23:59:59Z"},
        {"the end of a year", day(2099, 12, 31) + hours(23) + minutes(59) + seconds(59), "2099-12-31T23:59:59.000Z",
         "2099-12-31T23:59:59Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ISO8601::format(c.time), c.milliseconds);
        EXPECT_EQ(ISO8601::format(c.time, ISO8601::Precision::seconds), c.seconds);
        auto back = ISO8601::parse(c.milliseconds);
        // The next line dereferences the result, which is undefined for an empty optional.
        ASSERT_TRUE(back);
        // The text holds milliseconds only, so 5.678999 s comes back as 5.678 s; floor cuts the
        // expected time the same way.
        EXPECT_EQ(*back, floor<milliseconds>(c.time));
    }
}

TEST(ISO8601Test, ParseReadsRFC3339DateTimes) {
    const auto noon = day(2025, 6, 1) + hours(12);
    // An offset is subtracted to reach UTC: 14:30 at +02:30 is 12:00, and 00:00 at -12:00 is 12:00
    // too. A fraction needs one to nine digits, so ".Z" and ten digits are refused. 2000 is a leap
    // year and 2100 is not, as a century must divide by 400. The accepted date in 2262 is the last
    // day the clock can reach.
    struct Case { const char* text; std::optional<system_clock::time_point> expected; } cases[] = {
        {"2025-06-01T12:00:00Z", noon},
        {"2025-06-01t12:00:00z", noon},
        {"2025-06-01T14:30:00+02:30", noon},
        {"2025-06-01T00:00:00-12:00", noon},
        {"2025-06-01T12:00:00.5Z", noon + milliseconds(500)},
        {"2025-06-01T12:00:00.123456789Z", noon + nanoseconds(123456789)},
        {"2025-06-01T12:00:00+00:00", noon},
        {"2024-02-29T00:00:00Z", day(2024, 2, 29)},
        {"2000-02-29T00:00:00Z", day(2000, 2, 29)},
        {"2100-02-29T00:00:00Z", std::nullopt},
        {"2025-02-29T00:00:00Z", std::nullopt},
        {"2025-04-31T00:00:00Z", std::nullopt},
        {"2025-13-01T00:00:00Z", std::nullopt},
        {"2025-00-01T00:00:00Z", std::nullopt},
        {"2025-06-00T00:00:00Z", std::nullopt},
        {"2025-06-01T24:00:00Z", std::nullopt},
        {"2025-06-01T23:60:00Z", std::nullopt},
        {"2025-06-01T23:59:60Z", std::nullopt},
        {"2025-06-01T12:00:00+24:00", std::nullopt},
        {"2025-06-01T12:00:00+02:60", std::nullopt},
        {"2025-06-01T12:00:00+0200", std::nullopt},
        {"2025-06-01T12:00:00", std::nullopt},
        {"2025-06-01 12:00:00Z", std::nullopt},
        {"2025-06-01T12:00:00.Z", std::nullopt},
        {"2025-06-01T12:00:00.1234567890Z", std::nullopt},
        {"2025-06-01T12:00:00Z ", std::nullopt},
        {"2025-6-01T12:00:00Z", std::nullopt},
        {"+2025-06-01T12:00:00Z", std::nullopt},
        {"", std::nullopt},
        {"2025-06-01", std::nullopt},
        // The system clock holds nanoseconds in 64 bits: about 1678 to 2262.
        {"2262-04-11T00:00:00Z", day(2262, 4, 11)},
        {"2263-01-01T00:00:00Z", std::nullopt},
        {"9999-12-31T23:59:59Z", std::nullopt},
        {"1677-01-01T00:00:00Z", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Comparing whole optionals lets one line check both the accepted times and the refusals.
        EXPECT_EQ(ISO8601::parse(c.text), c.expected);
    }
}

}
}
