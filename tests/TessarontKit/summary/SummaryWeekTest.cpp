// The summary's weeks against zdump of the system's zoneinfo: for each case the week's first
// instant is worked out from zdump's list of offset changes alone (the first instant whose wall
// clock reaches the Monday's midnight) and compared with ours, in a zone whose Monday midnight
// does not exist, across daylight-saving weeks, over the year's end and at UTC+14 and UTC-12.
// Also the week list and the summary's request path.
#include "TessarontKit/summary/SummaryCalls.h"
#include "TessarontKit/summary/SummaryWeek.h"
#include "foundation/time/ISO8601.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tessaront {
namespace {

using std::chrono::seconds;
using Seconds = std::chrono::sys_seconds;

// Dereferences the parse result directly, so it is meant for literals that are valid ISO 8601.
Instant at(const char* text) { return *ISO8601::parse(text); }
// Instants are compared as text so that a failure prints readable times. Fractions of a second
// play no part in such a comparison.
std::string text(Instant instant) { return ISO8601::format(instant, ISO8601::Precision::seconds); }

// Gives the command's standard output, or an empty string when the pipe cannot be opened. If zdump
// prints nothing, the zone looks unchanging and std::stoi then throws on the empty abbreviation,
// so the test fails and does not pass as UTC.
std::string run(const std::string& command) {
    // The deleter closes the pipe and waits for the child on every way out; unique_ptr does not
    // call it for a null pointer.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return {};
    std::string out;
    std::array<char, 4096> buffer{};
    // The buffer has no terminator, so exactly the n bytes read are appended; fread gives 0 at the
    // end and that stops the loop.
    while (auto n = fread(buffer.data(), 1, buffer.size(), pipe.get()))
        out.append(buffer.data(), n);
    return out;
}

// The offsets of one zone as zdump lists them: each change with the offset before and after.
struct ZoneTable {
    // `at` is the first second on the new offset, so `before` holds up to the second ahead of it.
    struct Change {
        Seconds at;
        seconds before;
        seconds after;
    };
    // In time order, as offsetAt relies on it. Empty for a zone without changes, and then `fixed`
    // is its offset.
    std::vector<Change> changes;
    seconds fixed{0};

    // The offset in force at t. The instant of a change already has the new one: Berlin gives 3600
    // s at 2026-03-29T00:59:59Z and 7200 s a second later.
    seconds offsetAt(Seconds t) const {
        if (changes.empty())
            return fixed;
        if (t < changes.front().at)
            return changes.front().before;
        seconds offset = changes.front().before;
        // No early exit is needed: with the changes in order, the last one at or before t wins.
        for (const auto& change : changes)
            if (change.at <= t)
                offset = change.after;
        return offset;
    }
    // The wall clock is UTC plus the offset. The separate local type keeps wall-clock times from
    // being mixed with instants by accident.
    std::chrono::local_seconds local(Seconds t) const {
        return std::chrono::local_seconds((t + offsetAt(t)).time_since_epoch());
    }
};

int monthNumber(const std::string& name) {
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i)
        if (name == months[i])
            return i + 1;
    return 0;
}

// Builds the table from zdump's verbose lines. Each gives a UTC time, its local reading and the
// offset there as gmtoff; the points are then joined in pairs into changes.
ZoneTable zdump(const std::string& zone) {
    ZoneTable table;
    std::istringstream lines(run("zdump -v -c 1900,2040 " + zone));
    std::string line;
    std::vector<std::pair<Seconds, seconds>> points;
    while (std::getline(lines, line)) {
        // Lines without a UTC time give no point, and one stray point would shift all the pairs
        // after it.
        if (line.find(" UT = ") == std::string::npos)
            continue;
        std::istringstream words(line);
        std::string name, weekday, month, clock, abbreviation, equals, ut;
        int day = 0, year = 0;
        // Reads the UTC half alone, such as "Europe/Berlin Sun Mar 29 00:59:59 2026 UT"; the
        // offset is taken from gmtoff, not from the local half.
        words >> name >> weekday >> month >> day >> clock >> year >> ut;
        int h = 0, m = 0, s = 0;
        std::sscanf(clock.c_str(), "%d:%d:%d", &h, &m, &s);
        auto gmtoff = line.substr(line.find("gmtoff=") + 7);
        auto when = std::chrono::sys_days(std::chrono::year(year) / monthNumber(month) / day) + std::chrono::hours(h) +
                    std::chrono::minutes(m) + seconds(s);
        points.emplace_back(when, seconds(std::stol(gmtoff)));
    }
    // zdump lists each change as the last second before it and the first second after it.
    for (std::size_t i = 0; i + 1 < points.size(); i += 2)
        table.changes.push_back({points[i + 1].first, points[i].second, points[i + 1].second});
    if (table.changes.empty()) {
        // A zone that never changed: its abbreviation is its offset ("-12", "+14").
        auto now = run("zdump " + zone);
        auto last = now.substr(now.find_last_of(' ') + 1);
        // The line break has to go because the comparison with "UTC" below is exact.
        while (!last.empty() && (last.back() == '\n' || last.back() == ' '))
            last.pop_back();
        if (last == "UTC" || last == "GMT" || last == "UT")
            table.fixed = seconds(0);
        else
            table.fixed = std::chrono::hours(std::stoi(last));
    }
    return table;
}

