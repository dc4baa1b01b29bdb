// Writing and reading ISO 8601 times with the civil calendar of the date library.
#include "foundation/time/ISO8601.h"

#include <date/date.h>

#include <cstdint>

namespace tessaront::ISO8601 {

namespace {

// Reads exactly count digits at text[at]; moves at past them.
std::optional<int> digits(std::string_view text, std::size_t& at, std::size_t count) {
    // This subtraction cannot wrap, since at starts at 0 and moves only past characters already
    // found in text. Failure leaves at where it was.
    if (text.size() - at < count)
        return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        char c = text[at + i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    at += count;
    return value;
}

bool expect(std::string_view text, std::size_t& at, char wanted) {
    if (at >= text.size() || text[at] != wanted)
        return false;
    ++at;
    return true;
}

bool expectEither(std::string_view text, std::size_t& at, char upper, char lower) {
    return expect(text, at, upper) || expect(text, at, lower);
}

}

std::string format(WallTime time, Precision precision) {
    using namespace std::chrono;
    // The rounded type decides what %T prints: whole seconds give no fraction, milliseconds give
    // three digits. floor goes towards the past before 1970 too, so half a second before the epoch
    // prints as 23:59:59 of 1969, not 00:00:00.
    if (precision == Precision::seconds)
        return date::format("%FT%TZ", floor<seconds>(time));
    return date::format("%FT%TZ", floor<milliseconds>(time));
}

std::optional<WallTime> parse(std::string_view text) {
    using namespace std::chrono;
    std::size_t at = 0;
    auto year = digits(text, at, 4);
    if (!year || !expect(text, at, '-'))
        return std::nullopt;
    auto month = digits(text, at, 2);
    if (!month || !expect(text, at, '-'))
        return std::nullopt;
    auto day = digits(text, at, 2);
    if (!day || !expectEither(text, at, 'T', 't'))
        return std::nullopt;
    auto hour = digits(text, at, 2);
    if (!hour || !expect(text, at, ':'))
        return std::nullopt;
    auto minute = digits(text, at, 2);
    if (!minute || !expect(text, at, ':'))
        return std::nullopt;
    auto second = digits(text, at, 2);
    if (!second || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;

    std::int64_t fraction = 0; // nanoseconds
    if (expect(text, at, '.')) {
        std::size_t first = at;
        // The first digit weighs 100,000,000 ns and each later one a tenth of that, so ".678"
        // gives 600,000,000 + 70,000,000 + 8,000,000 and needs no padding. A tenth digit stays
        // unread and then fails as a zone.
        std::int64_t scale = 100'000'000;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - first < 9) {
            fraction += (text[at] - '0') * scale;
            scale /= 10;
            ++at;
        }
        // A point with no digit after it, as in "05.Z", is refused.
        if (at == first)
            return std::nullopt;
    }

    minutes offset{0};
    if (!expectEither(text, at, 'Z', 'z')) {
        if (at >= text.size() || (text[at] != '+' && text[at] != '-'))
            return std::nullopt;
        int sign = text[at] == '-' ? -1 : 1;
        ++at;
        auto offsetHours = digits(text, at, 2);
        if (!offsetHours || !expect(text, at, ':'))
            return std::nullopt;
        auto offsetMinutes = digits(text, at, 2);
        if (!offsetMinutes || *offsetHours > 23 || *offsetMinutes > 59)
            return std::nullopt;
        // The sign covers hours and minutes together: "-05:30" is -(5 * 60 + 30) = -330 minutes.
        offset = minutes(sign * (*offsetHours * 60 + *offsetMinutes));
    }
    if (at != text.size())
        return std::nullopt;

    date::year_month_day civil{date::year(*year), date::month(static_cast<unsigned>(*month)),
                               date::day(static_cast<unsigned>(*day))};
    // Must come before sys_days, which converts without checking that the date exists, such as 30
    // February.
    if (!civil.ok())
        return std::nullopt;
    // Local time minus offset is UTC: 03:04 at +02:00 becomes 01:04. Counting in seconds keeps
    // years 0000 to 9999 from overflowing before the range check.
    date::sys_seconds whole = date::sys_days(civil) + hours(*hour) + minutes(*minute) + seconds(*second) - offset;
    // The system clock counts nanoseconds in 64 bits: about the years 1678 to 2262.
    if (whole <= ceil<seconds>(WallTime::min()) || whole >= floor<seconds>(WallTime::max()))
        return std::nullopt;
    return time_point_cast<WallTime::duration>(whole) + duration_cast<WallTime::duration>(nanoseconds(fraction));
}

}
