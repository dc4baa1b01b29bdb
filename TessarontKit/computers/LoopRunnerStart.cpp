/*
 * Supplies the Linux side of running and pairing this computer. loopStarts() returns a factory
 * that turns stored credentials into a runner start, which owns the service connection, the job
 * executor and the loop that uses both. pairing() returns the function that redeems a code, and
 * the remaining functions describe the machine by name, system and work folder. Several pieces are
 * held by reference, so whoever supplies them must keep them alive as long as the results are in
 * use.
 */
#include "TessarontKit/computers/LoopRunnerStart.h"

#include "contracts/Enumerations.h"
#include "foundation/net/HTTPClient.h"
#include "TessarontRunner/agents/ClaudeCodeAgent.h"
#include "TessarontRunner/agents/CodexAgent.h"
#include "TessarontRunner/agents/ExecutorChecks.h"
#include "TessarontRunner/guard/GuardUpstreams.h"
#include "TessarontRunner/guard/LocalGuardProxy.h"
#include "TessarontRunner/guard/UsageCounter.h"
#include "TessarontRunner/jobs/JobExecutor.h"
#include "TessarontRunner/loop/HTTPRunnerAPI.h"
#include "TessarontRunner/loop/Pairing.h"
#include "TessarontRunner/loop/RunnerLoop.h"
#include "TessarontRunner/process/Environment.h"

#include <unistd.h>

#include <fstream>


namespace tessaront {

namespace {

class LoopRunnerStart final : public RunnerStart {
public:
    // Members are built in declaration order, so the loop receives an API and an executor that are
    // already complete. The checks are captured by reference and must outlive the loop, which
    // calls them for the tools' statuses.
    LoopRunnerStart(const ThisComputer::StartPieces& pieces, const Credentials& credentials)
        : m_api(credentials.apiUrl, credentials.token, pieces.client), m_executor(executorSetup(pieces)),
          m_loop(m_api, m_executor, pieces.version, RunnerPlatform::linux.rawValue(), {},
                 [&checks = pieces.checks](std::stop_token stop) { return checks.statuses(stop); }, pieces.log) {}

    void start(std::function<void(End)> onEnd) override {
        m_loop.start(RunnerLoop::defaultInterval, [onEnd = std::move(onEnd)](RunnerLoop::End end) {
            // Only a refusal is told apart; any other end of the loop is reported as stopped.
            onEnd(end == RunnerLoop::End::refused ? End::refused : End::stopped);
        });
    }
    bool stop(std::chrono::milliseconds limit) override { return m_loop.stop(limit); }
    bool isBusy() const override { return m_loop.isBusy(); }

private:
    // Static, because it runs while the object is still being constructed and can use nothing but
    // the pieces.
    static JobExecutor::Setup executorSetup(const ThisComputer::StartPieces& pieces) {
        JobExecutor::Setup setup;
        // Agents are keyed by the executor's raw value, so a further executor needs its own entry
        // here.
        setup.agents.emplace(Executor::claudeCode.rawValue(), std::make_shared<ClaudeCodeAgent>());
        setup.agents.emplace(Executor::codex.rawValue(), std::make_shared<CodexAgent>());
        setup.rolesDir = pieces.rolesDir;
        setup.workRoot = pieces.workRoot;
        // One usage counter for this start, shared by the guards of all its jobs.
        setup.usage = std::make_shared<FileUsageCounter>(FileUsageCounter::defaultFile(homeFolder()),
                                                         [] { return std::chrono::system_clock::now(); });
        setup.makeGuard = LocalGuardProxy::maker();
        setup.openUpstream = GuardUpstreams::opener(pieces.secrets);
        return setup;
    }

    HTTPRunnerAPI m_api;
    JobExecutor m_executor;
    RunnerLoop m_loop; // last: stopped before the pieces it borrows go
};

}

namespace ThisComputer {

std::string machineName() {
    char name[256] = {};
    // The size passed leaves the last of the 256 zeroed bytes untouched, so the name stays
    // terminated even if the system cuts it short. A failed call or an empty name gives the
    // fallback words.
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "this computer";
    return name;
}

std::string operatingSystem() {
    std::ifstream release("/etc/os-release");
    std::string line, name, version;
    // Strips one pair of matching quotes, single or double; text without such a pair comes back
    // unchanged.
    auto value = [](std::string text) {
        if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
            text = text.substr(1, text.size() - 2);
        return text;
    };
    while (std::getline(release, line)) {
        // The key must start the line, so PRETTY_NAME= does not match. If a key is repeated, its
        // last line wins.
        if (line.starts_with("NAME="))
            name = value(line.substr(5));
        else if (line.starts_with("VERSION_ID="))
            version = value(line.substr(11));
    }
    if (name.empty())
        return "Linux";
    // Keeps what stands before the first dot: NAME="Ubuntu" with VERSION_ID="24.04" gives "Ubuntu
    // 24". A version without a dot is kept whole, and an empty one leaves the name alone. An
    // unreadable file ends as "Linux" above.
    auto major = version.substr(0, version.find('.'));
    return major.empty() ? name : name + " " + major;
}

std::filesystem::path workRoot() { return homeFolder() / ".tessaront" / "work"; }

std::function<std::unique_ptr<RunnerStart>(const Credentials&)> loopStarts(StartPieces pieces) {
    // std::function needs a callable that can be copied; sharing the pieces allows that whatever
    // they hold, and all copies of the factory use the same ones.
    auto shared = std::make_shared<StartPieces>(std::move(pieces));
    return [shared](const Credentials& credentials) -> std::unique_ptr<RunnerStart> {
        return std::make_unique<LoopRunnerStart>(*shared, credentials);
    };
}

std::function<void(const std::string&, const std::string&, const CredentialStore&)> pairing(std::string apiURL,
                                                                                           const HTTPClient& client) {
    // The client is captured by reference and must outlive the returned function; the URL is owned
    // by it.
    return [apiURL = std::move(apiURL), &client](const std::string& code, const std::string& machineName,
                                                 const CredentialStore& store) {
        pairRunner(code, apiURL, machineName, RunnerPlatform::linux.rawValue(), store, client);
    };
}

}

}
