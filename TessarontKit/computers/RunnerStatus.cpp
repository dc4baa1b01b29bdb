#include "TessarontKit/computers/RunnerStatus.h"

namespace tessaront {

namespace {

date::local_days localDay(Instant instant, const date::time_zone& zone) {
    return date::floor<date::days>(zone.to_local(instant));
}

}

bool isRunnerOnline(const Runner& runner, Instant moment) {
    if (!runner.lastSeenAt)
        return false;
    auto seen = parseTimestamp(*runner.lastSeenAt);
    return seen && moment - *seen < runnerOnlineWindow;
}

std::string formatSeenTime(Instant seen, Instant now, const date::time_zone& zone, TimeOfDay timeOfDay) {
    auto time = formatInstant(seen, zone, ClockPattern::time);
    auto day = localDay(seen, zone);
    auto today = localDay(now, zone);
    if (day == today)
        return time;
    if (day == today - date::days(1))
        return timeOfDay == TimeOfDay::with ? "yesterday " + time : std::string("yesterday");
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

}
