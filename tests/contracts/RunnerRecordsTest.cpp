/*
 * Checks how the runner's records are read from JSON and written back. The larger tests start from
 * one fixture file, a claim answer with a full job in it, and either compare the decoded fields or
 * damage the JSON and look at the error. The smaller ones use JSON literals, so the expected text
 * stands beside the input. Table-driven tests name the running case through SCOPED_TRACE. Across
 * them the same rules recur: an absent optional stays absent, an unknown enum text is kept, and a
 * fault is reported with its path.
 */
#include "contracts/RunnerRecords.h"

#include "contracts/ActivityRecords.h"
#include "contracts/ConnectorRecords.h"
#include "contracts/JobResultRecords.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <sstream>
#include <unordered_set>

namespace tessaront {

// GoogleTest finds this overload by argument-dependent lookup, so it has to stand in the namespace
// of the records and not in the unnamed one below. A failed comparison then prints both records as
// JSON instead of raw bytes.
template <WireRecord T>
void PrintTo(const T& record, std::ostream* out) {
    *out << encode(record);
}

namespace {

// Reads the fixture afresh on each call, so no test sees another's changes. A file that cannot be
// opened gives an empty string here and no error of its own.
std::string claimFixture() {
    std::ifstream file(std::string(TESSARONT_SOURCE_DIR) + "/tests/contracts/fixtures/claim-job.json");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(RunnerRecordsTest, ClaimAnswerDecodesToAJobWithConnectionsAndContext) {
    auto claim = decode<ClaimJobResponse>(claimFixture());
    // The assertion stops the test before the dereference below, which would be undefined on an
    // empty optional. The nested optionals and the indexed lists further down are guarded in the
    // same way.
    ASSERT_TRUE(claim.job);
    const Job& job = *claim.job;
    EXPECT_EQ(job.id, "job_01HZX4K9R2T7");
    EXPECT_EQ(job.repositoryPath, "/home/ada/src/shop");
    EXPECT_EQ(job.trigger, JobTrigger::humanAnswer);
    EXPECT_EQ(job.executor, Executor::claudeCode);
    EXPECT_EQ(job.maxTurns, 25);
    EXPECT_EQ(job.timeoutMinutes, std::nullopt);

    ASSERT_TRUE(job.payload);
    // The payload is free-form JSON: a number keeps its fraction, and a null is a value of its
    // own, equal to a default JSONValue, whose key can still be looked up.
    EXPECT_EQ(job.payload->at("retries"), JSONValue(2.5));
    EXPECT_EQ(job.payload->at("note"), JSONValue());
    EXPECT_EQ(job.payload->at("answer"),
              JSONValue(JSONValue::Object{{"kind", "approve"}, {"option", 0}, {"text", nullptr}}));

    ASSERT_TRUE(job.context);
    ASSERT_EQ(job.context->instructions.size(), 2u);
    EXPECT_EQ(job.context->instructions[0].version, 3);
    EXPECT_EQ(job.context->instructions[1].updatedAt, "2025-04-28T17:01:22Z");
    EXPECT_EQ(job.context->messages, (std::vector<JobMessage>{{"msg_4", "Friday is a release freeze."}}));
    ASSERT_TRUE(job.context->hypotheses);
    const auto& hypothesis = job.context->hypotheses->at(0);
    EXPECT_EQ(hypothesis.number, 12);
    EXPECT_EQ(hypothesis.status, HypothesisStatus::approved);
    EXPECT_EQ(hypothesis.verdict, std::nullopt);
    EXPECT_EQ(hypothesis.expect, std::nullopt);

    ASSERT_TRUE(job.connectors);
    ASSERT_EQ(job.connectors->size(), 2u);
    const auto& github = job.connectors->at(0);
    EXPECT_EQ(github.kind, ConnectorKind::mcp);
    EXPECT_EQ(github.groups.readOnly, ToolMode::alwaysAllow);
    EXPECT_EQ(github.groups.write, ToolMode::needsApproval);
    ASSERT_EQ(github.tools.size(), 3u);
    // Equality covers the whole policy, so this shows that an entry with just a name leaves every
    // other field at its default.
    EXPECT_EQ(github.tools[0], JobToolPolicy{.name = "list_issues"});
    EXPECT_EQ(github.tools[1].mode, ToolMode::alwaysAllow);
    EXPECT_EQ(github.tools[1].dailyLimit, 10);
    EXPECT_EQ(github.tools[2].dailyLimit, std::nullopt);
    const auto& payments = job.connectors->at(1);
    EXPECT_EQ(payments.kind, ConnectorKind::rest);
    // A mode this code does not know is not a fault. The text is kept as rawValue() and isKnown()
    // turns false, so callers must check for that before they treat the mode as one of the
    // constants.
    EXPECT_EQ(payments.groups.write.rawValue(), "ask_me_later");
    EXPECT_FALSE(payments.groups.write.isKnown());
    EXPECT_TRUE(payments.tools.empty());

    ASSERT_TRUE(job.approvedCalls);
    EXPECT_EQ(job.approvedCalls->at(0).tool, "create_issue");
}

TEST(RunnerRecordsTest, JobSurvivesARoundTripInEitherKeyOrder) {
    // The job is copied out of the temporary claim answer, so it stays valid after that answer is
    // gone.
    auto job = *decode<ClaimJobResponse>(claimFixture()).job;
    for (auto order : {KeyOrder::declared, KeyOrder::sorted}) {
        auto again = decode<Job>(encode(job, order));
        EXPECT_EQ(again, job);
        // Equal records must hash equal, or the unordered_set below could hold the same job twice.
        EXPECT_EQ(std::hash<Job>{}(again), std::hash<Job>{}(job));
    }
    auto changed = job;
    // The limit goes from 10 to 11 three levels down, which shows that equality reaches through
    // the optional, the connector list and the tool list.
    changed.connectors->at(0).tools[1].dailyLimit = 11;
    EXPECT_NE(changed, job);
    // Three jobs go in, but the third is a decoded copy of the first, so two remain.
    std::unordered_set<Job> jobs{job, changed, decode<Job>(encode(job))};
    EXPECT_EQ(jobs.size(), 2u);
}

// A fault in one nested place fails the whole claim answer, naming that place.
TEST(RunnerRecordsTest, FaultAnywhereInTheJobFailsTheClaimAnswer) {
    // Each case damages the parsed fixture through change and gives the path the error must
    // report, with list positions counted from zero.
    struct Case {
        std::string_view name;
        std::function<void(nlohmann::json&)> change;
        std::string_view path;
    };
    const Case cases[] = {
        {"groups under the wrong key",
         [](auto& j) {
             // Moves the value to the camel case key, so the data is still there but under a name
             // the reader does not accept. The error names the wire key read_only, not the C++
             // member.
             auto& groups = j["job"]["connectors"][0]["groups"];
             groups["readOnly"] = groups["read_only"];
             groups.erase("read_only");
         },
         "job.connectors[0].groups.read_only"},
        {"tools not an array", [](auto& j) { j["job"]["connectors"][0]["tools"] = "none"; }, "job.connectors[0].tools"},
        {"tools missing", [](auto& j) { j["job"]["connectors"][1].erase("tools"); }, "job.connectors[1].tools"},
        {"mode as a number", [](auto& j) { j["job"]["connectors"][0]["tools"][2]["mode"] = 2; },
         "job.connectors[0].tools[2].mode"},
        {"daily limit with a fraction", [](auto& j) { j["job"]["connectors"][0]["tools"][1]["dailyLimit"] = 2.5; },
         "job.connectors[0].tools[1].dailyLimit"},
        {"context without messages", [](auto& j) { j["job"]["context"].erase("messages"); }, "job.context.messages"},
        {"context without instructions", [](auto& j) { j["job"]["context"]["instructions"] = nullptr; },
         "job.context.instructions"},
        {"verdict without its time",
         [](auto& j) { j["job"]["context"]["hypotheses"][0]["verdict"] = {{"status", "kept"}, {"note", "n"}}; },
         "job.context.hypotheses[0].verdict.at"},
        {"turn limit as text", [](auto& j) { j["job"]["maxTurns"] = "25"; }, "job.maxTurns"},
        {"executor as a number", [](auto& j) { j["job"]["executor"] = 1; }, "job.executor"},
        {"required id null", [](auto& j) { j["job"]["id"] = nullptr; }, "job.id"},
        {"approved call without its hash", [](auto& j) { j["job"]["approvedCalls"][0].erase("argumentsHash"); },
         "job.approvedCalls[0].argumentsHash"},
        {"payload not an object", [](auto& j) { j["job"]["payload"] = nlohmann::json::array(); }, "job.payload"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Parsed again for every case, because change edits the JSON in place and faults would
        // otherwise pile up.
        auto json = nlohmann::json::parse(claimFixture());
        c.change(json);
        // A plain try block is used instead of EXPECT_THROW because the caught error's path and
        // message are checked too.
        try {
            (void)decode<ClaimJobResponse>(json.dump());
            // Reached when decode returns normally; without it a case that raises no error would
            // pass unnoticed.
            ADD_FAILURE() << "read succeeded";
        } catch (const RecordError& error) {
            EXPECT_EQ(error.path(), c.path) << error.message();
            EXPECT_NE(error.message().find(std::string(c.path)), std::string::npos) << error.message();
        }
    }
}

// An absent job and a null job both mean that there is no work. A bare job shows which keys are
// enough by themselves.
TEST(RunnerRecordsTest, OptionalPartsOfAJobMayBeAbsent) {
    struct Case {
        std::string_view name;
        std::string_view text;
        bool hasJob;
    };
    const Case cases[] = {
        {"empty answer", "{}", false},
        {"null job", R"({"job":null})", false},
        {"bare job",
         R"({"job":{"id":"j","projectId":"p","repositoryPath":"/r","role":"pm","trigger":"schedule","executor":"gemini"}})",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto claim = decode<ClaimJobResponse>(c.text);
        EXPECT_EQ(claim.job.has_value(), c.hasJob);
        if (claim.job) {
            EXPECT_EQ(claim.job->executor.rawValue(), "gemini");
            // Each operand asks whether the optional holds a value, not what the value is, so a
            // limit of 0 would count as present and fail here.
            EXPECT_FALSE(claim.job->maxTurns || claim.job->timeoutMinutes || claim.job->payload || claim.job->context ||
                         claim.job->connectors || claim.job->approvedCalls);
            // Absent optionals are left out rather than written as null, so the text equals the
            // job object that was read.
            EXPECT_EQ(encode(*claim.job),
                      R"({"id":"j","projectId":"p","repositoryPath":"/r","role":"pm","trigger":"schedule","executor":"gemini"})");
        }
    }
}

TEST(RunnerRecordsTest, RunnerBodiesAreWrittenWithOnlyTheirPresentKeys) {
    // The written text is a std::string because encode returns a temporary that the table must
    // own; the views beside it point at literals. All cases are encoded while the table is built,
    // before the first SCOPED_TRACE.
    struct Case {
        std::string_view name;
        std::string written;
        std::string_view expected;
    };
    // The comparison is byte for byte, so it also fixes the key order. A plain bool such as busy
    // is written even when it was never set, as false, while an unset optional has no key at all.
    const Case cases[] = {
        {"heartbeat without executor source",
         encode(Heartbeat{.runnerVersion = "dev", .platform = RunnerPlatform::linux, .busy = true}),
         R"({"runnerVersion":"dev","platform":"linux","busy":true})"},
        {"heartbeat with executors",
         encode(Heartbeat{.runnerVersion = "1.2",
                          .platform = RunnerPlatform::linux,
                          .executors = std::vector<ExecutorStatus>{{Executor::codex, true, false}, {Executor("aider"), false, false}}}),
         R"({"runnerVersion":"1.2","platform":"linux","busy":false,"executors":[{"executor":"codex","installed":true,"signedIn":false},{"executor":"aider","installed":false,"signedIn":false}]})"},
        {"step without target", encode(JobProgress{.step = {.kind = JobStepKind::planning}}),
         R"({"step":{"kind":"planning"}})"},
        {"step with target", encode(JobProgress{.step = {.kind = JobStepKind::editing, .target = "src/cart.ts"}}),
         R"({"step":{"kind":"editing","target":"src/cart.ts"}})"},
        {"discovery needing a sign-in", encode(ConnectorDiscovery{.signIn = true}), R"({"signIn":true})"},
        {"discovery with tools",
         encode(ConnectorDiscovery{.tools = std::vector<DiscoveredTool>{{.name = "search", .group = ToolGroup::readOnly, .fingerprint = "ab"}}}),
         R"({"tools":[{"name":"search","group":"read_only","fingerprint":"ab"}]})"},
        {"failed discovery", encode(ConnectorDiscovery{.error = "Found 301 tools; a connection has at most 300."}),
         R"({"error":"Found 301 tools; a connection has at most 300."})"},
        {"pairing request", encode(PairRunnerRequest{.code = "K7Q2ZP", .machineName = "ada-desk", .platform = RunnerPlatform::linux}, KeyOrder::sorted),
         R"({"code":"K7Q2ZP","machineName":"ada-desk","platform":"linux"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.written, c.expected);
    }
}

TEST(RunnerRecordsTest, RunnerAnswersDecode) {
    // The key reason has no counterpart in the record and is skipped, so additional keys in an
    // answer do not break the reader.
    EXPECT_EQ(decode<PauseState>(R"({"paused":true,"reason":"maintenance"})"), PauseState{.paused = true});
    // A number is not converted to a bool, and an absent paused is not taken as false: both throw.
    EXPECT_THROW((void)decode<PauseState>(R"({"paused":1})"), RecordError);
    EXPECT_THROW((void)decode<PauseState>("{}"), RecordError);

    auto paired = decode<PairRunnerResponse>(R"({"runnerId":"run_5","token":"rt_secret"})");
    EXPECT_EQ(paired, (PairRunnerResponse{"run_5", "rt_secret"}));
    try {
        (void)decode<PairRunnerResponse>(R"({"runnerId":"run_5","token":7})");
        ADD_FAILURE() << "read succeeded";
    } catch (const RecordError& error) {
        // At the top level the path is the bare key, with no prefix before it.
        EXPECT_EQ(error.path(), "token");
    }

    auto pending = decode<PendingConnectorList>(
        R"({"connectors":[{"projectId":"p1","id":"c1","kind":"graphql","source":"https://api.example.com/graphql"},
                          {"projectId":"p1","id":"c2","kind":"soap","source":"npx -y some-server"}]})");
    ASSERT_EQ(pending.connectors.size(), 2u);
    EXPECT_EQ(pending.connectors[0].kind, ConnectorKind::graphql);
    // One connection of an unknown kind does not fail the list; its text survives in rawValue().
    EXPECT_EQ(pending.connectors[1].kind.rawValue(), "soap");
    EXPECT_THROW((void)decode<PendingConnectorList>("{}"), RecordError);

    auto executor = decode<ExecutorStatus>(R"({"executor":"cursor","installed":true,"signedIn":true})");
    EXPECT_EQ(encode(executor), R"({"executor":"cursor","installed":true,"signedIn":true})");

    auto runners = decode<ListRunnersResponse>(
        R"({"runners":[{"id":"r1","machineName":"ada-desk","platform":"linux","pairedAt":"2025-05-01T10:00:00Z"}]})");
    ASSERT_EQ(runners.runners.size(), 1u);
    EXPECT_EQ(runners.runners[0].lastSeenAt, std::nullopt);
    EXPECT_EQ(runners.runners[0].platform, RunnerPlatform::linux);
    // An empty list is a valid answer, but a missing key is a fault, so the two cannot be mistaken
    // for each other.
    EXPECT_EQ(decode<ListRunnersResponse>(R"({"runners":[]})").runners.size(), 0u);
    EXPECT_THROW((void)decode<ListRunnersResponse>("{}"), RecordError);
}

// Both keys are required and matched exactly. Camel case and hyphen spellings are not accepted as
// variants of read_only.
TEST(RunnerRecordsTest, JobConnectorGroupsNeedBothSnakeCaseKeys) {
    struct Case {
        std::string_view name;
        std::string_view text;
        bool reads;
    };
    const Case cases[] = {
        {"snake case", R"({"read_only":"blocked","write":"blocked"})", true},
        {"camel case", R"({"readOnly":"blocked","write":"blocked"})", false},
        {"write missing", R"({"read_only":"blocked"})", false},
        {"hyphen", R"({"read-only":"blocked","write":"blocked"})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.reads) {
            auto groups = decode<JobConnectorGroups>(c.text);
            // The input is compact and already in declared key order, so encoding the decoded
            // groups must give back the very same text.
            EXPECT_EQ(encode(groups), c.text);
        } else {
            EXPECT_THROW((void)decode<JobConnectorGroups>(c.text), RecordError);
        }
    }
}

}
}
