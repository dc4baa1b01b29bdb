// Allowed tools/call round trips through the guard to a trivial upstream, beside the same calls
// made straight to that upstream, with 1 and 4 concurrent clients. The upstream is a minimal MCP
// server over HTTP (JSON answers) on 127.0.0.1; every call is one HTTP exchange on a new
// connection, as the guard closes each connection after its answer.
#include "TessarontRunner/guard/LocalGuardProxy.h"
#include "TessarontRunner/guard/LocalHTTPServer.h"
#include "TessarontRunner/guard/MCPUpstream.h"
#include "foundation/net/HTTPClient.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>

namespace {

using namespace tessaront;

// Runs for every HTTP exchange that reaches the upstream and keeps no state between requests, so
// concurrent clients cannot affect one another's answers.
LocalHTTPResponse trivialMCP(const LocalHTTPRequest& request) {
    auto message = parseJSON(request.body);
    // Points into message, which therefore has to stay alive until the id is written into the
    // answer below.
    const JSON* id = message ? message->find("id") : nullptr;
    // A body that does not parse and a notification, which carries no id, both end here: accepted
    // with 202 and an empty body.
    if (!id)
        return {202, {}, ""};
    // Precondition: a message with an id also has a string method, as the bodies sent by the
    // benchmarks do.
    std::string method = *message->find("method")->stringValue();
    // Stays an empty object for a method not matched below, so ping, say, is answered with {}
    // instead of an error.
    JSON result = JSON::object();
    if (method == "initialize")
        result = JSON::object({{"protocolVersion", "2025-06-18"}, {"capabilities", JSON::object({{"tools", JSON::object()}})},
                               {"serverInfo", JSON::object({{"name", "trivial"}, {"version", "1"}})}});
    else if (method == "tools/list")
        result = JSON::object({{"tools", JSON::array({JSON::object({{"name", "noop"}, {"description", "Does nothing."},
                                                                     {"inputSchema", JSON::object({{"type", "object"}})},
                                                                     {"annotations", JSON::object({{"readOnlyHint", true}})}})})}});
    else if (method == "tools/call")
        result = JSON::object({{"content", JSON::array({JSON::object({{"type", "text"}, {"text", "ok"}})})}});
    return {200, {{"Content-Type", "application/json"}},
            encodeJSON(JSON::object({{"id", *id}, {"jsonrpc", "2.0"}, {"result", result}}))};
}

// One trivial upstream and one guard in front of it, shared by every benchmark thread.
struct Setup {
    // Declared first and so destroyed last: the guard that forwards to it is stopped before this
    // server goes away.
    std::unique_ptr<LocalHTTPServer> upstream;
    std::string upstreamURL;
    std::shared_ptr<LocalGuardProxy> guard;
    std::string guardURL;
    std::shared_ptr<LocalGuardProxy> localGuard;
    std::string localGuardURL;

    Setup() {
        LocalHTTPLimits limits;
        // The same limits go to the upstream and to both guards, so no route is measured under a
        // tighter connection limit than another.
        limits.connections = 64;
        upstream = std::make_unique<LocalHTTPServer>(trivialMCP, limits);
        upstream->start();
        // The port is read only after start(), and the connector below takes its source from this
        // address.
        upstreamURL = "http://127.0.0.1:" + std::to_string(upstream->port()) + "/mcp";
        // Mirrors the tool that trivialMCP lists. Its fingerprint goes into the connector, so a
        // change to the description, schema or annotations belongs in both places.
        ToolDescriptor noop{"noop", std::string("Does nothing."), JSON::object({{"type", "object"}}),
                            JSON::object({{"readOnlyHint", true}})};
        JobConnector connector;
        connector.id = "c1";
        connector.name = "Trivial";
        connector.kind = ConnectorKind::mcp;
        connector.source = upstreamURL;
        connector.groups = {ToolMode::alwaysAllow, ToolMode::needsApproval};
        connector.tools = {{"noop", std::nullopt, noop.fingerprint(), std::nullopt}};
        // A local copy for the lambda to capture by value, which keeps it independent of this
        // Setup object.
        std::string url = upstreamURL;
        guard = LocalGuardProxy::make({connector}, {}, nullptr,
                                      [url](const JobConnector&) { return MCPUpstream::openAddress(url, {}, std::chrono::seconds(20)); },
                                      limits);
        guardURL = guard->start();
        // The same guard with an upstream in its own process: what the guard costs by itself.
        localGuard = LocalGuardProxy::make({connector}, {}, nullptr, [noop](const JobConnector&) {
            Upstream upstream;
            upstream.tools = {noop};
            // Returns the same "ok" content as trivialMCP, because call() looks for that text
            // whichever route it measures.
            upstream.call = [](const ToolDescriptor&, const JSON&, std::stop_token) {
                return JSON::object({{"content", JSON::array({JSON::object({{"type", "text"}, {"text", "ok"}})})}});
            };
            upstream.close = [] {};
            return upstream;
        }, limits);
        localGuardURL = localGuard->start();
    }
    ~Setup() {
        guard->stop();
        localGuard->stop();
    }
};

Setup& setup() {
    // Built by the first benchmark thread to get here while the others wait. That happens while
    // call()'s arguments are evaluated, before the timed loop.
    static Setup shared;
    return shared;
}

void call(benchmark::State& state, const std::string& url, const std::string& body, const std::optional<std::string>& token) {
    // Client and request are made once per benchmark thread, outside the loop, so only sending and
    // checking are timed.
    HTTPClient client;
    HTTPRequest request;
    request.method = "POST";
    request.url = url;
    request.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json, text/event-stream"}};
    if (token)
        request.headers.add("Authorization", "Bearer " + *token);
    request.body = body;
    for (auto _ : state) {
        auto answer = client.send(request);
        // Status 200 alone proves little, since a JSON-RPC error can arrive with it too; the
        // quoted "ok" shows that the tool's own result came back.
        if (answer.status != 200 || answer.body.find("\"ok\"") == std::string::npos) {
            state.SkipWithError("the call did not succeed");
            return;
        }
        benchmark::DoNotOptimize(answer);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_DirectToUpstream(benchmark::State& state) {
    call(state, setup().upstreamURL, R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"noop","arguments":{}}})",
         std::nullopt);
}

void BM_ThroughTheGuard(benchmark::State& state) {
    call(state, setup().guardURL,
         R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"trivial__noop","arguments":{}}})",
         setup().guard->token());
}

// One HTTP exchange per call, as in the direct case, where BM_ThroughTheGuard needs a second one
// behind the guard.
void BM_GuardWithAnInProcessUpstream(benchmark::State& state) {
    call(state, setup().localGuardURL,
         R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"trivial__noop","arguments":{}}})",
         setup().localGuard->token());
}

// Real time is used because much of a call is spent waiting for server threads, which the client
// thread's CPU time would leave out.
BENCHMARK(BM_DirectToUpstream)->Threads(1)->Threads(4)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ThroughTheGuard)->Threads(1)->Threads(4)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_GuardWithAnInProcessUpstream)->Threads(1)->Threads(4)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}

BENCHMARK_MAIN();
