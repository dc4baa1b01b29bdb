#include "TessarontRunner/agents/ClaudeCodeAgent.h"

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

std::vector<std::string> expectedArguments(const std::optional<std::string>& mcpConfig, const std::string& turns = "40",
                                           Role::Tools tools = Role::Tools::write) {
    std::vector<std::string> arguments{"-p", "--output-format", "stream-json", "--verbose", "--max-turns", turns,
                                       "--permission-mode", "bypassPermissions", "--permission-prompts", "none",
                                       "--strict-mcp-config"};
    if (mcpConfig) {
        arguments.push_back("--mcp-config");
        arguments.push_back(*mcpConfig);
    }
    if (tools == Role::Tools::readOnly) {
        arguments.push_back("--disallowedTools");
        arguments.push_back("Edit,Write,MultiEdit,NotebookEdit");
    }
    for (std::string rest : std::vector<std::string>{"--no-session-persistence", "--json-schema", std::string(ReportSchema::text),
                                                     "--append-system-prompt", "You are the developer.\nWork carefully."})
        arguments.push_back(rest);
    return arguments;
}

class ClaudeCodeAgentTest : public testing::Test {
protected:
    AgentTask task() const {
        AgentTask t;
        t.cwd = m_worktree.path();
        t.role = Role{"developer", Role::Tools::write, "You are the developer.\nWork carefully."};
        t.prompt = "You run as the developer role of project p.\nLine two.";
        return t;
    }

    test::TemporaryFolder m_worktree;
    AgentStandIn m_standIn;
    ClaudeCodeAgent m_agent;
};

TEST_F(ClaudeCodeAgentTest, WithoutAGuardNoConfigurationIsMade) {
    m_standIn.replay("claude-success.jsonl");
    AgentOutcome outcome = m_agent.run(task(), {});

    EXPECT_EQ(m_standIn.recorded("tool"), "claude");
    EXPECT_EQ(m_standIn.arguments(), expectedArguments(std::nullopt));
    EXPECT_EQ(m_standIn.recorded("stdin"), task().prompt);
    EXPECT_EQ(m_standIn.recorded("cwd"), m_worktree.path().string() + "\n");
    EXPECT_FALSE(m_standIn.has("config"));
    EXPECT_TRUE(m_standIn.temporaryEntries().empty());
    EXPECT_EQ(outcome.status, AgentOutcome::Status::succeeded);
}

TEST_F(ClaudeCodeAgentTest, AReadOnlyRoleGetsTheEditingToolsDisallowed) {
    for (bool guarded : {false, true}) {
        SCOPED_TRACE(guarded ? "with a guard" : "without a guard");
        m_standIn.replay("claude-success.jsonl");
        AgentTask t = task();
        t.role.tools = Role::Tools::readOnly;
        if (guarded)
            t.guardEndpoint = GuardEndpoint{"http://127.0.0.1:41234/mcp", "token"};
        m_agent.run(t, {});
        std::optional<std::string> configPath;
        if (guarded)
            configPath = m_standIn.recorded("config-path");
        EXPECT_EQ(m_standIn.arguments(), expectedArguments(configPath, "40", Role::Tools::readOnly));
    }
}

