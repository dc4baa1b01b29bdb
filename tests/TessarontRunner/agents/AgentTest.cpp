#include "TessarontRunner/agents/Agent.h"

#include "TessarontRunner/agents/ClaudeCodeAgent.h"
#include "TessarontRunner/agents/CodexAgent.h"
#include "foundation/system/Environment.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TextSamples.h"
#include "tests/support/agents/AgentStandIn.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

namespace tessaront {
namespace {

using test::ellipsis;
using test::grin;
using test::repeat;

TEST(AgentTest, ClipTextKeepsTheEnd) {
    std::string digits = "0123456789";
    struct Case { const char* name; std::string text; std::size_t limit; std::string expected; } cases[] = {
        {"trimmed when short", " \n hello world \n", 40, "hello world"},
        {"exactly the limit stays", digits, 10, digits},
        {"one past the limit keeps the last units", digits + "x", 10, ellipsis + "123456789x"},
        {"measured after trimming", "  " + digits + "  ", 10, digits},
        {"cut through a pair", grin + "abc", 4, ellipsis + "\xEF\xBF\xBD" "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clipText(c.text, c.limit), c.expected);
    }
}

TEST(AgentTest, ReadReportNeedsAnObjectWithAStringSummaryAndTakesListsOnlyWhenArrays) {
    const JSON withLists = JSON::object({
        {"summary", "  did it  "},
        {"escalations", "not a list"},
        {"replies", JSON::array({JSON::object({{"messageId", "m1"}})})},
    });
    const JSON longSummary = JSON::object({{"summary", repeat("a", 1000) + repeat("b", 4000)}});
    auto succeeded = [](std::string summary, std::vector<JSON> replies, JSON report, std::optional<int32_t> exitCode) {
        return AgentOutcome{AgentOutcome::Status::succeeded, std::move(summary), {}, std::move(replies), std::move(report), exitCode};
    };
    struct Case {
        const char* name;
        std::optional<JSON> report;
        std::optional<int32_t> exitCode;
        std::optional<AgentOutcome> expected;
    } cases[] = {
        {"no report", std::nullopt, 0, std::nullopt},
        {"not an object", JSON::array({"summary"}), 0, std::nullopt},
        {"no summary", JSON::object({{"title", "x"}}), 0, std::nullopt},
        {"summary is a number", JSON::object({{"summary", 3}}), 0, std::nullopt},
        {"lists only when arrays, the summary trimmed", withLists, 0,
         succeeded("did it", {JSON::object({{"messageId", "m1"}})}, withLists, 0)},
        {"a long summary keeps its last 4000 units", longSummary, std::nullopt,
         succeeded(ellipsis + repeat("b", 4000), {}, longSummary, std::nullopt)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readReport(c.report, c.exitCode), c.expected);
    }
}

// Both agents against their stand-ins replaying recorded streams: what each run ends as.
TEST(AgentTest, OutcomesOfRecordedRuns) {
    enum class Tool { claude, codex };
    using Status = AgentOutcome::Status;
    struct Case {
        const char* name;
        Tool tool;
        std::string stream; // empty: the tool prints nothing
        std::string exit;
        std::string stderrText;
        std::string signal;
        Status status;
        std::string summary;
        std::optional<std::int32_t> exitCode;
        bool report;
    } cases[] = {
        {"success with a report", Tool::claude, "claude-success.jsonl", "0", "", "", Status::succeeded,
         "Wrote CHANGELOG.md and committed it.", 0, true},
        {"an error reported as success", Tool::claude, "claude-is-error.jsonl", "0", "", "", Status::failed,
         "Claude Code failed (success). API Error: 529 overloaded", 0, false},
        {"a success event but a failing exit", Tool::claude, "claude-success.jsonl", "1", "", "", Status::failed,
         "Claude Code failed (success). Done: the changelog is committed.", 1, false},
        {"out of turns", Tool::claude, "claude-max-turns.jsonl", "1", "", "", Status::failed, "Stopped after 40 turns.", 1,
         false},
        {"no result and exit 127", Tool::claude, "", "127", "  node: not found\n", "", Status::failed,
         "Claude Code exited with 127 without a result. node: not found", 127, false},
        {"ended by a signal", Tool::claude, "claude-started.jsonl", "0", "", "TERM", Status::failed,
         "Claude Code exited with null without a result.", std::nullopt, false},
        {"two messages: the second is the report", Tool::codex, "codex-two-messages.jsonl", "0", "", "",
         Status::succeeded, "Wrote CHANGELOG.md and committed it.", 0, true},
        {"a failed turn wins over exit 0", Tool::codex, "codex-turn-failed.jsonl", "0", "", "", Status::failed,
         "Codex failed: You've hit your usage limit.", 0, false},
        {"an error without a message", Tool::codex, "codex-bare-error.jsonl", "0", "", "", Status::failed,
         "Codex failed: error", 0, false},
        {"a plain text message", Tool::codex, "codex-plain-message.jsonl", "0", "", "", Status::succeeded,
         "All done, nothing to report.", 0, false},
        {"a failing exit without a failure event", Tool::codex, "codex-two-messages.jsonl", "3", "bad flag\n", "",
         Status::failed, "Codex failed: exit 3. bad flag", 3, false},
        {"killed by a signal", Tool::codex, "codex-started.jsonl", "0", "killed here", "TERM", Status::failed,
         "Codex failed: exit null. killed here", std::nullopt, false},
    };
    test::TemporaryFolder worktree;
    test::AgentStandIn standIn;
    ClaudeCodeAgent claude;
    CodexAgent codex;
    AgentTask task;
    task.cwd = worktree.path();
    task.role = Role{"developer", Role::Tools::write, "You are the developer."};
    task.prompt = "You run as the developer role of project p.";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stream.empty())
            standIn.set("STREAM", "");
        else
            standIn.replay(c.stream);
        standIn.set("EXIT", c.exit);
        standIn.set("STDERR", c.stderrText);
        standIn.set("SIGNAL", c.signal);
        Agent& agent = c.tool == Tool::claude ? static_cast<Agent&>(claude) : codex;
        AgentOutcome outcome = agent.run(task, {});
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.summary, c.summary);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_EQ(outcome.report.has_value(), c.report);
    }
}

