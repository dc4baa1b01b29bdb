#include "TessarontKit/hosting/LoopRunnerStart.h"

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
#include "TessarontRunner/connectors/ConnectorDiscoverer.h"
#include "TessarontRunner/loop/RunnerLoop.h"
#include "foundation/system/Environment.h"


namespace tessaront {

namespace {

class LoopRunnerStart final : public RunnerStart {
public:
    LoopRunnerStart(const RunnerComposition::StartPieces& pieces, const Credentials& credentials)
        : m_api(credentials.apiUrl, credentials.token, pieces.client), m_executor(executorSetup(pieces)),
          m_discoverer(ConnectorDiscoverer::standard(pieces.secrets)),
          m_loop(m_api, m_executor, pieces.version, RunnerPlatform::linux.rawValue(),
                 [this](const PendingConnector& connector, std::stop_token stop) { return m_discoverer.discover(connector, stop); },
                 [&checks = pieces.checks](std::stop_token stop) { return checks.statuses(stop); }, pieces.log) {}

    void start(std::function<void(End)> onEnd) override {
        m_loop.start(RunnerLoop::defaultInterval, [onEnd = std::move(onEnd)](RunnerLoop::End end) {
            onEnd(end == RunnerLoop::End::refused ? End::refused : End::stopped);
        });
    }
    bool stop(std::chrono::milliseconds limit) override { return m_loop.stop(limit); }
    bool isBusy() const override { return m_loop.isBusy(); }

private:
    static JobExecutor::Setup executorSetup(const RunnerComposition::StartPieces& pieces) {
        JobExecutor::Setup setup;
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
    ConnectorDiscoverer m_discoverer;
    RunnerLoop m_loop; // last: stopped before the pieces it borrows go
};

}

namespace RunnerComposition {

std::filesystem::path workRoot() { return homeFolder() / ".tessaront" / "work"; }

std::function<std::unique_ptr<RunnerStart>(const Credentials&)> loopStarts(StartPieces pieces) {
    auto shared = std::make_shared<StartPieces>(std::move(pieces));
    return [shared](const Credentials& credentials) -> std::unique_ptr<RunnerStart> {
        return std::make_unique<LoopRunnerStart>(*shared, credentials);
    };
}

std::function<void(const std::string&, const std::string&, const CredentialStore&)> pairing(std::string apiURL,
                                                                                           const HTTPClient& client) {
    return [apiURL = std::move(apiURL), &client](const std::string& code, const std::string& machineName,
                                                 const CredentialStore& store) {
        pairRunner(code, apiURL, machineName, RunnerPlatform::linux.rawValue(), store, client);
    };
}

}

}
