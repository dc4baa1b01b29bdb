// ComputerSamples: the account's computers for the settings' tests.
#pragma once

#include "contracts/RunnerRecords.h"

#include <optional>
#include <string>

namespace tessaront::test {

// A Linux computer last seen at seen (never, when none).
inline Runner computer(std::string id, std::string name, std::optional<std::string> seen) {
    Runner runner;
    runner.id = std::move(id);
    runner.machineName = std::move(name);
    runner.platform = RunnerPlatform::linux;
    runner.lastSeenAt = std::move(seen);
    return runner;
}

}
