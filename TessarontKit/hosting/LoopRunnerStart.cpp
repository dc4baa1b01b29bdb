/*
 * Assembles one complete runner and hands it to the host behind the RunnerStart interface. The
 * HTTP client is wrapped in a pass-through that records when a heartbeat was answered, and the
 * loop talks to the cloud through that wrapper, so the GUI thread can read the time while the loop
 * runs. The pieces borrow one another by reference, which makes the order of the members matter.
 * The two factory functions at the end keep references to objects of the application, which have
 * to outlive what they return.
 */
#include "TessarontKit/hosting/LoopRunnerStart.h"

#include "contracts/Enumerations.h"
#include "contracts/Records.h"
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

#include <atomic>
#include <limits>

namespace tessaront {

namespace {

// The runner's calls as they are, noting when the cloud last answered a heartbeat: the runner's
// own word that this computer is online, which the screens trust over an older list.
class HeartbeatNoting final : public RunnerAPI {
public:
    explicit HeartbeatNoting(RunnerAPI& api) : m_api(api) {}

    // Read from the GUI thread while the loop may be writing, hence one atomic tick count instead
    // of an optional time, which would need a lock.
    std::optional<std::chrono::system_clock::time_point> last() const {
        auto ticks = m_last.load();
        if (ticks == none)
            return std::nullopt;
        return std::chrono::system_clock::time_point(std::chrono::system_clock::duration(ticks));
    }

    PauseState heartbeat(const Heartbeat& heartbeat, std::stop_token stop) override {
        auto answer = m_api.heartbeat(heartbeat, stop);
        // Reached once the call has returned, so a heartbeat that throws leaves the time of the
        // last answered one. An answer counts whatever pause state it carries.
        m_last.store(std::chrono::system_clock::now().time_since_epoch().count());
        return answer;
    }
    ClaimJobResponse claim(std::stop_token stop) override { return m_api.claim(stop); }
    void result(std::string_view jobId, const JSON& result, std::stop_token stop) override {
        m_api.result(jobId, result, stop);
    }
    PendingConnectorList connectors(std::stop_token stop) override { return m_api.connectors(stop); }
    void tools(std::string_view projectId, std::string_view connectorId, const ConnectorDiscovery& discovery,
               std::stop_token stop) override {
        m_api.tools(projectId, connectorId, discovery, stop);
    }
    bool progress(std::string_view jobId, const JobProgress& progress, std::stop_token stop) override {
        return m_api.progress(jobId, progress, stop);
    }

private:
    // Marks that no answer has come yet. Zero would not do, since it is a real time point, the
    // clock's epoch.
    static constexpr std::chrono::system_clock::rep none = std::numeric_limits<std::chrono::system_clock::rep>::min();

    RunnerAPI& m_api;
    std::atomic<std::chrono::system_clock::rep> m_last{none};
};

class LoopRunnerStart final : public RunnerStart {
public:
    // The initializers run in the order of the members: m_noting wraps m_api, and m_loop takes
    // m_noting and m_executor, so these must exist by then. The discovery callback captures this,
    // so the object has to stay at its address. The reference checks binds to the host's object
    // itself, so that callback does not depend on the pieces parameter afterwards.
    LoopRunnerStart(const RunnerComposition::StartPieces& pieces, const Credentials& credentials)
        : m_api(credentials.apiUrl, credentials.token, pieces.client), m_noting(m_api),
          m_executor(executorSetup(pieces)), m_discoverer(ConnectorDiscoverer::standard(pieces.secrets)),
          m_loop(m_noting, m_executor, pieces.version, RunnerPlatform::linux.rawValue(),
                 [this](const PendingConnector& connector, std::stop_token stop) { return m_discoverer.discover(connector, stop); },
                 [&checks = pieces.checks](std::stop_token stop) { return checks.statuses(stop); }, pieces.log) {}

    void start(std::function<void(End)> onEnd) override {
        // Translates the loop's end: refused stays refused, on which the host forgets the token,
        // and whatever else the loop reports counts as stopped.
        m_loop.start(RunnerLoop::defaultInterval, [onEnd = std::move(onEnd)](RunnerLoop::End end) {
            onEnd(end == RunnerLoop::End::refused ? End::refused : End::stopped);
        });
    }
    bool stop(std::chrono::milliseconds limit) override { return m_loop.stop(limit); }
    bool isBusy() const override { return m_loop.isBusy(); }
    std::optional<std::chrono::system_clock::time_point> lastHeartbeat() const override { return m_noting.last(); }

private:
    // Static because it runs inside the constructor's initializer list, before m_executor and the
    // members after it exist.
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
    HeartbeatNoting m_noting;
    JobExecutor m_executor;
    ConnectorDiscoverer m_discoverer;
    RunnerLoop m_loop; // last: stopped before the pieces it borrows go
};

}

namespace RunnerComposition {

std::filesystem::path workRoot() { return homeFolder() / ".tessaront" / "work"; }

std::function<std::unique_ptr<RunnerStart>(const Credentials&)> loopStarts(StartPieces pieces) {
    // Copies of the returned function share this one StartPieces. Its string and paths are owned
    // here, while client, checks, log and secrets remain references.
    auto shared = std::make_shared<StartPieces>(std::move(pieces));
    return [shared](const Credentials& credentials) -> std::unique_ptr<RunnerStart> {
        return std::make_unique<LoopRunnerStart>(*shared, credentials);
    };
}

std::function<void(const std::string&, const std::string&, const CredentialStore&)> pairing(std::string apiURL,
                                                                                           const HTTPClient& client) {
    // The function owns its apiURL but holds client by reference, so client has to live as long as
    // the function can be called.
    return [apiURL = std::move(apiURL), &client](const std::string& code, const std::string& machineName,
                                                 const CredentialStore& store) {
        pairRunner(code, apiURL, machineName, RunnerPlatform::linux.rawValue(), store, client);
    };
}

}

}
