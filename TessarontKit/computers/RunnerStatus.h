// RunnerStatus: whether a computer's runner is online, the one-line status of its card and the
// longer detail line of the computers section.
#pragma once

#include "TessarontKit/hosting/RunnerHeartbeat.h"
#include "TessarontKit/service/Timestamps.h"
#include "contracts/RunnerRecords.h"

#include <optional>
#include <string>

namespace tessaront {

// A heartbeat less than this old means online.
inline constexpr std::chrono::seconds runnerOnlineWindow{300};

// True when lastSeenAt parses and moment is less than the window after it (a last contact after
// moment counts as online).
bool isRunnerOnline(const Runner& runner, Instant moment);
// runner, last seen when its own runner on this computer last had a heartbeat answered when
// that is later than the listed lastSeenAt (a list loaded a while ago ages while the runner
// here goes on); as listed for any other computer, or without a heartbeat.
Runner seenByItsOwnRunner(Runner runner, const std::optional<RunnerHeartbeat>& heartbeat);
// Whether a seen time carries the time of day when it is not today's.
enum class TimeOfDay { without, with };
// When a computer was last seen, as of now in zone: "HH:mm" on the same day; "yesterday" (with
// the time: "yesterday HH:mm") the day before; "d MMM" ("d MMM HH:mm") before that.
std::string formatSeenTime(Instant seen, Instant now, const date::time_zone& zone, TimeOfDay timeOfDay);
// "Not connected yet", "Runner online", or "Offline since " and when it was last seen.
std::string runnerStatusLine(Instant now, const date::time_zone& zone, const Runner& runner);
// The platform, the runner's version and the heartbeat's age while online, or when it was last
// seen (with the time of day), joined with " · ".
std::string runnerDetailLine(Instant now, const date::time_zone& zone, const Runner& runner);
// "Linux", "macOS", "Windows" for the named platforms; any other value as it comes.
std::string platformName(std::string_view platform);

}