// The first instant whose wall-clock time in the zone is at or past the Monday's midnight.
Seconds expectedStart(const ZoneTable& zone, Seconds now, std::int64_t weeksBack) {
    // The day is the zone's own, not UTC's: 2026-03-29T22:00:00Z is already Monday in Berlin.
    auto localDay = std::chrono::floor<std::chrono::days>(zone.local(now));
    std::chrono::weekday weekday{std::chrono::sys_days(localDay.time_since_epoch())};
    // iso_encoding runs from 1 on Monday to 7 on Sunday, so at most six days come off. Wednesday
    // 2021-03-24 less two days is Monday the 22nd. A weeksBack of -1 gives the following Monday.
    auto monday = localDay - std::chrono::days(weekday.iso_encoding() - 1) - std::chrono::days(7 * weeksBack);
    std::chrono::local_seconds midnight(monday);
    std::vector<Seconds> candidates;
    // Trying an offset that does not apply does no harm, since the check below drops it.
    std::vector<seconds> offsets{zone.fixed};
    for (const auto& change : zone.changes) {
        offsets.push_back(change.before);
        offsets.push_back(change.after);
        // A change that jumps over midnight is itself the start. In Tehran 20:29:59Z reads
        // 23:59:59 on Sunday and 20:30:00Z reads 01:00:00 on Monday.
        if (zone.local(change.at) >= midnight && zone.local(change.at - seconds(1)) < midnight)
            candidates.push_back(change.at);
    }
    for (auto offset : offsets) {
        Seconds t(midnight.time_since_epoch() - offset);
        // Midnight read at this offset counts if the offset was really in force at that instant.
        if (zone.offsetAt(t) == offset)
            candidates.push_back(t);
    }
    EXPECT_FALSE(candidates.empty());
    // When the clocks go back over midnight it comes twice; the earlier one starts the week.
    return *std::min_element(candidates.begin(), candidates.end());
}

