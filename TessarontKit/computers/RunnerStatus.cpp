#include "TessarontKit/computers/RunnerStatus.h"

namespace tessaront {

bool isRunnerOnline(const Runner& runner, Instant moment) {
    if (!runner.lastSeenAt)
        return false;
    auto seen = parseTimestamp(*runner.lastSeenAt);
    return seen && moment - *seen < runnerOnlineWindow;
}

std::string runnerStatusLine(Instant now, const date::time_zone& zone, const Runner& runner) {
    auto seen = runner.lastSeenAt ? parseTimestamp(*runner.lastSeenAt) : std::nullopt;
    if (!seen)
        return "Not connected yet";
    if (now - *seen < runnerOnlineWindow)
        return "Runner online";
    return "Offline since " + formatInstant(*seen, zone, ClockPattern::time);
}

}
