// The official MCP conformance suite in server mode against the guard's endpoint, for the
// scenarios that apply to a server that offers tools only. The suite sends no bearer token, so a
// relay adds the guard's to every request that has none.
#include "TessarontRunner/guard/LocalGuardProxy.h"

#include "tests/TessarontRunner/mcp/MCPPeers.h"
#include "tests/TessarontRunner/guard/GuardRelay.h"
#include "tests/support/ChildCapture.h"
#include "tests/support/PinnedNode.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

namespace tessaront {
namespace {

// The suite talks to the guard only; it runs where nothing but loopback can be reached.
const auto* loopbackOnly = testing::AddGlobalTestEnvironment(new test::LoopbackOnlyNetwork(__FILE__));

const std::filesystem::path suite =
    std::filesystem::path(TESSARONT_TEST_PEERS_DIR) / "@modelcontextprotocol/conformance/dist/index.js";

struct Scenario {
    const char* name;
    // Checks the guard fails on purpose: it refuses every request with an Origin header, also a
    // loopback one, where the suite expects a loopback Origin to be accepted.
    std::set<std::string> refusedOnPurpose;
};

// The outcome of each check the suite printed: id to SUCCESS, FAILURE or WARNING.
std::map<std::string, std::string> checkOutcomes(std::string out) {
    static const std::regex colour("\x1b\\[[0-9;]*m");
    out = std::regex_replace(out, colour, "");
    static const std::regex line(R"(\[([a-z0-9-]+) *\] (SUCCESS|FAILURE|WARNING))");
    std::map<std::string, std::string> outcomes;
    for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it)
        outcomes[(*it)[1]] = (*it)[2];
    return outcomes;
}

class GuardConformanceTest : public testing::TestWithParam<Scenario> {};

TEST_P(GuardConformanceTest, Scenario) {
    JobConnector connector;
    connector.id = "c1";
    connector.name = "Tools";
    connector.kind = ConnectorKind::mcp;
    connector.groups = {ToolMode::alwaysAllow, ToolMode::needsApproval};
    auto guard = LocalGuardProxy::make({connector}, {}, nullptr, [](const JobConnector&) {
        Upstream upstream;
        upstream.tools = {{"lookup", std::string("Looks a word up."),
                           JSON::object({{"type", "object"}, {"properties", JSON::object({{"word", JSON::object({{"type", "string"}})}})}}),
                           JSON::object({{"readOnlyHint", true}})}};
        upstream.call = [](const ToolDescriptor&, const JSON&, std::stop_token) {
            return JSON::object({{"content", JSON::array({JSON::object({{"type", "text"}, {"text", "found"}})})}});
        };
        upstream.close = [] {};
        return upstream;
    });
    test::GuardRelay relay(guard->start(), guard->token());
    test::TemporaryFolder output;
    auto run = test::captureChild({test::nodeExecutable().string(), suite.string(), "server", "--url", relay.url(),
                                   "--scenario", GetParam().name, "--output-dir", output.path().string()},
                                  {.limit = std::chrono::seconds(120)});
    auto outcomes = checkOutcomes(run.out);
    ASSERT_FALSE(outcomes.empty()) << run.out << run.err;
    for (const auto& [check, outcome] : outcomes) {
        SCOPED_TRACE(check);
        EXPECT_EQ(outcome, GetParam().refusedOnPurpose.contains(check) ? "FAILURE" : "SUCCESS") << run.out;
    }
    if (GetParam().refusedOnPurpose.empty()) {
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    }
    guard->stop();
}

INSTANTIATE_TEST_SUITE_P(ToolsOnlyServer, GuardConformanceTest,
                         testing::Values(Scenario{"server-initialize", {}}, Scenario{"ping", {}}, Scenario{"tools-list", {}},
                                         Scenario{"dns-rebinding-protection", {"localhost-host-valid-accepted"}}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}
}
