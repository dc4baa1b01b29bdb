//
// The real agent tools, started by our agents with our exact argument lists, configuration files
// and environment, reach a recording MCP endpoint with our bearer token and then end for lack of
// a sign-in or of a network. They run only inside a network namespace that holds nothing but
// loopback, as an unprivileged user with a throw-away home: each test re-runs itself there.
#include "TessarontRunner/agents/ClaudeCodeAgent.h"
#include "TessarontRunner/agents/CodexAgent.h"
#include "foundation/system/Environment.h"
#include "TessarontRunner/process/ProcessRunner.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/IsolatedRun.h"
#include "tests/support/PinnedNode.h"
#include "tests/support/Requirements.h"
#include "tests/support/TemporaryGitRepository.h"

#include <gtest/gtest.h>

#include <net/if.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <string>
#include <vector>

namespace tessaront {
namespace {

using namespace std::chrono_literals;

constexpr uid_t unprivileged = 65534;
const std::string guardToken = "5f0c2d9a7b1e4f3c8d6a0b2e4c6f8a1d3e5b7c9f0a2c4e6b";
std::filesystem::path peers() { return TESSARONT_TEST_PEERS_DIR; }


// A recording MCP endpoint: it answers the handshake and an empty tool list.
test::ServerResponse answerMCP(const test::ServerRequest& request) {
    if (request.method != "POST") {
        test::ServerResponse refused;
        refused.status = 405;
        refused.headers.add("Allow", "POST");
        return refused;
    }
    auto message = parseJSON(request.body);
    if (!message || !message->find("id")) {
        test::ServerResponse accepted;
        accepted.status = 202;
        return accepted;
    }
    JSON id = *message->find("id");
    const JSON* method = message->find("method");
    std::string name = method && method->stringValue() ? *method->stringValue() : "";
    JSON answer = JSON::object({{"jsonrpc", "2.0"}, {"id", id}});
    if (name == "initialize") {
        JSON version = message->find("params") && message->find("params")->find("protocolVersion")
                           ? *message->find("params")->find("protocolVersion")
                           : JSON("2025-06-18");
        answer.set("result", JSON::object({{"protocolVersion", version},
                                           {"capabilities", JSON::object({{"tools", JSON::object()}})},
                                           {"serverInfo", JSON::object({{"name", "recording-guard"}, {"version", "1"}})}}));
    } else if (name == "tools/list") {
        answer.set("result", JSON::object({{"tools", JSON::array()}}));
    } else {
        answer.set("error", JSON::object({{"code", -32601}, {"message", "Method not found: " + name}}));
    }
    return test::ServerResponse::json(200, encodeJSON(answer));
}

std::vector<std::string> methodsWithOurToken(const test::LoopbackHTTPServer& server) {
    std::vector<std::string> methods;
    for (const auto& request : server.requests()) {
        if (request.header("authorization") != "Bearer " + guardToken)
            continue;
        auto message = parseJSON(request.body);
        const JSON* method = message ? message->find("method") : nullptr;
        if (method && method->stringValue())
            methods.push_back(*method->stringValue());
    }
    return methods;
}

bool contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

class RealAgentsTest : public testing::Test {
protected:
    // Sets the throw-away home up inside the namespace.
    void SetUp() override {
        if (!test::inIsolatedNetwork())
            return;
        m_home = test::enterIsolatedHome();
    }

    AgentTask task(const std::filesystem::path& cwd, const test::LoopbackHTTPServer& server, Role::Tools tools) const {
        AgentTask t;
        t.cwd = cwd;
        t.role = Role{"developer", tools, "You are the developer of this test."};
        t.prompt = "Say hello and end with the report.";
        t.maxTurns = 2;
        t.guardEndpoint = GuardEndpoint{server.url() + "/mcp", guardToken};
        return t;
    }

