// ISO8601: the one text form of wall-clock times, written and read: "2025-01-02T03:04:05.678Z".
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tessaront::ISO8601 {

using WallTime = std::chrono::system_clock::time_point;

// How much of the second a written time shows.
enum class Precision { seconds, milliseconds };

// time in UTC, cut (never rounded) to precision: "2025-01-02T03:04:05.678Z" with milliseconds,
// "2025-01-02T03:04:05Z" with whole seconds.
std::string format(WallTime time, Precision precision = Precision::milliseconds);

// The time of an RFC 3339 date-time: "YYYY-MM-DDTHH:MM:SS", an optional fraction of up to nine
// digits, then "Z" or an offset "+HH:MM" / "-HH:MM" ("t" and "z" in lower case too). None for any
// other text, a day the month does not have, an hour past 23, a minute or second past 59, and a
// time the system clock cannot hold.
std::optional<WallTime> parse(std::string_view text);

}
