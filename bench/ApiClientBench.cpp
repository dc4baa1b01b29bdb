// 200 sequential authenticated calls through ApiClient to a loopback https server, with the
// transport reusing its connection and with a new connection for each call. The server and its
// test certificate come from bench/api-client-vs-curl.sh, which also times curl's command line
// on the same 200 addresses; environment: TESSARONT_BENCH_URL, TESSARONT_BENCH_CA.
#include "TessarontKit/service/ApiClient.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace tessaront;

constexpr int callsPerRun = 200;

void runCalls(benchmark::State& state, Connections connections) {
    const char* url = std::getenv("TESSARONT_BENCH_URL");
    const char* ca = std::getenv("TESSARONT_BENCH_CA");
    if (!url || !ca) {
        state.SkipWithError("TESSARONT_BENCH_URL and TESSARONT_BENCH_CA are not set");
        return;
    }
    for (auto _ : state) {
        // A new client each run, so no run starts with a connection left by the one before.
        auto transport = std::make_shared<HTTPClientTransport>(HTTPClient::Options{connections, ca});
        ApiClient api(url, transport, [](TokenRefresh, const CancellationToken&) { return std::optional<std::string>("bench-token"); });
        for (int i = 0; i < callsPerRun; ++i)
            benchmark::DoNotOptimize(api.send("GET", "/v1/activity"));
    }
    state.counters["calls"] = callsPerRun;
}

void reusedConnection(benchmark::State& state) { runCalls(state, Connections::reused); }
void newConnectionEachCall(benchmark::State& state) { runCalls(state, Connections::fresh); }

BENCHMARK(reusedConnection)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(newConnectionEachCall)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}

BENCHMARK_MAIN();
