// The runner API's calls to a loopback https server: 200 sequential authenticated heartbeats over
// the API's kept connection and with a new connection for each call, and the process CPU time of
// one idle tick of the runner loop (heartbeat, connection list, claim) either way. The server and
// its test certificate come from bench/runner-api-reuse.sh; environment: TESSARONT_BENCH_URL,
// TESSARONT_BENCH_CA.
#include "TessarontRunner/jobs/JobRunning.h"
#include "TessarontRunner/loop/HTTPRunnerAPI.h"
#include "TessarontRunner/loop/RunnerLog.h"
#include "TessarontRunner/loop/RunnerLoop.h"
#include "contracts/Records.h"
#include "foundation/net/HTTPClient.h"

#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using namespace tessaront;

constexpr int callsPerRun = 200;

struct Target {
    std::string url;
    std::string ca;
};

std::optional<Target> target(benchmark::State& state)
{
    const char* url = std::getenv("TESSARONT_BENCH_URL");
    const char* ca = std::getenv("TESSARONT_BENCH_CA");
    if (!url || !ca) {
        state.SkipWithError("TESSARONT_BENCH_URL and TESSARONT_BENCH_CA are not set");
        return std::nullopt;
    }
    return Target{url, ca};
}

Heartbeat idleHeartbeat()
{
    return Heartbeat{"bench", RunnerPlatform::linux, false,
                     std::vector<ExecutorStatus>{{Executor::claudeCode, true, true}, {Executor::codex, true, false}}};
}

// Every call through an API of its own, so each opens (and closes) a connection of its own, as
// the runner's calls did over a client that does not reuse connections.
class NewConnectionEachCall final : public RunnerAPI {
public:
    NewConnectionEachCall(std::string url, const HTTPClient& client) : m_url(std::move(url)), m_client(client) {}

    PauseState heartbeat(const Heartbeat& heartbeat, std::stop_token stop) override { return api().heartbeat(heartbeat, stop); }
    ClaimJobResponse claim(std::stop_token stop) override { return api().claim(stop); }
    void result(std::string_view jobId, const JSON& result, std::stop_token stop) override { api().result(jobId, result, stop); }
    PendingConnectorList connectors(std::stop_token stop) override { return api().connectors(stop); }
    void tools(std::string_view projectId, std::string_view connectorId, const ConnectorDiscovery& discovery,
               std::stop_token stop) override
    {
        api().tools(projectId, connectorId, discovery, stop);
    }
    bool progress(std::string_view jobId, const JobProgress& progress, std::stop_token stop) override
    {
        return api().progress(jobId, progress, stop);
    }

private:
    HTTPRunnerAPI api() const { return HTTPRunnerAPI(m_url, "bench-token", m_client); }

    std::string m_url;
    const HTTPClient& m_client;
};

class NoJobs final : public JobRunning {
public:
    JSON run(const Job&, std::stop_token) override { throw std::logic_error("an idle cloud has no job"); }
    JSON runWithSteps(const Job&, const StepHandler&, std::stop_token) override
    {
        throw std::logic_error("an idle cloud has no job");
    }
};

class SilentLog final : public RunnerLog {
public:
    void write(std::string_view) noexcept override {}
};

enum class Reuse { kept, newEachCall };

void heartbeats(benchmark::State& state, Reuse reuse)
{
    auto where = target(state);
    if (!where)
        return;
    // The application's client opens a connection per request; the runner API keeps its own.
    HTTPClient client(HTTPClient::Options{Connections::fresh, where->ca});
    for (auto _ : state) {
        // A new API each run, so no run starts with a connection left by the one before.
        HTTPRunnerAPI kept(where->url, "bench-token", client);
        NewConnectionEachCall fresh(where->url, client);
        RunnerAPI& api = reuse == Reuse::kept ? static_cast<RunnerAPI&>(kept) : fresh;
        for (int i = 0; i < callsPerRun; ++i)
            benchmark::DoNotOptimize(api.heartbeat(idleHeartbeat(), {}));
    }
    state.counters["calls"] = callsPerRun;
}

double processCPUSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One idle tick of the loop, as the application runs it every 15 seconds; its CPU time is that of
// the whole process (the tick's helper thread included), read with nanosecond precision.
void idleTick(benchmark::State& state, Reuse reuse)
{
    auto where = target(state);
    if (!where)
        return;
    HTTPClient client(HTTPClient::Options{Connections::fresh, where->ca});
    HTTPRunnerAPI kept(where->url, "bench-token", client);
    NewConnectionEachCall fresh(where->url, client);
    RunnerAPI& api = reuse == Reuse::kept ? static_cast<RunnerAPI&>(kept) : fresh;
    NoJobs jobs;
    SilentLog log;
    RunnerLoop loop(
        api, jobs, "bench", RunnerPlatform::linux.rawValue(),
        [](const PendingConnector&, std::stop_token) { return ConnectorDiscovery{}; },
        [](std::stop_token) { return idleHeartbeat().executors.value_or(std::vector<ExecutorStatus>{}); }, log);
    loop.tick({}); // the first tick opens the kept connection
    double cpu = 0;
    for (auto _ : state) {
        double before = processCPUSeconds();
        benchmark::DoNotOptimize(loop.tick({}));
        cpu += processCPUSeconds() - before;
    }
    state.counters["cpu_us_per_tick"] = benchmark::Counter(cpu * 1e6 / static_cast<double>(state.iterations()));
}

void reusedConnection(benchmark::State& state) { heartbeats(state, Reuse::kept); }
void newConnectionEachCall(benchmark::State& state) { heartbeats(state, Reuse::newEachCall); }
void idleTickReused(benchmark::State& state) { idleTick(state, Reuse::kept); }
void idleTickNewConnections(benchmark::State& state) { idleTick(state, Reuse::newEachCall); }

BENCHMARK(reusedConnection)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(newConnectionEachCall)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(idleTickReused)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(idleTickNewConnections)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();

}

BENCHMARK_MAIN();
