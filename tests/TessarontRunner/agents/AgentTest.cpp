// Test label: runner-exec
#include "TessarontRunner/agents/Agent.h"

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

TEST(AgentTest, ReadReportNeedsAnObjectWithAStringSummary) {
    struct Case { const char* name; std::optional<JSON> report; } cases[] = {
        {"no report", std::nullopt},
        {"not an object", JSON::array({"summary"})},
        {"no summary", JSON::object({{"title", "x"}})},
        {"summary is a number", JSON::object({{"summary", 3}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(readReport(c.report, 0));
    }
}

TEST(AgentTest, ReadReportTakesListsOnlyWhenArrays) {
    JSON report = JSON::object({
        {"summary", "  did it  "},
        {"escalations", "not a list"},
        {"replies", JSON::array({JSON::object({{"messageId", "m1"}})})},
    });
    auto outcome = readReport(report, 0);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->status, AgentOutcome::Status::succeeded);
    EXPECT_EQ(outcome->summary, "did it");
    EXPECT_TRUE(outcome->escalations.empty());
    ASSERT_EQ(outcome->replies.size(), 1u);
    EXPECT_EQ(outcome->report, report);
    EXPECT_EQ(outcome->exitCode, 0);
}

TEST(AgentTest, ReadReportClipsALongSummaryToItsLast4000Units) {
    std::string summary = repeat("a", 1000) + repeat("b", 4000);
    auto outcome = readReport(JSON::object({{"summary", summary}}), std::nullopt);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->summary, ellipsis + repeat("b", 4000));
    EXPECT_EQ(outcome->exitCode, std::nullopt);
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
