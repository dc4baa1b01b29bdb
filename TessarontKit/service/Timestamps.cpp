/*
 * Reads timestamps and writes them as clock texts or ages in a given time zone. relativeTime()
 * chooses the wording from the whole minutes passed and leaves older instants to formatInstant(),
 * while ageChangesAt() tells when that wording next changes. These two share the minute limits
 * below and must keep the same steps, or a displayed age would be refreshed at the wrong moment.
 */
#include "TessarontKit/service/Timestamps.h"

#include "foundation/time/ISO8601.h"

#include <fmt/format.h>

#include <array>
#include <cstdint>

namespace tessaront {

namespace {

// Sunday comes first because c_encoding() counts from Sunday as 0.
constexpr std::array<const char*, 7> weekdays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}

std::optional<Instant> parseTimestamp(std::string_view text) { return ISO8601::parse(text); }

std::string formatInstant(Instant instant, const date::time_zone& zone, ClockPattern pattern) {
    auto local = zone.to_local(instant);
    // The day is cut from local time, not UTC: 23:30 UTC in a zone two hours ahead is 01:30 on the
    // next day, and weekday and date follow that.
    auto localDay = date::floor<date::days>(local);
    date::year_month_day ymd(localDay);
    date::weekday weekday(localDay);
    date::hh_mm_ss clock(std::chrono::floor<std::chrono::seconds>(local - localDay));
    auto weekdayText = weekdays[weekday.c_encoding()];
    auto dayMonth = fmt::format("{} {}", unsigned(ymd.day()), months[unsigned(ymd.month()) - 1]);
    auto time = fmt::format("{:02}:{:02}", clock.hours().count(), clock.minutes().count());
    switch (pattern) {
    case ClockPattern::time:
        return time;
    case ClockPattern::weekdayTime:
        return fmt::format("{} {}", weekdayText, time);
    case ClockPattern::weekday:
        return weekdayText;
    case ClockPattern::dayMonth:
        return dayMonth;
    case ClockPattern::dayMonthTime:
        return fmt::format("{} {}", dayMonth, time);
    }
    return time;
}

// Text that is no timestamp gives an empty string, not an error.
std::string relativeTime(std::string_view text, Instant now, const date::time_zone& zone, AgeForm form) {
    auto instant = parseTimestamp(text);
    return instant ? relativeTime(*instant, now, zone, form) : "";
}

namespace {

constexpr std::int64_t minutesInHour = 60;
constexpr std::int64_t minutesInDay = 1440;
constexpr std::int64_t minutesInWeek = 10080;

}

// The result counts from instant, not from now. At 5 minutes the next change is at 6; at 150
// minutes it is at 180, when "2 h" becomes "3 h"; from one day on it is at 10080, when the weekday
// gives way to the date. After a week the text is final, hence the maximum.
Instant ageChangesAt(Instant instant, Instant now) {
    auto minutes = std::chrono::duration_cast<std::chrono::minutes>(now - instant).count();
    std::int64_t next = 1; // "just now" until a whole minute has passed
    if (minutes >= minutesInWeek)
        return Instant::max();
    if (minutes >= minutesInDay)
        next = minutesInWeek;
    else if (minutes >= minutesInHour)
        next = std::min(minutesInDay, (minutes / minutesInHour + 1) * minutesInHour);
    else if (minutes > 0)
        next = minutes + 1;
    return instant + std::chrono::minutes(next);
}

std::string relativeTime(Instant instant, Instant now, const date::time_zone& zone, AgeForm form) {
    // Truncated toward zero, so a few seconds in the future count as 0 minutes.
    auto minutes = std::chrono::duration_cast<std::chrono::minutes>(now - instant).count();
    bool compact = form == AgeForm::compact;
    // Covers future instants too, however far ahead they lie.
    if (minutes <= 0)
        return "just now";
    if (minutes < minutesInHour)
        return fmt::format("{} min{}", minutes, compact ? "" : " ago");
    // Hours are cut, not rounded: 119 minutes still read "1 h ago".
    if (minutes < minutesInDay)
        return fmt::format("{} h{}", minutes / minutesInHour, compact ? "" : " ago");
    if (minutes < minutesInWeek)
        return formatInstant(instant, zone, compact ? ClockPattern::weekday : ClockPattern::weekdayTime);
    return formatInstant(instant, zone, ClockPattern::dayMonth);
}

// Falls back to UTC when the computer's own zone cannot be determined, so callers get a usable
// zone.
const date::time_zone& currentTimeZone() {
    try {
        return *date::current_zone();
    } catch (const std::exception&) {
        return *date::locate_zone("UTC");
    }
}

// An identifier the zone database does not know gives null, which the caller must check.
const date::time_zone* findTimeZone(std::string_view identifier) {
    try {
        return date::locate_zone(identifier);
    } catch (const std::exception&) {
        return nullptr;
    }
}

}
