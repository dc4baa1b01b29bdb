// A computer's status line: online within 300 seconds, and the seen time of an offline one by
// its calendar day in the given zone (time of day today, "yesterday", "d MMM" before that).
#include "TessarontKit/computers/ComputerStatus.h"

#include <gtest/gtest.h>

namespace tessaront {
namespace {

Runner seenAt(std::optional<std::string> lastSeenAt) {
    Runner runner;
    runner.id = "r1";
    runner.lastSeenAt = std::move(lastSeenAt);
    return runner;
}

TEST(ComputerStatus, LinesByAgeAndCalendarDay) {
    auto now = *parseTimestamp("2026-03-02T09:30:00Z");
    const auto& utc = *date::locate_zone("UTC");
    const auto& tokyo = *date::locate_zone("Asia/Tokyo"); // 18:30 on the 2nd there
    struct Case {
        const char* name;
        std::optional<std::string> seen;
        const date::time_zone& zone;
        const char* line;
    } cases[] = {
        {"never seen", std::nullopt, utc, "Not connected yet"},
        {"unreadable", "yesterday", utc, "Not connected yet"},
        {"299 s ago", "2026-03-02T09:25:01Z", utc, "Runner online"},
        {"300 s ago", "2026-03-02T09:25:00Z", utc, "Offline since 09:25"},
        {"earlier today", "2026-03-02T00:05:00Z", utc, "Offline since 00:05"},
        {"the day before", "2026-03-01T23:10:00Z", utc, "Offline since yesterday"},
        {"two days before", "2026-02-28T23:10:00Z", utc, "Offline since 28 Feb"},
        {"a year before", "2025-03-03T08:05:00Z", utc, "Offline since 3 Mar"},
        // The same instant is today in Tokyo (08:10 on the 2nd) and yesterday in UTC.
        {"the zone's own day", "2026-03-01T23:10:00Z", tokyo, "Offline since 08:10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runnerStatusLine(now, c.zone, seenAt(c.seen)), c.line);
    }
}

TEST(ComputerStatus, SeenTimeWithTheTimeOfDay) {
    auto now = *parseTimestamp("2026-03-02T09:30:00Z");
    const auto& utc = *date::locate_zone("UTC");
    EXPECT_EQ(formatSeenTime(*parseTimestamp("2026-03-02T07:00:00Z"), now, utc, TimeOfDay::with), "07:00");
    EXPECT_EQ(formatSeenTime(*parseTimestamp("2026-03-01T23:10:00Z"), now, utc, TimeOfDay::with), "yesterday 23:10");
    EXPECT_EQ(formatSeenTime(*parseTimestamp("2025-03-03T08:05:00Z"), now, utc, TimeOfDay::with), "3 Mar 08:05");
}

}
}
