#include "TessarontKit/service/Timestamps.h"

#include <fmt/format.h>

#include <array>
#include <cstdint>

namespace tessaront {

namespace {

// Reads count decimal digits at text[at...]; false when one is missing.
bool digits(std::string_view text, std::size_t at, std::size_t count, int& out) {
    if (at + count > text.size())
        return false;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    out = value;
    return true;
}

constexpr std::array<const char*, 7> weekdays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}

std::optional<Instant> parseTimestamp(std::string_view text) {
    // 2026-03-04T09:05:07[.123]Z
    int year, month, day, hour, minute, second;
    if (!digits(text, 0, 4, year) || text.size() < 19 || text[4] != '-' || !digits(text, 5, 2, month) ||
        text[7] != '-' || !digits(text, 8, 2, day) || text[10] != 'T' || !digits(text, 11, 2, hour) ||
        text[13] != ':' || !digits(text, 14, 2, minute) || text[16] != ':' || !digits(text, 17, 2, second))
        return std::nullopt;
    std::size_t at = 19;
    std::chrono::nanoseconds fraction{0};
    if (at < text.size() && text[at] == '.') {
        ++at;
        std::size_t start = at;
        std::int64_t scale = 100000000;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            fraction += std::chrono::nanoseconds((text[at] - '0') * scale);
            scale /= 10;
            ++at;
        }
        if (at == start)
            return std::nullopt;
    }
    std::chrono::minutes offset{0};
    if (at < text.size() && text[at] == 'Z') {
        ++at;
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        int sign = text[at] == '+' ? 1 : -1;
        int offsetHours, offsetMinutes;
        if (!digits(text, at + 1, 2, offsetHours))
            return std::nullopt;
        std::size_t minutesAt = at + 3;
        if (minutesAt < text.size() && text[minutesAt] == ':')
            ++minutesAt;
        if (!digits(text, minutesAt, 2, offsetMinutes) || offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        offset = std::chrono::minutes(sign * (offsetHours * 60 + offsetMinutes));
        at = minutesAt + 2;
    } else {
        return std::nullopt;
    }
    if (at != text.size())
        return std::nullopt;
    date::year_month_day date{date::year(year), date::month(unsigned(month)), date::day(unsigned(day))};
    if (!date.ok() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    auto instant = date::sys_days(date) + std::chrono::hours(hour) + std::chrono::minutes(minute) +
                   std::chrono::seconds(second) + fraction - offset;
    return std::chrono::time_point_cast<Instant::duration>(instant);
}

std::string formatInstant(Instant instant, const date::time_zone& zone, ClockPattern pattern) {
    auto local = zone.to_local(instant);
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

std::string relativeTime(std::string_view text, Instant now, const date::time_zone& zone, AgeForm form) {
    auto instant = parseTimestamp(text);
    if (!instant)
        return "";
    // Truncated toward zero, so a few seconds in the future count as 0 minutes.
    auto minutes = std::chrono::duration_cast<std::chrono::minutes>(now - *instant).count();
    bool compact = form == AgeForm::compact;
    if (minutes <= 0)
        return "just now";
    if (minutes < 60)
        return fmt::format("{} min{}", minutes, compact ? "" : " ago");
    if (minutes < 1440)
        return fmt::format("{} h{}", minutes / 60, compact ? "" : " ago");
    if (minutes < 10080)
        return formatInstant(*instant, zone, compact ? ClockPattern::weekday : ClockPattern::weekdayTime);
    return formatInstant(*instant, zone, ClockPattern::dayMonth);
}

const date::time_zone& currentTimeZone() {
    try {
        return *date::current_zone();
    } catch (const std::exception&) {
        return *date::locate_zone("UTC");
    }
}

const date::time_zone* findTimeZone(std::string_view identifier) {
    try {
        return date::locate_zone(identifier);
    } catch (const std::exception&) {
        return nullptr;
    }
}

}
