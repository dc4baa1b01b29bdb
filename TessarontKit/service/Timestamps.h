// Timestamps: reading the ISO 8601 texts of the wire records into instants, and the short age
// texts the screens show next to escalations, runs and roles.
#pragma once

#include <date/tz.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tessaront {

using Instant = std::chrono::system_clock::time_point;

// The compact age text (menu-bar window) or the full one.
enum class AgeForm { full, compact };

// The instant of a wire timestamp (the foundation's ISO 8601 reading: date, "T", time with or
// without fractional seconds, "Z" or an offset "+hh:mm"). None for anything else; never throws.
std::optional<Instant> parseTimestamp(std::string_view text);

// How long ago text was, as of now, with weekdays and clock times in zone: "just now",
// "5 min ago", "2 h ago", "Tue 14:05", "3 Mar" (compact: no " ago", weekday without time).
// The empty text when text is no timestamp.
std::string relativeTime(std::string_view text, Instant now, const date::time_zone& zone, AgeForm form = AgeForm::full);
// The same of an instant already read.
std::string relativeTime(Instant instant, Instant now, const date::time_zone& zone, AgeForm form = AgeForm::full);
// When relativeTime's text for instant changes next after now (in the same zone): the next whole
// minute or hour of its age, or the day it leaves the week; Instant::max() once it shows a date.
Instant ageChangesAt(Instant instant, Instant now);

// Formats instant in zone. Patterns: "HH:mm", "EEE HH:mm", "EEE", "d MMM", "d MMM HH:mm"
// (English weekday and month abbreviations whatever the user's language).
enum class ClockPattern { time, weekdayTime, weekday, dayMonth, dayMonthTime };
std::string formatInstant(Instant instant, const date::time_zone& zone, ClockPattern pattern);

// The time zone the computer is set to now; UTC when it cannot be told.
const date::time_zone& currentTimeZone();
// The zone of an identifier of the system's database; none when it names no zone.
const date::time_zone* findTimeZone(std::string_view identifier);

}
