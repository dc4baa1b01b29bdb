// RunnerHeartbeat: this computer's runner as it knows itself: its id and when the cloud last
// answered its heartbeat, which may be later than what the last loaded list of computers says.
#pragma once

#include <chrono>
#include <string>

namespace tessaront {

struct RunnerHeartbeat {
    std::string runnerId;
    std::chrono::system_clock::time_point at;

    friend bool operator==(const RunnerHeartbeat&, const RunnerHeartbeat&) = default;
};

}