TEST(AgentTest, StoppedOutcomeNamesTheCause) {
    std::stop_source cancelled;
    cancelled.request_stop();
    EXPECT_EQ(stoppedOutcome(cancelled.get_token()).summary, "Stopped: Tessaront was closed.");
    std::stop_source running;
    auto outcome = stoppedOutcome(running.get_token());
    EXPECT_EQ(outcome.summary, "Stopped: the run took too long.");
    EXPECT_EQ(outcome.status, AgentOutcome::Status::failed);
    EXPECT_EQ(outcome.exitCode, std::nullopt);
}

// A $TMPDIR that does not exist would otherwise fail every job.
TEST(AgentTest, RunFolderMakesAMissingTemporaryFolder) {
    char pattern[] = "/tmp/tessaront-agent-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path root = pattern;
    const auto missing = root / "gone" / "deeper";
    auto saved = processEnvironmentValue("TMPDIR");
    setProcessEnvironmentValue("TMPDIR", missing.string());
    {
        RunFolder run("tessaront-test-");
        EXPECT_EQ(run.path().parent_path(), missing);
        for (const auto& folder : {root / "gone", missing, run.path()}) {
            struct stat info {};
            ASSERT_EQ(::stat(folder.c_str(), &info), 0) << folder;
            EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
        }
    }
    setProcessEnvironmentValue("TMPDIR", saved.value_or(""));
    std::filesystem::remove_all(root);
}

TEST(AgentTest, RunFolderIsPrivateAndGoneAfterwards) {
    std::filesystem::path folder;
    std::filesystem::path file;
    {
        RunFolder run("tessaront-test-");
        folder = run.path();
        EXPECT_TRUE(folder.filename().string().starts_with("tessaront-test-"));
        struct stat info {};
        ASSERT_EQ(::stat(folder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);

        file = run.writeFile("token.json", "{\"secret\":1}");
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(), "{\"secret\":1}");

        // A second file of the same name is refused instead of being overwritten or followed.
        EXPECT_THROW(run.writeFile("token.json", "other"), AgentError);
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
}

}
}