TEST_F(ClaudeCodeAgentTest, WithAGuardThePrivateConfigurationNamesOnlyTheGuard) {
    m_standIn.replay("claude-success.jsonl");
    AgentTask t = task();
    t.maxTurns = 7;
    t.guardEndpoint = GuardEndpoint{"http://127.0.0.1:41234/mcp", "0123456789abcdef0123456789abcdef0123456789abcdef"};
    m_agent.run(t, {});

    std::string configPath = m_standIn.recorded("config-path");
    EXPECT_EQ(m_standIn.arguments(), expectedArguments(configPath, "7"));
    std::filesystem::path path(configPath);
    EXPECT_EQ(path.filename(), "mcp.json");
    EXPECT_EQ(path.parent_path().parent_path(), m_standIn.temporary());
    EXPECT_TRUE(path.parent_path().filename().string().starts_with("tessaront-mcp-"));
    EXPECT_EQ(m_standIn.recorded("config"),
              R"({"mcpServers":{"tessaront":{"headers":{"Authorization":"Bearer 0123456789abcdef0123456789abcdef0123456789abcdef"},)"
              R"("type":"http","url":"http://127.0.0.1:41234/mcp"}}})");
    EXPECT_EQ(m_standIn.recorded("config-mode"), "600\n");
    EXPECT_EQ(m_standIn.recorded("config-folder-mode"), "700\n");
    // The token does not outlive the run.
    EXPECT_TRUE(m_standIn.temporaryEntries().empty());
}

TEST_F(ClaudeCodeAgentTest, StepsArriveInStreamOrder) {
    m_standIn.replay("claude-success.jsonl");
    std::mutex mutex;
    std::vector<JobStep> steps;
    AgentTask t = task();
    t.onStep = [&](const JobStep& step) {
        std::lock_guard lock(mutex);
        steps.push_back(step);
    };
    m_agent.run(t, {});
    std::lock_guard lock(mutex);
    ASSERT_GE(steps.size(), 2u);
    EXPECT_EQ(steps[0].kind, JobStepKind::editing);
    EXPECT_EQ(steps[1].kind, JobStepKind::running);
}

TEST_F(ClaudeCodeAgentTest, ACancelledRunStopsTheToolAndRemovesItsFolder) {
    m_standIn.replay("claude-started.jsonl");
    m_standIn.set("HANG", "1");
    std::stop_source stop;
    AgentTask t = task();
    t.guardEndpoint = GuardEndpoint{"http://127.0.0.1:1/mcp", "token"};
    // The first step shows the tool is running; the stop comes from inside its stream.
    t.onStep = [&](const JobStep&) { stop.request_stop(); };
    AgentOutcome outcome = m_agent.run(t, stop.get_token());

    EXPECT_EQ(outcome.status, AgentOutcome::Status::failed);
    EXPECT_EQ(outcome.summary, "Stopped: Tessaront was closed.");
    EXPECT_EQ(outcome.exitCode, std::nullopt);
    EXPECT_EQ(m_standIn.recorded("interrupted"), "interrupted");
    EXPECT_TRUE(m_standIn.temporaryEntries().empty());
}

TEST_F(ClaudeCodeAgentTest, FailuresBeforeTheToolRunsLeaveNothingBehind) {
    AgentTask t = task();
    t.guardEndpoint = GuardEndpoint{"http://127.0.0.1:1/mcp", "token"};

    ClaudeCodeAgent missing("claude-is-not-installed-here");
    try {
        missing.run(t, {});
        ADD_FAILURE() << "ran";
    } catch (const ProcessError& error) {
        EXPECT_EQ(error.kind(), ProcessError::Kind::notFound);
    }
    EXPECT_TRUE(m_standIn.temporaryEntries().empty());

    t.role.prompt = std::string(longestArgumentBytes + 1, 'r');
    try {
        m_agent.run(t, {});
        ADD_FAILURE() << "ran";
    } catch (const AgentError& error) {
        EXPECT_EQ(error.message(),
                  "The role's instructions are 131072 bytes long; a command-line argument holds at most 131071 bytes.");
    }
    EXPECT_FALSE(m_standIn.ran());
    EXPECT_TRUE(m_standIn.temporaryEntries().empty());

    // The longest argument the system takes still starts the tool.
    t.role.prompt = std::string(longestArgumentBytes, 'r');
    m_standIn.replay("claude-success.jsonl");
    EXPECT_EQ(m_agent.run(t, {}).status, AgentOutcome::Status::succeeded);
    EXPECT_EQ(m_standIn.arguments().back().size(), longestArgumentBytes);
}

TEST(ClaudeCodeOutcomeTest, FinishFromResultEvents) {
    AgentTask task;
    task.maxTurns = 25;
    auto event = [](const std::string& text) { return parseJSON(text); };
    struct Case {
        const char* name;
        ProcessResult process;
        std::optional<JSON> event;
        bool cancelled;
        AgentOutcome::Status status;
        std::string summary;
    } cases[] = {
        {"stopped by the time limit", {std::nullopt, "", "", true}, std::nullopt, false, AgentOutcome::Status::failed,
         "Stopped: the run took too long."},
        {"stopped by a cancel", {0, "", "", true}, event(R"({"type":"result","subtype":"success"})"), true,
         AgentOutcome::Status::failed, "Stopped: Tessaront was closed."},
        {"success without structured output", {0, "", "", false},
         event(R"({"type":"result","subtype":"success","is_error":false,"result":"  All good. "})"), false,
         AgentOutcome::Status::succeeded, "All good."},
        {"structured output without a summary", {0, "", "", false},
         event(R"({"type":"result","subtype":"success","result":"Plain.","structured_output":{"title":"x"}})"), false,
         AgentOutcome::Status::succeeded, "Plain."},
        {"is_error as text does not count", {0, "", "", false},
         event(R"({"type":"result","subtype":"success","is_error":"true","result":"ok"})"), false,
         AgentOutcome::Status::succeeded, "ok"},
        {"max turns without a count", {1, "", "", false}, event(R"({"type":"result","subtype":"error_max_turns","result":"Ran out."})"),
         false, AgentOutcome::Status::failed, "Stopped after 25 turns. Ran out."},
        {"no subtype", {1, "", "", false}, event(R"({"type":"result","result":"Boom."})"), false, AgentOutcome::Status::failed,
         "Claude Code failed (error). Boom."},
        {"no result keeps the end of standard error", {2, "", std::string(3000, 'e') + "TAIL", false}, std::nullopt, false,
         AgentOutcome::Status::failed, "Claude Code exited with 2 without a result. \xE2\x80\xA6" + std::string(1996, 'e') + "TAIL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::stop_source stop;
        if (c.cancelled)
            stop.request_stop();
        AgentOutcome outcome = finishClaudeCode(c.process, c.event, task, stop.get_token());
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.summary, c.summary);
        EXPECT_FALSE(outcome.report);
    }
}

TEST(ClaudeCodeOutcomeTest, StreamLinesKeepTheLastResult) {
    StreamState state;
    claudeStreamLine("not json", state, {});
    claudeStreamLine(R"({"type":"result","subtype":"error_during_execution"})", state, {});
    claudeStreamLine(R"({"type":"assistant"})", state, {});
    claudeStreamLine(R"({"type":"result","subtype":"success"})", state, {});
    EXPECT_EQ(streamValue(state, "result"), parseJSON(R"({"type":"result","subtype":"success"})"));
}

}
}
