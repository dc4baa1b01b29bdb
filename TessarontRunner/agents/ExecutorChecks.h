// Whether each agent tool is installed and signed in, from the tool's own status command.
#pragma once

#include "foundation/system/Environment.h"
#include "TessarontRunner/process/ProcessRunner.h"
#include "contracts/JobContextRecords.h"
#include "foundation/time/MonotonicClock.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace tessaront {

namespace ExecutorChecks {

// One agent tool and the command that tells its state.
struct ExecutorCommand {
    Executor executor;
    std::string command;
    std::vector<std::string> arguments;
};

// The tools, in the order their statuses are reported.
const std::vector<ExecutorCommand>& executorTable();

// Where and how a status command runs. current() is the application's own setting.
struct ProbeSettings {
    std::filesystem::path directory;
    // Absent: the application's environment at the call.
    std::optional<Environment> environment;
    std::chrono::milliseconds timeLimit = std::chrono::seconds(15);
    ProcessTimings timings;

    static ProbeSettings current();
};

// A status command's exit code; nothing when the command is not found. A stop of the token
// stops the command.
using Probe = std::function<std::optional<int32_t>(const std::string& command, const std::vector<std::string>& arguments,
                                                   std::stop_token stop)>;

// Runs a status command with empty input. Its exit code, 1 when a signal ended it or it could
// not be started, nothing when it is not found. Never throws ProcessError. A stop of the token
// stops the command as the process runner does (SIGINT, SIGKILL after the kill delay).
std::optional<int32_t> probe(const std::string& command, const std::vector<std::string>& arguments,
                             const ProbeSettings& settings = ProbeSettings::current(), std::stop_token stop = {});

// Probes each tool of the table in turn: installed when a code came back, signed in when it is 0.
// Once the token is stopped no further probe starts; those tools count as not installed.
std::vector<ExecutorStatus> probeExecutors(const Probe& probe, std::stop_token stop = {});

}

// Keeps the last statuses for a while, so heartbeats and the status screen share one probe.
// Calls may come from any thread; two calls that find the cache stale both read, and the one
// that finishes last is kept.
class CachedExecutorChecks {
public:
    using Read = std::function<std::vector<ExecutorStatus>(std::stop_token stop)>;

    // How long the host keeps an answer.
    static constexpr std::chrono::seconds hostTimeToLive{600};

    CachedExecutorChecks(MonotonicClock::Duration timeToLive, Read read, MonotonicClock& clock = MonotonicClock::steady());

    // The host's read: probeExecutors with the real probe.
    static Read probingRead();

    // The cached list while younger than the time to live, else a fresh one. A read cut short by
    // the token is returned but not kept.
    std::vector<ExecutorStatus> statuses(std::stop_token stop = {});

private:
    struct Entry {
        MonotonicClock::TimePoint storedAt;
        std::vector<ExecutorStatus> statuses;
    };

    MonotonicClock::Duration m_timeToLive;
    Read m_read;
    MonotonicClock& m_clock;
    std::mutex m_mutex;
    std::optional<Entry> m_last;
};

}
