// Wire timestamps and the age texts at their boundaries, in fixed time zones.
#include "TessarontKit/service/Timestamps.h"

#include <gtest/gtest.h>

namespace tessaront {
namespace {

using namespace std::chrono;

// Reading a fixed time must not take the whole run down: the expectation is non-fatal, and a text
// that does not parse yields the epoch instead of dereferencing an empty optional.
Instant at(const char* text) {
    auto instant = parseTimestamp(text);
    EXPECT_TRUE(instant) << text;
    return instant.value_or(Instant{});
}

// locate_zone throws for a name the database does not hold, which fails the calling test. The zone
// belongs to the library's database, so the reference needs no owner here.
const date::time_zone& zone(const char* name) { return *date::locate_zone(name); }

TEST(Timestamps, ParsesWireTimestampsAndNothingElse) {
    auto whole = at("2026-03-04T09:05:07Z");
    // Built from calendar parts and not from text, so the parser is measured against something
    // other than itself.
    EXPECT_EQ(whole, Instant(date::sys_days(date::year(2026) / 3 / 4) + 9h + 5min + 7s));
    EXPECT_EQ(at("2026-03-04T09:05:07.123Z"), whole + 123ms);
    // The fraction is kept and not rounded up: .999 still lies in second 07.
    EXPECT_EQ(floor<seconds>(at("2026-03-04T09:05:07.999Z")), whole);
    // The offset is subtracted to reach UTC: 10:05:07 at +01:00 and 04:05:07 at -05:00 are both
    // 09:05:07Z.
    EXPECT_EQ(at("2026-03-04T10:05:07+01:00"), whole);
    EXPECT_EQ(at("2026-03-04T04:05:07.000-05:00"), whole);
    // Near misses, mostly with one defect each: no zone, a day that February lacks, hour 24, a
    // point without digits, a one-digit month, and text before or after a valid stamp. A parser
    // that stops at the first match or rolls dates over would accept some of them.
    for (const char* bad : {"", "yesterday", "2026-03-04", "2026-03-04 09:05:07Z", "2026-03-04T09:05:07",
                            "2026-02-30T09:05:07Z", "2026-03-04T24:00:00Z", "2026-03-04T09:05:07.Z",
                            "2026-03-04T09:05:07Zjunk", " 2026-03-04T09:05:07Z", "2026-3-04T09:05:07Z"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parseTimestamp(bad));
    }
}

// The timestamp stays fixed and now moves, so the weekday and date texts are the same in each case
// that shows them. Units are cut off and not rounded: 119 min is 1 h. The steps lie at 60 s, 60
// min, 24 h and 7 days (10080 min), and an age exactly on a step already takes the next form.
TEST(Timestamps, RelativeTimeAtItsBoundaries) {
    const auto& utc = zone("UTC");
    auto then = at("2026-03-03T09:30:00Z"); // a Tuesday
    struct Case {
        const char* name;
        nanoseconds age;
        const char* full;
        const char* compact;
    } cases[] = {
        {"30 s", 30s, "just now", "just now"},
        {"future", -10min, "just now", "just now"},
        {"59.9 s", 59999ms, "just now", "just now"},
        {"exactly 60 s", 60s, "1 min ago", "1 min"},
        {"59 min 59 s", 59min + 59s, "59 min ago", "59 min"},
        {"60 min", 60min, "1 h ago", "1 h"},
        {"90 min", 90min, "1 h ago", "1 h"},
        {"119 min", 119min, "1 h ago", "1 h"},
        {"23 h 59 min", 1439min, "23 h ago", "23 h"},
        {"exactly 24 h", 24h, "Tue 09:30", "Tue"},
        {"2 days", 48h, "Tue 09:30", "Tue"},
        {"under 7 days", 10079min, "Tue 09:30", "Tue"},
        {"exactly 7 days", 10080min, "3 Mar", "3 Mar"},
        {"8 days", 192h, "3 Mar", "3 Mar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The age is held in nanoseconds so that a case can use whichever unit reads best; the
        // cast brings it back to the resolution of Instant.
        auto now = then + duration_cast<Instant::duration>(c.age);
        EXPECT_EQ(relativeTime("2026-03-03T09:30:00Z", now, utc), c.full);
        EXPECT_EQ(relativeTime("2026-03-03T09:30:00Z", now, utc, AgeForm::compact), c.compact);
    }
    EXPECT_EQ(relativeTime("not a time", then, utc), "");
}

// When an age's text changes next: it stays up to that instant and changes there, from every
// boundary's side; a date never changes again.
TEST(Timestamps, AnAgeChangesAtItsNextBoundaryOnly) {
    const auto& utc = zone("UTC");
    auto then = at("2026-03-03T09:30:00Z");
    struct Case {
        const char* name;
        nanoseconds age;
        minutes next; // after then
    } cases[] = {
        {"future", -10min, 1min},     {"30 s", 30s, 1min},           {"exactly 60 s", 60s, 2min},
        {"59 min 59 s", 59min + 59s, 60min}, {"60 min", 60min, 120min}, {"23 h 59 min", 1439min, 1440min},
        {"exactly 24 h", 24h, 10080min}, {"under 7 days", 10079min, 10080min},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto now = then + duration_cast<Instant::duration>(c.age);
        // The answer is an instant counted from then, not a delay from now: at an age of 59 min 59
        // s it is then + 60 min, one second ahead. For a time 10 min in the future it is then + 1
        // min, because "just now" covers the whole stretch up to there.
        auto next = ageChangesAt(then, now);
        EXPECT_EQ(next, then + c.next);
        // One millisecond short of the boundary the old text must still stand, and on the boundary
        // it must differ. This ties ageChangesAt to relativeTime: moving a step in one of them
        // alone fails here.
        EXPECT_EQ(relativeTime(then, next - 1ms, utc), relativeTime(then, now, utc));
        EXPECT_NE(relativeTime(then, next, utc), relativeTime(then, now, utc));
    }
    // From 7 days on the text is a date, and the largest instant stands for no further change.
    EXPECT_EQ(ageChangesAt(then, then + 10080min), Instant::max());
}

TEST(Timestamps, WeekdayAndDayFollowTheGivenZone) {
    // Puts the age at 36 h 30 min, inside the weekday range, so the zone alone decides the texts
    // below.
    auto now = at("2026-03-05T12:00:00Z");
    // 23:30 on Tuesday in UTC is Wednesday in Tokyo and still Tuesday afternoon in New York.
    const char* text = "2026-03-03T23:30:00Z";
    EXPECT_EQ(relativeTime(text, now, zone("UTC")), "Tue 23:30");
    EXPECT_EQ(relativeTime(text, now, zone("Asia/Tokyo")), "Wed 08:30");
    EXPECT_EQ(relativeTime(text, now, zone("America/New_York")), "Tue 18:30");
    EXPECT_EQ(relativeTime(text, now, zone("Asia/Kolkata"), AgeForm::compact), "Wed");
    // Day and month: the first of the month in Tokyo is still the last of the month before in UTC.
    auto later = at("2026-04-20T00:00:00Z");
    // The age is over 19 days, hence the date form; 16:00 UTC is 01:00 of the next day in Tokyo.
    EXPECT_EQ(relativeTime("2026-03-31T16:00:00Z", later, zone("UTC")), "31 Mar");
    EXPECT_EQ(relativeTime("2026-03-31T16:00:00Z", later, zone("Asia/Tokyo")), "1 Apr");
    // Across the spring change of clocks in Berlin (02:00 becomes 03:00 on 29 March 2026).
    EXPECT_EQ(formatInstant(at("2026-03-29T00:59:00Z"), zone("Europe/Berlin"), ClockPattern::weekdayTime), "Sun 01:59");
    // One minute after the line above, yet the local clock moves from 01:59 to 03:00, since the
    // offset goes from +1 h to +2 h at 01:00 UTC.
    EXPECT_EQ(formatInstant(at("2026-03-29T01:00:00Z"), zone("Europe/Berlin"), ClockPattern::weekdayTime), "Sun 03:00");
}

TEST(Timestamps, ZonesComeFromTheSystemDatabase) {
    EXPECT_TRUE(findTimeZone("Europe/Berlin"));
    // An unknown name is an empty answer here, where locate_zone would throw.
    EXPECT_FALSE(findTimeZone("Mars/Olympus_Mons"));
    // The zone depends on the machine running the test, so only the presence of a name can be
    // checked.
    EXPECT_FALSE(currentTimeZone().name().empty());
}

}
}
