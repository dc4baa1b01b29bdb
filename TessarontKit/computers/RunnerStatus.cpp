/*
 * Words a computer's last contact as a status, measured against a moment and a time zone that the
 * caller passes in. A last contact that is missing or cannot be parsed is treated alike
 * throughout, as never seen. The online test is the same in each place, so the short line, the
 * detail line and isRunnerOnline() agree for the same moment.
 */
#include "TessarontKit/computers/RunnerStatus.h"

#include "foundation/time/ISO8601.h"

#include <algorithm>
#include <cstdint>

namespace tessaront {

namespace {

// Days are cut in local time, so they are calendar days of the zone and not spans of 24 hours:
// seen at 23:50 and read at 00:10 is already yesterday.
date::local_days localDay(Instant instant, const date::time_zone& zone) {
    return date::floor<date::days>(zone.to_local(instant));
}

}

bool isRunnerOnline(const Runner& runner, Instant moment) {
    if (!runner.lastSeenAt)
        return false;
    auto seen = parseTimestamp(*runner.lastSeenAt);
    // The bound is exclusive: 299 s ago is online, exactly 300 s ago is not.
    return seen && moment - *seen < runnerOnlineWindow;
}

Runner seenByItsOwnRunner(Runner runner, const std::optional<RunnerHeartbeat>& heartbeat) {
    if (!heartbeat || heartbeat->runnerId != runner.id)
        return runner;
    auto listed = runner.lastSeenAt ? parseTimestamp(*runner.lastSeenAt) : std::nullopt;
    // The heartbeat only moves the time forward, and it also replaces a listed time that cannot be
    // parsed. The runner was passed by value, so the caller's list entry stays as it was.
    if (!listed || *listed < heartbeat->at)
        runner.lastSeenAt = ISO8601::format(heartbeat->at);
    return runner;
}

std::string formatSeenTime(Instant seen, Instant now, const date::time_zone& zone, TimeOfDay timeOfDay) {
    auto time = formatInstant(seen, zone, ClockPattern::time);
    auto day = localDay(seen, zone);
    auto today = localDay(now, zone);
    if (day == today)
        return time;
    if (day == today - date::days(1))
        return timeOfDay == TimeOfDay::with ? "yesterday " + time : std::string("yesterday");
    // Also reached when seen falls on a later day than now, which then shows its date.
    return formatInstant(seen, zone, timeOfDay == TimeOfDay::with ? ClockPattern::dayMonthTime : ClockPattern::dayMonth);
}

std::string runnerStatusLine(Instant now, const date::time_zone& zone, const Runner& runner) {
    auto seen = runner.lastSeenAt ? parseTimestamp(*runner.lastSeenAt) : std::nullopt;
    if (!seen)
        return "Not connected yet";
    if (now - *seen < runnerOnlineWindow)
        return "Runner online";
    return "Offline since " + formatSeenTime(*seen, now, zone, TimeOfDay::without);
}

std::string runnerDetailLine(Instant now, const date::time_zone& zone, const Runner& runner) {
    std::string line = platformName(runner.platform.rawValue());
    auto seen = runner.lastSeenAt ? parseTimestamp(*runner.lastSeenAt) : std::nullopt;
    if (!seen)
        return line + " · not connected yet";
    if (now - *seen >= runnerOnlineWindow)
        return line + " · offline since " + formatSeenTime(*seen, now, zone, TimeOfDay::with);
    if (runner.runnerVersion)
        line += " · runner " + *runner.runnerVersion;
    // Whole seconds, the fraction dropped; a heartbeat from the future is 0 s old.
    auto seconds = std::max<std::int64_t>(0, std::chrono::floor<std::chrono::seconds>(now - *seen).count());
    // Minutes are cut, not rounded: 125 s gives "2 min ago". Offline has returned above, so the
    // age is under 300 s and 4 min is the most shown.
    if (seconds > 59)
        return line + " · last heartbeat " + std::to_string(seconds / 60) + " min ago";
    return line + " · last heartbeat " + std::to_string(seconds) + " s ago";
}

std::string platformName(std::string_view platform) {
    if (platform == "linux")
        return "Linux";
    if (platform == "macos")
        return "macOS";
    if (platform == "windows")
        return "Windows";
    return std::string(platform);
}

}
