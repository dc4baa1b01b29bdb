// Test label: runner-exec
#include "TessarontRunner/agents/Agent.h"

#include "TessarontRunner/process/Environment.h"
#include "tests/support/TextSamples.h"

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
