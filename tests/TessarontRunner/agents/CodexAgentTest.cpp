#include "TessarontRunner/agents/CodexAgent.h"

#include "TessarontRunner/process/ProcessRunner.h"
#include "TessarontRunner/agents/ReportSchema.h"
#include "contracts/Records.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/agents/AgentStandIn.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace tessaront {
namespace {

using test::AgentStandIn;

class CodexAgentTest : public testing::Test {
protected:
    AgentTask task() const {
        AgentTask t;
        t.cwd = m_worktree.path();
        t.role = Role{"analyst", Role::Tools::readOnly, "You are the analyst."};
        t.prompt = "You run as the analyst role of project p.";
        return t;
    }

    test::TemporaryFolder m_worktree;
    AgentStandIn m_standIn;
    CodexAgent m_agent;
};

TEST(CodexOverrideTest, NamesTheGuardOrNothing) {
    EXPECT_EQ(codexMCPOverride(std::nullopt), "mcp_servers={}");
    EXPECT_EQ(codexMCPOverride(GuardEndpoint{"http://127.0.0.1:5050/mcp", "t"}),
              R"(mcp_servers={tessaront={url="http://127.0.0.1:5050/mcp",bearer_token_env_var="TESSARONT_GUARD_TOKEN",)"
              R"(default_tools_approval_mode="approve",required=true}})");
    // The URL is written as a JSON string, so a quote in it cannot end the value.
    EXPECT_TRUE(codexMCPOverride(GuardEndpoint{"http://127.0.0.1:1/\"x\\", "t"})
                    .starts_with(R"(mcp_servers={tessaront={url="http://127.0.0.1:1/\"x\\",bearer_token_env_var=)"));
}

TEST_F(CodexAgentTest, WithoutAGuardNoTokenReachesTheTool) {
    m_standIn.replay("codex-two-messages.jsonl");
    // A value the application happens to carry is not passed on.
    setProcessEnvironmentValue("TESSARONT_GUARD_TOKEN", "stale");
    AgentOutcome outcome = m_agent.run(task(), {});
    setProcessEnvironmentValue("TESSARONT_GUARD_TOKEN", "");

    std::string schemaPath = m_standIn.recorded("config-path");
    EXPECT_EQ(m_standIn.arguments(),
              (std::vector<std::string>{"exec", "--json", "--ephemeral", "-c", "mcp_servers={}", "--sandbox",
                                        "read-only", "--output-schema", schemaPath, "-"}));
    EXPECT_EQ(m_standIn.recorded("stdin"), "You are the analyst.\n\n---\n\nYou run as the analyst role of project p.");
    EXPECT_EQ(m_standIn.recorded("cwd"), m_worktree.path().string() + "\n");
    EXPECT_FALSE(m_standIn.has("guard-token"));
    EXPECT_EQ(m_standIn.recorded("config"), ReportSchema::text);
    EXPECT_EQ(std::filesystem::path(schemaPath).filename(), "report.json");
    EXPECT_TRUE(std::filesystem::path(schemaPath).parent_path().filename().string().starts_with("tessaront-schema-"));
    EXPECT_EQ(m_standIn.recorded("config-folder-mode"), "700\n");
    EXPECT_TRUE(m_standIn.temporaryEntries().empty());
    EXPECT_EQ(outcome.status, AgentOutcome::Status::succeeded);
}

TEST_F(CodexAgentTest, TheSandboxFollowsTheRolesTools) {
    struct Case {
        Role::Tools tools;
        const char* sandbox;
    };
    for (const Case& c : {Case{Role::Tools::readOnly, "read-only"}, Case{Role::Tools::write, "danger-full-access"}}) {
        SCOPED_TRACE(c.sandbox);
        m_standIn.replay("codex-two-messages.jsonl");
        AgentTask t = task();
        t.role.tools = c.tools;
        t.guardEndpoint = GuardEndpoint{"http://127.0.0.1:5050/mcp", "t"};
        m_agent.run(t, {});
        EXPECT_EQ(m_standIn.arguments(),
                  (std::vector<std::string>{"exec", "--json", "--ephemeral", "-c", codexMCPOverride(t.guardEndpoint),
                                            "--sandbox", c.sandbox, "--output-schema", m_standIn.recorded("config-path"),
                                            "-"}));
    }
}

TEST_F(CodexAgentTest, WithAGuardTheTokenTravelsOnlyInTheEnvironment) {
    m_standIn.replay("codex-two-messages.jsonl");
    AgentTask t = task();
    t.guardEndpoint = GuardEndpoint{"http://127.0.0.1:5050/mcp", "feedfacefeedfacefeedfacefeedfacefeedfacefeedface"};
    m_agent.run(t, {});

    EXPECT_EQ(m_standIn.recorded("guard-token"), t.guardEndpoint->token);
    auto arguments = m_standIn.arguments();
    ASSERT_EQ(arguments.size(), 10u);
    EXPECT_EQ(arguments[4], codexMCPOverride(t.guardEndpoint));
    for (const auto& argument : arguments)
        EXPECT_EQ(argument.find(t.guardEndpoint->token), std::string::npos);
    EXPECT_TRUE(m_standIn.temporaryEntries().empty());
}

TEST_F(CodexAgentTest, StepsArriveInStreamOrder) {
    m_standIn.replay("codex-two-messages.jsonl");
    std::mutex mutex;
    std::vector<JobStep> steps;
    AgentTask t = task();
    t.onStep = [&](const JobStep& step) {
        std::lock_guard lock(mutex);
        steps.push_back(step);
    };
    m_agent.run(t, {});
    std::lock_guard lock(mutex);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front().kind, JobStepKind::running);
    auto editing = std::find_if(steps.begin(), steps.end(), [](const JobStep& s) { return s.kind == JobStepKind::editing; });
    EXPECT_NE(editing, steps.end());
}

TEST_F(CodexAgentTest, ACancelledRunStopsTheToolAndRemovesItsFolder) {
    m_standIn.replay("codex-started.jsonl");
    m_standIn.set("HANG", "1");
    std::stop_source stop;
    AgentTask t = task();
    t.onStep = [&](const JobStep&) { stop.request_stop(); };
    AgentOutcome outcome = m_agent.run(t, stop.get_token());

    EXPECT_EQ(outcome.summary, "Stopped: Tessaront was closed.");
    EXPECT_EQ(outcome.exitCode, std::nullopt);
    EXPECT_EQ(m_standIn.recorded("interrupted"), "interrupted");
    EXPECT_TRUE(m_standIn.temporaryEntries().empty());
}

TEST_F(CodexAgentTest, AMissingToolLeavesNoSchemaFolder) {
    CodexAgent missing("codex-is-not-installed-here");
    EXPECT_THROW(missing.run(task(), {}), ProcessError);
    EXPECT_TRUE(m_standIn.temporaryEntries().empty());
}

TEST(CodexOutcomeTest, FinishFromKeptValues) {
    struct Case {
        const char* name;
        ProcessResult process;
        std::optional<JSON> message;
        std::optional<JSON> failure;
        AgentOutcome::Status status;
        std::string summary;
    } cases[] = {
        {"stopped by the time limit", {std::nullopt, "", "", true}, JSON("{}"), std::nullopt, AgentOutcome::Status::failed,
         "Stopped: the run took too long."},
        {"exit 0 without any message", {0, "", "", false}, std::nullopt, std::nullopt, AgentOutcome::Status::succeeded, ""},
        {"a report whose summary is not text", {0, "", "", false}, JSON(R"({"summary":1})"), std::nullopt,
         AgentOutcome::Status::succeeded, R"({"summary":1})"},
        {"failure kept with a failing exit", {1, "", "stderr is not used", false}, std::nullopt, JSON("quota"),
         AgentOutcome::Status::failed, "Codex failed: quota"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AgentOutcome outcome = finishCodex(c.process, c.message, c.failure, {});
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.summary, c.summary);
    }
}

TEST(CodexOutcomeTest, StreamLinesKeepLastMessageAndFailure) {
    struct Case { const char* name; std::vector<std::string> lines; std::optional<JSON> message; std::optional<JSON> failure; } cases[] = {
        {"later message wins",
         {R"({"type":"item.completed","item":{"type":"agent_message","text":"a"}})",
          R"({"type":"item.completed","item":{"type":"agent_message","text":"b"}})"},
         JSON("b"), std::nullopt},
        {"message of another item type is no message",
         {R"({"type":"item.completed","item":{"type":"reasoning","text":"thinking"}})"}, std::nullopt, std::nullopt},
        {"failure from error.message first",
         {R"({"type":"turn.failed","error":{"message":"inner"},"message":"outer"})"}, std::nullopt, JSON("inner")},
        {"failure from message", {R"({"type":"error","message":"outer"})"}, std::nullopt, JSON("outer")},
        {"failure named by its type", {R"({"type":"turn.failed","error":{"code":5}})"}, std::nullopt, JSON("turn.failed")},
        {"lines that are not JSON are ignored", {"garbage", "{"}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StreamState state;
        for (const auto& line : c.lines)
            codexStreamLine(line, state, {});
        EXPECT_EQ(streamValue(state, "message"), c.message);
        EXPECT_EQ(streamValue(state, "failure"), c.failure);
    }
}

}
}
