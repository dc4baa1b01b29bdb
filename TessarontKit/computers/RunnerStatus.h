// RunnerStatus: whether a computer's runner is online and the one-line status of its card.
#pragma once

#include "TessarontKit/service/Timestamps.h"
#include "contracts/RunnerRecords.h"

#include <string>

namespace tessaront {

// A heartbeat less than this old means online.
inline constexpr std::chrono::seconds runnerOnlineWindow{300};

// True when lastSeenAt parses and moment is less than the window after it (a last contact after
// moment counts as online).
bool isRunnerOnline(const Runner& runner, Instant moment);
// "Not connected yet", "Runner online", or "Offline since " and the time of the last contact.
std::string runnerStatusLine(Instant now, const date::time_zone& zone, const Runner& runner);

}
