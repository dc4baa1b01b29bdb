// The texts of one computer in the computers section: the online boundary, the detail line's
// platform, version and heartbeat age, and the seen time of an offline computer by its day.
#include "TessarontKit/computers/ComputerStatus.h"

#include <gtest/gtest.h>

namespace tessaront {
namespace {

// The cases differ just in platform, seen time and version, as the id and machine name are fixed.
// The seen time stays raw text, so a case can pass one that does not parse.
Runner computer(std::string platform, std::optional<std::string> lastSeenAt, std::optional<std::string> version = {}) {
    Runner runner;
    runner.id = "r1";
    runner.machineName = "studio";
    runner.platform = RunnerPlatform(std::move(platform));
    runner.lastSeenAt = std::move(lastSeenAt);
    runner.runnerVersion = std::move(version);
    return runner;
}

TEST(ComputerTexts, OnlineBoundaryAndFutureHeartbeats) {
    // A fixed now makes the ages exact: 09:25:01 is 299 s before it and still online, 09:25:00 is
    // 300 s before it and already offline. A heartbeat ahead of now counts as online, so a runner
    // whose clock runs fast is not shown as gone.
    auto now = *parseTimestamp("2026-03-02T09:30:00Z");
    struct Case {
        const char* name;
        std::optional<std::string> seen;
        bool online;
    } cases[] = {
        {"299 s ago", "2026-03-02T09:25:01Z", true},
        {"300 s ago", "2026-03-02T09:25:00Z", false},
        {"in the future", "2026-03-02T10:30:00Z", true},
        {"never", std::nullopt, false},
        {"not a timestamp", "soon", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isRunnerOnline(computer("linux", c.seen), now), c.online);
    }
}

// The version part drops out when the runner has none. Ages round down: 12.9 s reads "12 s", 60 s
// is the first to read in minutes, and 299 s (4.98 min) reads "4 min". A future heartbeat reads "0
// s", not a negative age.
TEST(ComputerTexts, DetailLines) {
    auto now = *parseTimestamp("2026-03-02T09:30:00Z");
    const auto& utc = *date::locate_zone("UTC");
    // Tokyo is nine hours ahead of UTC: 23:10 on the 1st is 08:10 on the 2nd there, the same day
    // as now, so the line has the time alone. locate_zone throws for a zone it cannot find, so the
    // test needs zone data.
    const auto& tokyo = *date::locate_zone("Asia/Tokyo");
    struct Case {
        const char* name;
        Runner runner;
        const date::time_zone& zone;
        const char* line;
    } cases[] = {
        {"never seen", computer("macos", std::nullopt, "1.4.0"), utc, "macOS · not connected yet"},
        {"unreadable", computer("linux", "yesterday"), utc, "Linux · not connected yet"},
        {"12.9 s, no version", computer("macos", "2026-03-02T09:29:47.100Z"), utc, "macOS · last heartbeat 12 s ago"},
        {"61 s with a version", computer("macos", "2026-03-02T09:28:59Z", "1.4.0"), utc,
         "macOS · runner 1.4.0 · last heartbeat 1 min ago"},
        {"59 s", computer("linux", "2026-03-02T09:29:01Z"), utc, "Linux · last heartbeat 59 s ago"},
        {"60 s", computer("linux", "2026-03-02T09:29:00Z"), utc, "Linux · last heartbeat 1 min ago"},
        {"299 s", computer("linux", "2026-03-02T09:25:01Z"), utc, "Linux · last heartbeat 4 min ago"},
        {"in the future", computer("windows", "2026-03-02T09:31:00Z"), utc, "Windows · last heartbeat 0 s ago"},
        {"offline today", computer("linux", "2026-03-02T09:25:00Z", "1.4.0"), utc, "Linux · offline since 09:25"},
        {"offline yesterday", computer("linux", "2026-03-01T23:10:00Z"), utc, "Linux · offline since yesterday 23:10"},
        {"offline a year ago", computer("linux", "2025-03-03T08:05:00Z"), utc, "Linux · offline since 3 Mar 08:05"},
        {"the zone's own day", computer("linux", "2026-03-01T23:10:00Z"), tokyo, "Linux · offline since 08:10"},
        {"another platform", computer("freebsd", std::nullopt), utc, "freebsd · not connected yet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runnerDetailLine(now, c.zone, c.runner), c.line);
    }
}

// The three known values get their display names; others, such as "haiku" or the empty text, come
// back unchanged.
TEST(ComputerTexts, PlatformNames) {
    struct Case {
        const char* value;
        const char* name;
    } cases[] = {{"linux", "Linux"}, {"macos", "macOS"}, {"windows", "Windows"}, {"Linux", "Linux"},
                 {"haiku", "haiku"}, {"", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(platformName(c.value), c.name);
    }
}

}
}
