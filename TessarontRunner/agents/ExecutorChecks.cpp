/*
 * Runs each agent tool's own status command as a child process and turns its exit code into
 * installed and signed-in flags. A fixed table supplies the commands, one function runs a single
 * command, and another walks the table. A mutex-guarded cache in front keeps the last complete
 * answer. The cache gets its reading function from outside, and the probing read joins the two
 * halves.
 */
#include "TessarontRunner/agents/ExecutorChecks.h"

namespace tessaront {

namespace ExecutorChecks {

const std::vector<ExecutorCommand>& executorTable() {
    static const std::vector<ExecutorCommand> table = {
        {Executor::claudeCode, "claude", {"auth", "status"}},
        {Executor::codex, "codex", {"login", "status"}},
    };
    return table;
}

ProbeSettings ProbeSettings::current() {
    ProbeSettings settings;
    settings.directory = homeFolder();
    return settings;
}

std::optional<int32_t> probe(const std::string& command, const std::vector<std::string>& arguments,
                             const ProbeSettings& settings, std::stop_token stop) {
    ProcessRequest request;
    request.executable = command;
    request.arguments = arguments;
    request.directory = settings.directory;
    request.timeLimit = settings.timeLimit;
    request.environment = settings.environment;
    request.timings = settings.timings;
    try {
        // A run without an exit code becomes 1, because an empty result is kept for "not found"
        // and would report the tool as not installed.
        return runProcess(request, stop).exitCode.value_or(1);
    } catch (const ProcessError& error) {
        if (error.kind() == ProcessError::Kind::notFound)
            return std::nullopt;
        return 1;
    } catch (const std::exception&) {
        return 1;
    }
}

std::vector<ExecutorStatus> probeExecutors(const Probe& probe, std::stop_token stop) {
    std::vector<ExecutorStatus> statuses;
    for (const auto& row : executorTable()) {
        std::optional<int32_t> code;
        // After a stop the loop still goes on, so the list keeps one entry per table row, in table
        // order.
        if (!stop.stop_requested())
            code = probe(row.command, row.arguments, stop);
        ExecutorStatus status;
        status.executor = row.executor;
        status.installed = code.has_value();
        // An empty optional never equals 0, so a tool that was not found is not signed in either.
        status.signedIn = code == 0;
        statuses.push_back(std::move(status));
    }
    return statuses;
}

}

CachedExecutorChecks::CachedExecutorChecks(MonotonicClock::Duration timeToLive, Read read, MonotonicClock& clock)
    : m_timeToLive(timeToLive), m_read(std::move(read)), m_clock(clock) {}

CachedExecutorChecks::Read CachedExecutorChecks::probingRead() {
    return [](std::stop_token stop) {
        return ExecutorChecks::probeExecutors(
            [](const std::string& command, const std::vector<std::string>& arguments, std::stop_token probeStop) {
                return ExecutorChecks::probe(command, arguments, ExecutorChecks::ProbeSettings::current(), probeStop);
            },
            stop);
    };
}

std::vector<ExecutorStatus> CachedExecutorChecks::statuses(std::stop_token stop) {
    {
        std::lock_guard lock(m_mutex);
        if (m_last && m_clock.now() - m_last->storedAt < m_timeToLive)
            return m_last->statuses;
    }
    // Probes take seconds: no lock while they run.
    auto fresh = m_read(stop);
    // A stopped probe says nothing about the tool.
    if (stop.stop_requested())
        return fresh;
    // The entry is stamped after the read, so the time a slow probe takes does not shorten the
    // entry's life.
    std::lock_guard lock(m_mutex);
    m_last = Entry{m_clock.now(), fresh};
    return fresh;
}

}
