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
                             const ProbeSettings& settings) {
    ProcessRequest request;
    request.executable = command;
    request.arguments = arguments;
    request.directory = settings.directory;
    request.timeLimit = settings.timeLimit;
    request.environment = settings.environment;
    request.timings = settings.timings;
    try {
        return runProcess(request).exitCode.value_or(1);
    } catch (const ProcessError& error) {
        if (error.kind() == ProcessError::Kind::notFound)
            return std::nullopt;
        return 1;
    } catch (const std::exception&) {
        return 1;
    }
}

std::vector<ExecutorStatus> probeExecutors(const Probe& probe) {
    std::vector<ExecutorStatus> statuses;
    for (const auto& row : executorTable()) {
        auto code = probe(row.command, row.arguments);
        ExecutorStatus status;
        status.executor = row.executor;
        status.installed = code.has_value();
        status.signedIn = code == 0;
        statuses.push_back(std::move(status));
    }
    return statuses;
}

}

CachedExecutorChecks::CachedExecutorChecks(std::chrono::steady_clock::duration timeToLive, Read read, Now now)
    : m_timeToLive(timeToLive), m_read(std::move(read)), m_now(std::move(now)) {}

CachedExecutorChecks::Read CachedExecutorChecks::probingRead() {
    return [] {
        return ExecutorChecks::probeExecutors([](const std::string& command, const std::vector<std::string>& arguments) {
            return ExecutorChecks::probe(command, arguments);
        });
    };
}

std::vector<ExecutorStatus> CachedExecutorChecks::statuses() {
    {
        std::lock_guard lock(m_mutex);
        if (m_last && m_now() - m_last->storedAt < m_timeToLive)
            return m_last->statuses;
    }
    // Probes take seconds: no lock while they run.
    auto fresh = m_read();
    std::lock_guard lock(m_mutex);
    m_last = Entry{m_now(), fresh};
    return fresh;
}

}