    // Whether a folder of ours is left in the temporary folder (the tools keep their own there).
    bool leftBehind(std::string_view prefix) const {
        for (const auto& entry : std::filesystem::directory_iterator(m_home / "tmp")) {
            if (entry.path().filename().string().starts_with(prefix))
                return true;
        }
        return false;
    }

    std::filesystem::path m_home;
};

TEST_F(RealAgentsTest, ClaudeCodeReachesTheGuardWithOurTokenAndEndsForLackOfSignIn) {
    if (!test::inIsolatedNetwork())
        return test::runIsolated("real-agent-home");
    test::expectIsolation();
    if (HasFatalFailure())
        return;
    setProcessEnvironmentValue("DISABLE_AUTOUPDATER", "1");
    // A read-only role's list (editing tools disallowed) is taken as well as a writing role's.
    for (Role::Tools tools : {Role::Tools::write, Role::Tools::readOnly}) {
        SCOPED_TRACE(std::string(toolsText(tools)));
        test::TemporaryGitRepository repository;
        test::LoopbackHTTPServer server(answerMCP);

        AgentTask t = task(repository.path(), server, tools);
        t.timeout = std::chrono::seconds(120);
        AgentOutcome outcome = ClaudeCodeAgent((peers() / ".bin/claude").string()).run(t, {});

        auto methods = methodsWithOurToken(server);
        EXPECT_TRUE(contains(methods, "initialize")) << testing::PrintToString(methods);
        EXPECT_EQ(outcome.status, AgentOutcome::Status::failed);
        // Every option was taken: the tool got as far as asking for an account.
        EXPECT_TRUE(outcome.summary.starts_with("Claude Code failed (success). Not logged in")) << outcome.summary;
        EXPECT_FALSE(leftBehind("tessaront-mcp-"));
    }
}

TEST_F(RealAgentsTest, CodexReachesTheGuardWithOurTokenAndWaitsForANetwork) {
    if (!test::inIsolatedNetwork())
        return test::runIsolated("real-agent-home");
    test::expectIsolation();
    if (HasFatalFailure())
        return;
    std::filesystem::create_directories(m_home / "codex");
    setProcessEnvironmentValue("CODEX_HOME", (m_home / "codex").string());
    // Without any key the tool stops before it starts its MCP clients; this one opens nothing.
    setProcessEnvironmentValue("CODEX_API_KEY", "sk-test-offline");
    // A read-only role's sandbox is taken as well as a writing role's.
    for (Role::Tools tools : {Role::Tools::write, Role::Tools::readOnly}) {
        SCOPED_TRACE(std::string(toolsText(tools)));
        test::TemporaryGitRepository repository;
        test::LoopbackHTTPServer server(answerMCP);

        // With a key and no network the tool waits for its model for ever; once it has listed
        // the guard's tools the run is stopped as a closing application would stop it.
        std::stop_source stop;
        std::jthread watcher([&] {
            server.waitFor([](const std::vector<test::ServerRequest>& requests) {
                return std::any_of(requests.begin(), requests.end(),
                                   [](const test::ServerRequest& r) { return r.body.find("\"tools/list\"") != std::string::npos; });
            }, std::chrono::seconds(90));
            stop.request_stop();
        });
        AgentTask t = task(repository.path(), server, tools);
        t.timeout = std::chrono::seconds(120);
        AgentOutcome outcome = CodexAgent((peers() / ".bin/codex").string()).run(t, stop.get_token());
        watcher.join();

        auto methods = methodsWithOurToken(server);
        EXPECT_TRUE(contains(methods, "initialize")) << testing::PrintToString(methods);
        EXPECT_TRUE(contains(methods, "tools/list")) << testing::PrintToString(methods);
        // The tool took every option and was still waiting when it was stopped.
        EXPECT_EQ(outcome.summary, "Stopped: Tessaront was closed.");
        EXPECT_FALSE(leftBehind("tessaront-schema-"));
    }
}

}
}
