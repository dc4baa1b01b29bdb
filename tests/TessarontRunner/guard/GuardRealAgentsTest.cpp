//
// The real agent tools as MCP clients of the real guard, configured as our agents configure
// them. Without an account they still connect to their MCP servers: the test checks what each
// asked the guard and what it answered. They run only inside a network namespace holding nothing
// but loopback, as an unprivileged user with a throw-away home: each test re-runs itself there.
// A relay in front of the guard keeps every exchange.
#include "TessarontRunner/agents/ClaudeCodeAgent.h"
#include "TessarontRunner/agents/CodexAgent.h"
#include "TessarontRunner/guard/LocalGuardProxy.h"
#include "foundation/system/Environment.h"
#include "TessarontRunner/process/ProcessRunner.h"
#include "tests/TessarontRunner/guard/GuardRelay.h"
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

namespace tessaront {
namespace {

using namespace std::chrono_literals;

std::filesystem::path peers() { return TESSARONT_TEST_PEERS_DIR; }


// A guard with one connection behind a relay that keeps every exchange.
class RecordedGuard {
public:
    // Starts the guard and the relay while members are being initialized, so a finished object is
    // ready for an agent. The upstream offers one tool and answers a call with empty content,
    // since these tests look at the handshake and the listing, not at results.
    RecordedGuard()
        : m_guard(LocalGuardProxy::make({connection()}, {}, nullptr, [](const JobConnector&) {
              Upstream upstream;
              upstream.tools = {{"lookup", std::string("Looks a word up."), JSON::object({{"type", "object"}}), JSON::object({{"readOnlyHint", true}})}};
              upstream.call = [](const ToolDescriptor&, const JSON&, std::stop_token) { return JSON::object({{"content", JSON::array()}}); };
              upstream.close = [] {};
              return upstream;
          })),
          m_relay(m_guard->start()) {}
    // Runs before the members are destroyed, so the guard stops while the relay in front of it
    // still exists.
    ~RecordedGuard() { m_guard->stop(); }

    // Pairs the relay's address with the guard's own token. The relay was given no token to add,
    // so a request recorded with the right Authorization value proves that the agent sent it
    // itself.
    GuardEndpoint endpoint() const { return {m_relay.url(), m_guard->token()}; }
    // Looks for the quoted method name in the bodies the relay received. It checks neither the
    // token nor the guard's answer; first() is needed for those.
    bool waitForMethod(const std::string& method, std::chrono::seconds limit) const { return m_relay.waitForMethod(method, limit); }
    // The first request of that method that carried our token.
    std::optional<test::Exchange> first(const std::string& method) const {
        return m_relay.first(method, "Bearer " + m_guard->token());
    }

private:
    static JobConnector connection() {
        JobConnector c;
        c.id = "c1";
        c.name = "Dictionary";
        c.kind = ConnectorKind::mcp;
        c.groups = {ToolMode::alwaysAllow, ToolMode::needsApproval};
        return c;
    }

    // Must stay declared before m_relay: members are initialized in declaration order, and the
    // relay's initializer calls start() on the guard.
    std::shared_ptr<LocalGuardProxy> m_guard;
    test::GuardRelay m_relay;
};

class GuardRealAgentsTest : public testing::Test {
protected:
    // Runs in the outer process as well as in the isolated one. Outside it returns at once and
    // leaves m_home empty, and the test body then starts the isolated run.
    void SetUp() override {
        if (!test::inIsolatedNetwork())
            return;
        m_home = test::enterIsolatedHome();
    }

    AgentTask task(const std::filesystem::path& cwd, const RecordedGuard& guard) const {
        AgentTask t;
        t.cwd = cwd;
        t.role = Role{"developer", Role::Tools::write, "You are the developer of this test."};
        t.prompt = "Say hello and end with the report.";
        t.maxTurns = 2;
        t.timeout = 120s;
        t.guardEndpoint = guard.endpoint();
        return t;
    }

    // Checks the recorded exchanges after the agent has finished. The version is the one the
    // client asked for in its request, not the one the guard answered with. A failed ASSERT leaves
    // this function but not the calling test.
    static void expectHandshake(const RecordedGuard& guard, const std::string& version) {
        auto initialize = guard.first("initialize");
        ASSERT_TRUE(initialize) << "no initialize with our token";
        EXPECT_EQ(initialize->request.member("id"), JSON(0));
        EXPECT_EQ(initialize->status, 200);
        auto answer = parseJSON(initialize->answer);
        ASSERT_TRUE(answer);
        const JSON* asked = initialize->request.find("params")->find("protocolVersion");
        ASSERT_TRUE(asked);
        EXPECT_EQ(*asked, JSON(version));
        EXPECT_EQ(answer->find("result")->member("serverInfo"), JSON::object({{"name", "tessaront-guard"}, {"version", "1"}}));
        auto list = guard.first("tools/list");
        ASSERT_TRUE(list) << "no tools/list with our token";
        // The listed name joins the lowercased connection name and the tool name with two
        // underscores: "Dictionary" and "lookup" give dictionary__lookup.
        EXPECT_NE(list->answer.find("\"dictionary__lookup\""), std::string::npos) << list->answer;
    }

    std::filesystem::path m_home;
};

TEST_F(GuardRealAgentsTest, ClaudeCodeProbesInitializesAndListsTools) {
    if (!test::inIsolatedNetwork())
        return test::runIsolated("guard-agent-home");
    test::expectIsolation();
    // A fatal failure inside a helper returns from that helper alone. Without this check the real
    // agent would start although the isolation test had failed.
    if (HasFatalFailure())
        return;
    setProcessEnvironmentValue("DISABLE_AUTOUPDATER", "1");
    test::TemporaryGitRepository repository;
    RecordedGuard guard;
    // The run's result is dropped on purpose: what counts is what the relay recorded by the time
    // run() returns.
    ClaudeCodeAgent((peers() / ".bin/claude").string()).run(task(repository.path(), guard), {});

    auto discover = guard.first("server/discover");
    ASSERT_TRUE(discover) << "no server/discover probe";
    EXPECT_EQ(discover->status, 200);
    // The refusal is a JSON-RPC error in the body, which is why the HTTP status above is still
    // 200.
    EXPECT_NE(discover->answer.find(R"("error":{"code":-32601,"message":"Method not found: server/discover"})"), std::string::npos)
        << discover->answer;
    expectHandshake(guard, "2025-11-25");
}

TEST_F(GuardRealAgentsTest, CodexInitializesAndListsTools) {
    if (!test::inIsolatedNetwork())
        return test::runIsolated("guard-agent-home");
    test::expectIsolation();
    if (HasFatalFailure())
        return;
    std::filesystem::create_directories(m_home / "codex");
    setProcessEnvironmentValue("CODEX_HOME", (m_home / "codex").string());
    setProcessEnvironmentValue("CODEX_API_KEY", "sk-test-offline");
    test::TemporaryGitRepository repository;
    RecordedGuard guard;
    std::stop_source stop;
    // Ends the agent's run once tools/list has arrived, as nothing later is checked. If it never
    // arrives, the stop is requested after 90 seconds, before the task's own 120 second timeout,
    // and expectHandshake then reports what is missing. The thread uses guard and stop by
    // reference, so both are declared before it.
    std::jthread watcher([&] {
        guard.waitForMethod("tools/list", 90s);
        stop.request_stop();
    });
    CodexAgent((peers() / ".bin/codex").string()).run(task(repository.path(), guard), stop.get_token());
    watcher.join();
    expectHandshake(guard, "2025-06-18");
}

}
}
