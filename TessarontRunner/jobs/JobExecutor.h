// JobExecutor: carries one claimed job to the body of its result: role, agent, worktree, tool
// guard, prompt, the agent's run, the worktree's finish and the result.
#pragma once

#include "TessarontRunner/guard/GuardProxy.h"
#include "TessarontRunner/agents/Agent.h"
#include "TessarontRunner/jobs/JobRunning.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tessaront {

// The turn and time limits of an agent run.
struct RunLimits {
    std::int64_t maxTurns;
    std::chrono::seconds timeout;

    friend bool operator==(const RunLimits&, const RunLimits&) = default;
};

// The limits of a job: its own when given, else 40 turns and 30 minutes; a value that is zero,
// negative or absurd is brought into 1 to 1000 turns and 1 minute to 24 hours.
RunLimits runLimits(const Job& job);

// The name of an executor in the texts of an agent that did not start: "Claude Code (claude)",
// "Codex (codex)", else the value itself.
std::string executorDisplayName(std::string_view executor);

// Runs jobs; holds no state between them, so one executor serves every job of a runner start,
// several at once.
class JobExecutor final : public JobRunning {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    struct Setup {
        // The agents by executor value ("claude_code", "codex").
        std::map<std::string, std::shared_ptr<Agent>, std::less<>> agents;
        // The roles folder, one folder with a ROLE.md per role.
        std::filesystem::path rolesDir;
        // The folder under which worktrees are made.
        std::filesystem::path workRoot;
        // The wall clock of the result's times; empty: the system clock.
        Clock now;
        // Opens a job connection for the guard; absent: no guard can start.
        std::optional<UpstreamOpener> openUpstream;
        // The daily use counter shared by the guards of all jobs; may be null.
        std::shared_ptr<UsageCounter> usage;
        // Makes the guard of a job; empty: no guard can start.
        GuardProxy::Maker makeGuard;
    };

    explicit JobExecutor(Setup setup);

    JSON run(const Job& job, std::stop_token stop) override;
    JSON runWithSteps(const Job& job, const StepHandler& onStep, std::stop_token stop) override;

private:
    std::string timestamp() const;

    const Setup m_setup;
};

}
