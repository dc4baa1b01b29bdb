// runner-harness: runs this runner against a cloud given on the command line, as the application
// would, for end-to-end tests. It pairs with a code (or takes a runner id and token), keeps the
// credentials in a memory secret store, runs the runner loop with the real job executor, both
// agents, the tool guard (one usage counter on ~/.tessaront/usage.json for the whole run) and the
// connector discoverer over that store, writes runner-log lines to standard error and stops
// cleanly on SIGTERM or SIGINT.
//
//   runner-harness --api URL (--pair CODE | --runner-id ID --token TOKEN) --work-root DIR
//                  [--roles DIR] [--home DIR] [--connection-secrets FILE]
//
// --connection-secrets names a JSON file {connection id: secret record} put into the memory store
// at the start, as the keyring of this computer would hold them (keys, allowed commands).
//
// Exit status: 0 after a clean stop, 1 on a failure, 2 on a usage error, 3 when the cloud
// refused the runner.

#include "foundation/ErrorText.h"
#include "foundation/net/HTTPClient.h"
#include "TessarontRunner/agents/ClaudeCodeAgent.h"
#include "TessarontRunner/agents/CodexAgent.h"
#include "TessarontRunner/discovery/ConnectorDiscoverer.h"
#include "TessarontRunner/connectors/ConnectorSecrets.h"
#include "TessarontRunner/guard/GuardUpstreams.h"
#include "TessarontRunner/guard/LocalGuardProxy.h"
#include "TessarontRunner/guard/UsageCounter.h"
#include "TessarontRunner/loop/CredentialStore.h"
#include "foundation/system/Environment.h"
#include "TessarontRunner/agents/ExecutorChecks.h"
#include "TessarontRunner/loop/HTTPRunnerAPI.h"
#include "TessarontRunner/jobs/JobExecutor.h"
#include "TessarontRunner/loop/Pairing.h"
#include "TessarontRunner/loop/RunnerLoop.h"
#include "TessarontRunner/loop/RunnerLog.h"
#include "tests/support/MemorySecretStore.h"
#include "contracts/Enumerations.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <fmt/format.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace {

using namespace tessaront;

constexpr int exitStopped = 0;
constexpr int exitFailed = 1;
constexpr int exitUsage = 2;
constexpr int exitRefused = 3;
constexpr auto stopLimit = std::chrono::seconds(15);

// A failure of the harness's own set-up.
class HarnessError : public Error {
public:
    using Error::Error;
    std::string_view typeName() const noexcept override { return "HarnessError"; }
};

// Runner-log lines on standard error, each written whole.
class StandardErrorLog final : public RunnerLog {
public:
    void write(std::string_view message) noexcept override
    {
        try {
            auto text = line(std::chrono::system_clock::now(), message);
            std::lock_guard lock(m_mutex);
            std::string_view rest = text;
            while (!rest.empty()) {
                auto written = ::write(STDERR_FILENO, rest.data(), rest.size());
                if (written < 0 && errno == EINTR)
                    continue;
                if (written <= 0)
                    return;
                rest.remove_prefix(static_cast<std::size_t>(written));
            }
        } catch (...) {
            // The line is lost; the runner goes on.
        }
    }

private:
    std::mutex m_mutex;
};

struct Options {
    std::string api;
    std::optional<std::string> pairingCode;
    std::optional<std::string> runnerId;
    std::optional<std::string> token;
    std::filesystem::path workRoot;
    std::filesystem::path roles = std::filesystem::path(TESSARONT_SHARE_DIR) / "roles";
    std::optional<std::filesystem::path> home;
    std::optional<std::filesystem::path> connectionSecrets;
};

constexpr std::string_view usage =
    "usage: runner-harness --api URL (--pair CODE | --runner-id ID --token TOKEN) --work-root DIR "
    "[--roles DIR] [--home DIR] [--connection-secrets FILE]\n";

std::optional<Options> parseOptions(int argc, char** argv)
{
    Options options;
    std::map<std::string_view, std::string> values;
    for (int i = 1; i < argc; ++i) {
        std::string_view name = argv[i];
        if (!name.starts_with("--") || i + 1 >= argc || values.contains(name))
            return std::nullopt;
        values[name] = argv[++i];
    }
    for (const auto& [name, value] : values) {
        if (name == "--api")
            options.api = value;
        else if (name == "--pair")
            options.pairingCode = value;
        else if (name == "--runner-id")
            options.runnerId = value;
        else if (name == "--token")
            options.token = value;
        else if (name == "--work-root")
            options.workRoot = value;
        else if (name == "--roles")
            options.roles = value;
        else if (name == "--home")
            options.home = value;
        else if (name == "--connection-secrets")
            options.connectionSecrets = value;
        else
            return std::nullopt;
    }
    bool paired = options.runnerId && options.token;
    if (options.api.empty() || options.workRoot.empty() || (options.pairingCode.has_value() == paired)
        || (options.runnerId.has_value() != options.token.has_value()))
        return std::nullopt;
    return options;
}