TEST(SummaryWeekTest, WeekBoundsMatchZdump) {
    struct Case {
        const char* name;
        // Etc names carry the reversed POSIX sign: Etc/GMT+12 is twelve hours behind UTC.
        const char* zone;
        const char* now;
        // Weeks back from the one holding `now`: 3 from 2021-04-14 goes from Monday 12 April to 22
        // March.
        std::int64_t offset;
        const char* start; // written down too, as a reader checks it
    } cases[] = {
        {"Tehran's Monday without a midnight", "Asia/Tehran", "2021-03-24T12:00:00Z", 0, "2021-03-21T20:30:00Z"},
        {"the weeks after it", "Asia/Tehran", "2021-04-14T12:00:00Z", 3, "2021-03-21T20:30:00Z"},
        {"the week before it", "Asia/Tehran", "2021-03-24T12:00:00Z", 1, "2021-03-14T20:30:00Z"},
        {"Berlin's spring week", "Europe/Berlin", "2026-03-29T12:00:00Z", 0, "2026-03-22T23:00:00Z"},
        {"after Berlin's spring change", "Europe/Berlin", "2026-04-08T12:00:00Z", 2, "2026-03-22T23:00:00Z"},
        {"Berlin's autumn week", "Europe/Berlin", "2026-10-28T12:00:00Z", 1, "2026-10-18T22:00:00Z"},
        {"Berlin at Monday midnight", "Europe/Berlin", "2026-03-29T22:00:00Z", 0, "2026-03-29T22:00:00Z"},
        {"Berlin a second before", "Europe/Berlin", "2026-03-29T21:59:59Z", 0, "2026-03-22T23:00:00Z"},
        {"over the year's end", "UTC", "2027-01-01T12:00:00Z", 0, "2026-12-28T00:00:00Z"},
        {"into the year before", "UTC", "2026-01-06T12:00:00Z", 2, "2025-12-22T00:00:00Z"},
        {"UTC+14", "Pacific/Kiritimati", "2026-12-31T09:30:00Z", 0, "2026-12-27T10:00:00Z"},
        {"UTC+14 already next week", "Pacific/Kiritimati", "2027-01-03T10:30:00Z", 0, "2027-01-03T10:00:00Z"},
        {"UTC-12", "Etc/GMT+12", "2027-01-04T11:00:00Z", 0, "2026-12-28T12:00:00Z"},
        {"UTC-12 at its Monday", "Etc/GMT+12", "2027-01-04T12:00:00Z", 0, "2027-01-04T12:00:00Z"},
        {"UTC+2 in May", "Europe/Berlin", "2024-05-15T12:00:00Z", 0, "2024-05-12T22:00:00Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto zone = zdump(c.zone);
        auto now = std::chrono::floor<seconds>(at(c.now));
        auto oracleStart = expectedStart(zone, now, c.offset);
        // A week ends where the next one starts, so its length follows the clock change: Berlin's
        // spring week has 167 hours.
        auto oracleEnd = expectedStart(zone, now, c.offset - 1);
        auto [start, end] = SummaryText::weekRange(at(c.now), *date::locate_zone(c.zone), c.offset);
        EXPECT_EQ(text(start), text(Instant(oracleStart)));
        EXPECT_EQ(text(end), text(Instant(oracleEnd)));
        EXPECT_EQ(text(start), c.start);
        EXPECT_EQ(SummaryText::weekStart(at(c.now), *date::locate_zone(c.zone), c.offset), start);
    }
}

TEST(SummaryWeekTest, EveryWeekOfYearsWithChangesMatchesZdump) {
    // Every Wednesday of two years in zones with changes at and around midnight.
    for (const char* name : {"Asia/Tehran", "Europe/Berlin", "America/Havana", "America/Santiago", "Asia/Gaza"}) {
        SCOPED_TRACE(name);
        auto zone = zdump(name);
        const auto& tz = *date::locate_zone(name);
        // 6 January 2021 is a Wednesday, and noon UTC is still Wednesday in all five zones. The
        // last of the 104 steps is 28 December 2022.
        auto day = std::chrono::sys_days(std::chrono::year(2021) / 1 / 6) + std::chrono::hours(12);
        for (int week = 0; week < 104; ++week, day += std::chrono::days(7)) {
            Seconds now(day);
            auto [start, end] = SummaryText::weekRange(Instant(now), tz, 0);
            ASSERT_EQ(text(start), text(Instant(expectedStart(zone, now, 0)))) << text(Instant(now));
            ASSERT_EQ(text(end), text(Instant(expectedStart(zone, now, -1)))) << text(Instant(now));
        }
    }
}

TEST(SummaryWeekTest, TheRecentWeeksAreThisOneAndTheThreeBefore) {
    std::vector<std::int64_t> offsets;
    for (auto week : Week::recent())
        offsets.push_back(week.offset);
    EXPECT_EQ(offsets, (std::vector<std::int64_t>{0, 1, 2, 3}));
    EXPECT_EQ(Week{2}, Week{2});
    EXPECT_NE(Week{2}, Week{3});
}

TEST(SummaryWeekTest, TheSummaryPathWritesUTCWithWholeSecondsEncoded) {
    auto [start, end] = SummaryText::weekRange(at("2024-05-15T12:00:00Z"), *date::locate_zone("Europe/Berlin"), 0);
    EXPECT_EQ(summaryPath(start, end), "/v1/summary?from=2024-05-12T22%3A00%3A00Z&to=2024-05-19T22%3A00%3A00Z");
    // The fraction is cut, not rounded: 22:00:00.999 stays 22:00:00.
    EXPECT_EQ(summaryPath(at("2024-05-12T22:00:00.999Z"), at("2024-05-19T22:00:00Z")),
              "/v1/summary?from=2024-05-12T22%3A00%3A00Z&to=2024-05-19T22%3A00%3A00Z");
}

}
}
