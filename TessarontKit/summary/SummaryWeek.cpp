#include "TessarontKit/summary/SummaryWeek.h"

namespace tessaront {

namespace {

// The first instant whose wall-clock time in zone is at or after the start of day.
Instant firstInstantOf(date::local_days day, const date::time_zone& zone) {
    auto midnight = date::local_seconds(day);
    auto info = zone.get_info(midnight);
    switch (info.result) {
    case date::local_info::unique:
    case date::local_info::ambiguous:
        // Of a midnight that happens twice, the earlier one.
        return Instant(midnight.time_since_epoch() - info.first.offset);
    case date::local_info::nonexistent:
        // The clock jumps over midnight: the day begins when the new offset takes over.
        return Instant(info.first.end.time_since_epoch());
    }
    return Instant(midnight.time_since_epoch() - info.first.offset);
}

date::local_days mondayOf(Instant now, const date::time_zone& zone, std::int64_t offset) {
    auto day = date::floor<date::days>(zone.to_local(now));
    auto sinceMonday = date::weekday(day).iso_encoding() - 1;
    return day - date::days(sinceMonday) - date::days(7 * offset);
}

}

const std::array<Week, 4>& Week::recent() {
    static const std::array<Week, 4> weeks{Week{0}, Week{1}, Week{2}, Week{3}};
    return weeks;
}

Instant SummaryText::weekStart(Instant now, const date::time_zone& zone, std::int64_t offset) {
    return firstInstantOf(mondayOf(now, zone, offset), zone);
}

std::pair<Instant, Instant> SummaryText::weekRange(Instant now, const date::time_zone& zone, std::int64_t offset) {
    auto monday = mondayOf(now, zone, offset);
    return {firstInstantOf(monday, zone), firstInstantOf(monday + date::days(7), zone)};
}

}