std::string machineName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "this computer";
    return name;
}

// Puts every record of the file into the store under its connection id.
void loadConnectionSecrets(const std::filesystem::path& file, SecretStore& secrets)
{
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto records = parseJSON(text);
    if (!in || !records || !records->objectValue())
        throw HarnessError("The connection secrets file is not a JSON object.");
    for (const auto& [id, record] : *records->objectValue())
        secrets.write(ConnectorSecrets::service, id, encodeJSON(record));
}

int runHarness(const Options& options, int signals, RunnerLog& log)
{
    if (options.home)
        setProcessEnvironmentValue("HOME", options.home->string());

    HTTPClient client;
    MemorySecretStore secrets;
    CredentialStore credentials(secrets);
    if (options.pairingCode) {
        auto paired = pairRunner(*options.pairingCode, options.api, machineName(), RunnerPlatform::linux.rawValue(),
                                 credentials, client);
        log.write("paired this computer as runner " + paired.runnerId);
    } else {
        credentials.save({options.api, *options.runnerId, *options.token});
    }
    auto stored = credentials.load();
    if (!stored)
        throw HarnessError("The runner credentials could not be read back.");

    HTTPRunnerAPI api(stored->apiUrl, stored->token, client);
    JobExecutor::Setup setup;
    setup.agents.emplace(Executor::claudeCode.rawValue(), std::make_shared<ClaudeCodeAgent>());
    setup.agents.emplace(Executor::codex.rawValue(), std::make_shared<CodexAgent>());
    setup.rolesDir = options.roles;
    setup.workRoot = options.workRoot;
    if (options.connectionSecrets)
        loadConnectionSecrets(*options.connectionSecrets, secrets);
    // One usage counter for this runner start, shared by the guards of all its jobs.
    const char* home = std::getenv("HOME");
    setup.usage = std::make_shared<FileUsageCounter>(FileUsageCounter::defaultFile(home ? home : "/"),
                                                     [] { return std::chrono::system_clock::now(); });
    setup.makeGuard = LocalGuardProxy::maker();
    setup.openUpstream = GuardUpstreams::opener(secrets);
    JobExecutor executor(std::move(setup));

    int ended = ::eventfd(0, EFD_CLOEXEC);
    if (ended < 0)
        throw HarnessError("The harness could not make an event descriptor.");
    std::atomic<bool> refused = false;

    // Connection secrets live in the same memory store as the credentials, as both share the
    // keyring in the application.
    auto discoverer = ConnectorDiscoverer::standard(secrets);
    CachedExecutorChecks checks(CachedExecutorChecks::hostTimeToLive, CachedExecutorChecks::probingRead());
    RunnerLoop loop(
        api, executor, "dev", RunnerPlatform::linux.rawValue(),
        [&discoverer](const PendingConnector& connector, std::stop_token stop) { return discoverer.discover(connector, stop); },
        [&checks](std::stop_token stop) { return checks.statuses(stop); }, log);
    log.write("runner started for runner " + stored->runnerId);
    loop.start(RunnerLoop::defaultInterval, [&](RunnerLoop::End end) {
        if (end == RunnerLoop::End::refused) {
            refused = true;
            credentials.clear();
            log.write("runner credentials removed");
        }
        std::uint64_t one = 1;
        [[maybe_unused]] auto ignored = ::write(ended, &one, sizeof one);
    });

    pollfd fds[2] = {{signals, POLLIN, 0}, {ended, POLLIN, 0}};
    for (;;) {
        int ready = ::poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        break;
    }
    if (fds[0].revents & POLLIN) {
        signalfd_siginfo info{};
        [[maybe_unused]] auto ignored = ::read(signals, &info, sizeof info);
        log.write(fmt::format("stopping on {}", info.ssi_signo == SIGINT ? "SIGINT" : "SIGTERM"));
    }
    bool inTime = loop.stop(stopLimit);
    ::close(ended);
    log.write(inTime ? "runner stopped" : "runner stopped; work still under way was abandoned");
    if (refused)
        return exitRefused;
    return inTime ? exitStopped : exitFailed;
}

}

int main(int argc, char** argv)
{
    auto options = parseOptions(argc, argv);
    if (!options) {
        [[maybe_unused]] auto ignored = ::write(STDERR_FILENO, usage.data(), usage.size());
        return exitUsage;
    }

    // The signals are taken by the main thread through a descriptor; every thread started from
    // here on inherits the blocked mask, and child processes reset it.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    int signals = ::signalfd(-1, &stopSignals, SFD_CLOEXEC);

    StandardErrorLog log;
    if (signals < 0) {
        log.write("runner failed: no signal descriptor");
        return exitFailed;
    }
    try {
        return runHarness(*options, signals, log);
    } catch (...) {
        log.write("runner failed: " + errorText(std::current_exception()));
    }
    return exitFailed;
}
