/*
 * Checks how the finished parts of a run are put together into the JSON body that a job sends
 * back. The helpers build a small job, a successful agent outcome and a JobRunParts with a cleanly
 * finished worktree; a test then changes the part it is about and passes it to assembleResult.
 * Other tests call buildUsed, mergeReplies, roleOutputs, earlyResult or a held call's escalation
 * directly, with no agent, guard or repository behind them. Many comparisons use the full JSON
 * text, so an extra key or a changed key order fails them as well.
 */
#include "TessarontRunner/jobs/JobResult.h"

#include "foundation/text/TextUnits.h"
#include "contracts/Records.h"

#include "tests/support/TextSamples.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaront {
namespace {

using test::ellipsis;
using test::grin;
using test::repeat;

// Both arguments go into the JSON text unescaped. A non-empty extra must begin with a comma,
// because it follows the last fixed key.
Job job(const std::string& role = "developer", const std::string& extra = "") {
    return decode<Job>(R"({"id":"j1","projectId":"p1","repositoryPath":"/repo","role":")" + role +
                       R"(","trigger":"manual","executor":"claude_code")" + extra + "}");
}

// The ids here decide what counts as known in the tests below: messages m1 and m2, and hypothesis
// h1. Replies or verdicts about other ids are dropped.
const std::string context = R"(,"context":{
    "instructions":[{"scope":"project","text":"a","version":3,"updatedAt":"t"},{"scope":"pm","text":"b","version":1,"updatedAt":"t"}],
    "messages":[{"id":"m1","text":"hi"},{"id":"m2","text":"there"}],
    "hypotheses":[{"id":"h1","number":1,"status":"approved","title":"T","change":"C"}]})";

// Valid in every field but possibly the verdict, so an empty verdict is the single reason for such
// an escalation to be dropped. The verdict also serves as a label by which verdicts() tells the
// escalations apart.
JSON reportEscalation(const std::string& verdict) {
    return JSON::object({
        {"verdict", verdict},
        {"question", "Go on?"},
        {"options", JSON::array({
            JSON::object({{"label", "Yes"}, {"consequences", "It goes on."}, {"reversible", true}}),
            JSON::object({{"label", "No"}, {"consequences", "It stops."}, {"reversible", true}}),
        })},
    });
}

// A call that waits for approval, with fixed arguments and a fixed connector. The tool name
// varies, so that the order of several calls can be seen in their verdicts.
GuardProxy::Held held(const std::string& tool) {
    JobConnector connector;
    connector.id = "c1";
    connector.name = "Tracker";
    return {connector, tool, JSON::object({{"title", "Bug"}}),
            {CallDecision::Kind::escalate, ToolMode::needsApproval, "group", std::nullopt}};
}

// The plainest complete run: an empty WorktreeOutcome adds no note, and guard, used and the
// failure texts stay unset. With succeeded() it yields a body of five keys, which a test below
// spells out.
JobRunParts parts(AgentOutcome outcome) {
    JobRunParts p;
    p.outcome = std::move(outcome);
    p.worktree = {"/work/j1", "tessaront/j1", "abc"};
    p.finished = WorktreeOutcome{};
    p.startedAt = "2025-01-02T03:04:05.000Z";
    p.finishedAt = "2025-01-02T03:09:05.250Z";
    return p;
}

AgentOutcome succeeded(std::string summary = "Done.") {
    AgentOutcome outcome;
    outcome.status = AgentOutcome::Status::succeeded;
    outcome.summary = std::move(summary);
    outcome.exitCode = 0;
    return outcome;
}

// Collects the verdicts in the order in which the escalations travel. The list is empty when the
// body has no such key, so a missing key and an empty array look the same here.
std::vector<std::string> verdicts(const JSON& body) {
    std::vector<std::string> out;
    if (const JSON* escalations = body.find("escalations")) {
        for (const auto& escalation : *escalations->arrayValue())
            out.push_back(*escalation.find("verdict")->stringValue());
    }
    return out;
}

// Held calls take their places first, and the reported escalations share what is left of five.
// With two held calls there is room for three reported ones: the first three are looked at, the
// empty verdict is dropped with a note, R2 and R3 stay, and R4 does not move up into the free
// place. With five held calls there is no room, so even the malformed entry "bad" is not looked at
// and leaves no note. The sixth of six is cut off without a note too.
TEST(JobResultTest, HeldCallsComeFirstAndAtMostFiveEscalationsTravel) {
    struct Case {
        const char* name;
        std::size_t heldCalls;
        std::vector<JSON> reported;
        std::vector<std::string> verdicts;
        std::string summary;
    } cases[] = {
        {"one valid report escalation", 0, {reportEscalation("R1")}, {"R1"}, "Done."},
        {"five held calls leave no room, without notes", 5, {reportEscalation("R1"), JSON("bad")},
         {"The developer role wants to call t0 in Tracker", "The developer role wants to call t1 in Tracker",
          "The developer role wants to call t2 in Tracker", "The developer role wants to call t3 in Tracker",
          "The developer role wants to call t4 in Tracker"},
         "Done."},
        {"two held, four reported, the first invalid", 2,
         {reportEscalation(""), reportEscalation("R2"), reportEscalation("R3"), reportEscalation("R4")},
         {"The developer role wants to call t0 in Tracker", "The developer role wants to call t1 in Tracker", "R2", "R3"},
         "Done.\n\nAn escalation was dropped: verdict is missing or too long."},
        {"six reported", 0,
         {reportEscalation("R1"), reportEscalation("R2"), reportEscalation("R3"), reportEscalation("R4"),
          reportEscalation("R5"), reportEscalation("R6")},
         {"R1", "R2", "R3", "R4", "R5"}, "Done."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AgentOutcome outcome = succeeded();
        outcome.escalations = c.reported;
        JobRunParts p = parts(outcome);
        // The refusal count follows the number of held calls, and the guard is present even with
        // none.
        p.guard = GuardProxy::Summary{static_cast<std::int64_t>(c.heldCalls), {}, {}};
        for (std::size_t i = 0; i < c.heldCalls; ++i)
            p.guard->held.push_back(held("t" + std::to_string(i)));
        JSON body = assembleResult(job(), p);
        EXPECT_EQ(verdicts(body), c.verdicts);
        EXPECT_EQ(*body.find("summary")->stringValue(), c.summary);
        // Holds for all rows, as each of them keeps at least one escalation, whether held by the
        // guard or reported by the agent.
        EXPECT_EQ(*body.find("status")->stringValue(), "escalated");
    }
}

TEST(JobResultTest, HeldCallEscalationIsSentAsTheGuardBuiltIt) {
    JobRunParts p = parts(succeeded());
    p.guard = GuardProxy::Summary{1, {held("create_issue")}, {}};
    JSON body = assembleResult(job("pm"), p);
    // The arguments travel as a text that itself contains JSON, which is why their quotes appear
    // with backslashes. The hash is spelled out in full, so a change to what is hashed fails this
    // test. The role name in the verdict comes from the job, here pm.
    const std::string expected =
        R"({"ifNoAnswer":"The call is not made.","options":[{"consequences":"The role makes exactly this call in its next run.",)"
        R"("label":"Allow once","reversible":false},{"consequences":"The call is not made; the role goes on without it.",)"
        R"("label":"Do not allow","reversible":true}],"question":"Allow create_issue in Tracker once, with these arguments?",)"
        R"("toolCall":{"arguments":"{\"title\":\"Bug\"}",)"
        R"("argumentsHash":"3f178b1abe3acd9f46c9f04672c2aa54f09f763d7907f20c9c81ca0c71419d26",)"
        R"("connectorId":"c1","connectorName":"Tracker","tool":"create_issue"},"urgent":false,)"
        R"("verdict":"The pm role wants to call create_issue in Tracker",)"
        R"("whatWasDone":"The guard held the call: the tool's mode is «Needs approval». Arguments: {\"title\":\"Bug\"}"})";
    EXPECT_EQ(body.find("escalations")->arrayValue()->at(0).text(), expected);
}

TEST(JobResultTest, HeldCallTextsAreCutByUnits) {
    GuardProxy::Held call = held(repeat("t", 300));
    // In UTF-16 units this is 99 letters and one surrogate pair, 101 in all. The cut at 100 falls
    // inside the pair, and the half that remains is replaced by U+FFFD, whose UTF-8 bytes are EF
    // BF BD.
    call.connector.name = repeat("n", 99) + grin;
    std::string big = repeat("x", 2100);
    // The encoded arguments are 2100 letters plus 8 characters of JSON around them, 2108 in all,
    // and so above the limit of 2000.
    call.arguments = JSON::object({{"a", big}});
    JSON draft = call.escalation("developer");
    const JSON& toolCall = *draft.find("toolCall");
    // Tool and connector name are cut without an ellipsis, while the arguments below do get one,
    // which counts towards their limit: 1999 characters and the ellipsis make 2000.
    EXPECT_EQ(*toolCall.find("tool")->stringValue(), repeat("t", 128));
    EXPECT_EQ(*toolCall.find("connectorName")->stringValue(), repeat("n", 99) + "\xEF\xBF\xBD");
    std::string canonical = R"({"a":")" + big + R"("})";
    EXPECT_EQ(*toolCall.find("arguments")->stringValue(), canonical.substr(0, 1999) + ellipsis);
    EXPECT_EQ(toolCall.find("argumentsHash")->stringValue()->size(), 64u);
    EXPECT_EQ(TextUnits::length(*draft.find("whatWasDone")->stringValue()), 2000u);
    // The length shows that the verdict is built from the uncut tool name. The words before it
    // take 33 units, and with 300 letters the text passes the limit of 300. With the tool name cut
    // to 128 it would come to 265 units and not reach it.
    EXPECT_EQ(TextUnits::length(*draft.find("verdict")->stringValue()), 300u);
}

// A failed agent stays "failed" even when it reports an escalation, and the escalation still
// travels with the body. A worktree that could not be finished also makes the job fail, although
// the agent succeeded with exit code 0.
TEST(JobResultTest, StatusFollowsOutcomeThenEscalations) {
    AgentOutcome failedWithEscalation;
    failedWithEscalation.status = AgentOutcome::Status::failed;
    failedWithEscalation.summary = "Broke.";
    failedWithEscalation.escalations = {reportEscalation("R1")};
    JSON failedBody = assembleResult(job(), parts(failedWithEscalation));
    EXPECT_EQ(*failedBody.find("status")->stringValue(), "failed");
    EXPECT_EQ(verdicts(failedBody), std::vector<std::string>{"R1"});
    // The outcome never got an exit code, so the key is left out instead of being sent as null.
    EXPECT_FALSE(failedBody.find("exitCode"));

    JSON plain = assembleResult(job(), parts(succeeded()));
    EXPECT_EQ(plain.text(),
              R"({"exitCode":0,"finishedAt":"2025-01-02T03:09:05.250Z","startedAt":"2025-01-02T03:04:05.000Z",)"
              R"("status":"succeeded","summary":"Done."})");

    JobRunParts unfinished = parts(succeeded());
    // No finished outcome together with a failure text is how the parts say that the clean-up went
    // wrong. The text ends up behind the path in the note.
    unfinished.finished.reset();
    unfinished.finishFailure = "git worktree: locked";
    JSON unfinishedBody = assembleResult(job(), unfinished);
    EXPECT_EQ(*unfinishedBody.find("status")->stringValue(), "failed");
    EXPECT_EQ(*unfinishedBody.find("summary")->stringValue(),
              "Done.\n\nThe worktree /work/j1 was not cleaned up: git worktree: locked");
}

// Sets off every kind of note but the one for a failed clean-up in a single body, to fix their
// order: guard, connections, escalations, commits, uncommitted changes, replies. A guard failure
// and a guard summary are both set for this purpose.
TEST(JobResultTest, NotesInTheirOrder) {
    // With an empty agent summary the text begins straight with the first note, without blank
    // lines in front.
    AgentOutcome outcome = succeeded("");
    // An empty array is not an object, so this entry is dropped with its reason. No escalation is
    // left then.
    outcome.escalations = {JSON::array({})};
    outcome.replies = {JSON::object({{"messageId", "nope"}, {"text", "x"}})};
    JobRunParts p = parts(outcome);
    p.guardFailure = "The guard could not listen on 127.0.0.1.";
    p.guard = GuardProxy::Summary{0, {}, {"Tracker: no key", "Billing: timed out"}};
    p.finished = WorktreeOutcome{2, true, true, true};
    JSON body = assembleResult(job(), p);
    EXPECT_EQ(*body.find("summary")->stringValue(),
              "The connections were not available: The guard could not listen on 127.0.0.1.\n\n"
              "A connection was not available: Tracker: no key\n\n"
              "A connection was not available: Billing: timed out\n\n"
              "An escalation was dropped: an escalation must be an object.\n\n"
              "2 commit(s) on tessaront/j1.\n\n"
              "Uncommitted changes are left in /work/j1.\n\n"
              "A reply to an unknown message was dropped.");
    // A guard that ran reports its refusals, also when there were none.
    EXPECT_EQ(body.member("guardRefusals"), JSON(0));
}

// An empty summary is still sent as a key, whereas exitCode, used, replies and escalations are
// left out when there is nothing to say. The guard is the exception: once a summary of it exists,
// guardRefusals is present even at zero.
TEST(JobResultTest, SummaryPartsAndOptionalKeys) {
    struct Case { const char* name; WorktreeOutcome finished; bool guard; std::string summary; } cases[] = {
        {"empty summary and no notes", {}, false, ""},
        {"one commit", {1, false, false, true}, false, "1 commit(s) on tessaront/j1."},
        {"kept without commits", {0, true, true, false}, true, "Uncommitted changes are left in /work/j1."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AgentOutcome outcome = succeeded("");
        // Takes away the zero set by succeeded(), so that the missing key can be checked below.
        outcome.exitCode.reset();
        JobRunParts p = parts(outcome);
        p.finished = c.finished;
        if (c.guard)
            p.guard = GuardProxy::Summary{};
        JSON body = assembleResult(job(), p);
        EXPECT_EQ(*body.find("summary")->stringValue(), c.summary);
        EXPECT_EQ(body.find("guardRefusals") != nullptr, c.guard);
        EXPECT_FALSE(body.find("exitCode"));
        EXPECT_FALSE(body.find("used"));
        EXPECT_FALSE(body.find("replies"));
        EXPECT_FALSE(body.find("escalations"));
    }
}

// Without a context there is no value at all. With one, instructions shrink to scope and version
// and messages to their ids, so no texts are sent back, and the hypotheses are not mentioned.
TEST(JobResultTest, UsedListsTheWholeContext) {
    EXPECT_FALSE(buildUsed(job()));
    auto used = buildUsed(job("pm", context));
    ASSERT_TRUE(used);
    EXPECT_EQ(used->text(), R"({"instructions":[{"scope":"project","version":3},{"scope":"pm","version":1}],"messages":["m1","m2"]})");
}

TEST(JobResultTest, MergeRepliesKeepsSoundRepliesToKnownMessages) {
    const std::string unknown = "A reply to an unknown message was dropped.";
    // Both arguments are JSON values and not strings, so that a row can pass a number as the id or
    // the text.
    auto reply = [](JSON id, JSON text) { return JSON::object({{"messageId", id}, {"text", text}}); };
    // An entry that names no known message costs a note, whether its id is unknown, not a string
    // or missing because the entry is no object. Blank texts and second replies to the same
    // message vanish without one. A blank reply does not use up its message: after "  " for m2,
    // the later "ok" is kept. In the last row 999 letters and a surrogate pair make 1001 units,
    // the cut at 1000 splits the pair, and U+FFFD takes the place of the half.
    struct Case {
        const char* name;
        std::string extra;
        std::vector<JSON> replies;
        std::vector<JSON> kept;
        std::size_t notes;
    } cases[] = {
        {"none", context, {}, {}, 0},
        {"trimmed and kept", context, {reply("m1", "  done \n")}, {reply("m1", "done")}, 0},
        {"second reply to one message dropped silently", context, {reply("m1", "a"), reply("m1", "b")}, {reply("m1", "a")}, 0},
        {"blank reply dropped silently, a later one counts", context, {reply("m2", "  "), reply("m2", "ok")}, {reply("m2", "ok")}, 0},
        {"unknown id", context, {reply("m9", "a")}, {}, 1},
        {"not an object", context, {JSON("m1")}, {}, 1},
        {"id not a string", context, {reply(1, "a")}, {}, 1},
        {"text not a string counts as blank", context, {reply("m1", 5)}, {}, 0},
        {"no context: every reply is unknown", "", {reply("m1", "a"), reply("m2", "b")}, {}, 2},
        {"1500 characters cut to 1000 without an ellipsis", context, {reply("m1", repeat("r", 1500))}, {reply("m1", repeat("r", 1000))}, 0},
        {"a cut pair is repaired", context, {reply("m1", repeat("r", 999) + grin)}, {reply("m1", repeat("r", 999) + "\xEF\xBF\xBD")}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // mergeReplies reports through this list, so it must start empty in each row for the count
        // to be right.
        std::vector<std::string> notes;
        EXPECT_EQ(mergeReplies(job("pm", c.extra), c.replies, notes), c.kept);
        // The parentheses build c.notes copies of the text, which checks number and wording
        // together; zero gives an empty list.
        EXPECT_EQ(notes, std::vector<std::string>(c.notes, unknown));
    }

    // All 25 replies name an unknown message, yet no more than 20 notes come out. A long faulty
    // list therefore cannot swell the summary without limit.
    std::vector<JSON> many(25, reply("m9", "x"));
    std::vector<std::string> notes;
    mergeReplies(job("pm", context), many, notes);
    EXPECT_EQ(notes.size(), 20u);
}

// The report carries all three kinds at once, so each row shows what is picked for a role and what
// is left behind. Verdicts must also be about a hypothesis from the job's context: h1 passes and
// h7 does not, and without a context neither does.
TEST(JobResultTest, RoleOutputsGoOnlyToTheirRole) {
    JSON hypothesis = JSON::object({{"title", "T"}, {"evidence", "E"}, {"change", "C"}});
    JSON report = JSON::object({
        {"hypotheses", JSON::array({hypothesis})},
        {"verdicts", JSON::array({
            JSON::object({{"hypothesisId", "h1"}, {"status", "kept"}, {"note", "n"}}),
            JSON::object({{"hypothesisId", "h7"}, {"status", "kept"}, {"note", "about nothing we sent"}}),
        })},
        {"audits", JSON::array({JSON::object({{"hypothesisId", "h1"}, {"note", "checked"}})})},
    });
    struct Case { const char* name; std::string role; std::string extra; std::string expected; } cases[] = {
        {"pm sends hypotheses", "pm", "", R"({"hypotheses":[{"change":"C","evidence":"E","title":"T"}]})"},
        {"analyst sends only verdicts about known hypotheses", "analyst", context,
         R"({"verdicts":[{"hypothesisId":"h1","note":"n","status":"kept"}]})"},
        {"analyst without context knows no hypothesis", "analyst", "", "{}"},
        {"auditor sends audits", "auditor", context, R"({"audits":[{"hypothesisId":"h1","note":"checked"}]})"},
        {"developer sends none", "developer", context, "{}"},
        {"role compared with case", "Pm", context, "{}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Wrapped in a JSON value to compare the text; no outputs give an empty object.
        EXPECT_EQ(JSON(roleOutputs(job(c.role, c.extra), report)).text(), c.expected);
    }
    // A run without a report yields no outputs, even for a role that may send some.
    EXPECT_TRUE(roleOutputs(job("pm"), std::nullopt).empty());
}

// Follows a full analyst run through all the parts. The title is cut at its line break, the
// missing evidence becomes an empty list, and the report's own summary is left out. The verdict
// moves from the report to the top level of the body, while the hypothesis is dropped because an
// analyst does not send any.
TEST(JobResultTest, AWholeBody) {
    AgentOutcome outcome = succeeded("Checked the week.");
    outcome.report = JSON::object({
        {"title", "Week 2\nmore"},
        {"summary", "Checked the week."},
        {"metrics", JSON::array({JSON::object({{"name", "signups"}, {"value", 12}})})},
        {"verdicts", JSON::array({JSON::object({{"hypothesisId", "h1"}, {"status", "inconclusive"}, {"note", "few data"}})})},
        {"hypotheses", JSON::array({JSON::object({{"title", "T"}, {"evidence", "E"}, {"change", "C"}})})},
    });
    outcome.replies = {JSON::object({{"messageId", "m2"}, {"text", "Looked at it."}})};
    JobRunParts p = parts(outcome);
    p.used = buildUsed(job("analyst", context));
    // Three refusals but no held call: the count is reported and the status remains "succeeded".
    p.guard = GuardProxy::Summary{3, {}, {}};
    p.finished = WorktreeOutcome{1, false, false, true};
    JSON body = assembleResult(job("analyst", context), p);
    EXPECT_EQ(body.text(),
              R"({"exitCode":0,"finishedAt":"2025-01-02T03:09:05.250Z","guardRefusals":3,)"
              R"("replies":[{"messageId":"m2","text":"Looked at it."}],)"
              R"("report":{"evidence":[],"metrics":[{"name":"signups","value":12}],"title":"Week 2"},)"
              R"("startedAt":"2025-01-02T03:04:05.000Z","status":"succeeded",)"
              R"("summary":"Checked the week.\n\n1 commit(s) on tessaront/j1.",)"
              R"("used":{"instructions":[{"scope":"project","version":3},{"scope":"pm","version":1}],"messages":["m1","m2"]},)"
              R"("verdicts":[{"hypothesisId":"h1","note":"few data","status":"inconclusive"}]})");
}

// For jobs that end before an agent runs. The times are passed through as plain text, so "s" and
// "f" are enough here, and the "used" key appears only when a value is given, even if that value
// lists nothing.
TEST(JobResultTest, EarlyResultCarriesOnlyItsFourKeysAndUsed) {
    EXPECT_EQ(earlyResult("refused", "s", "f", "The executor x is unknown.", std::nullopt).text(),
              R"({"finishedAt":"f","startedAt":"s","status":"refused","summary":"The executor x is unknown."})");
    EXPECT_EQ(earlyResult("failed", "s", "f", "No.", JSON::object({{"messages", JSON::array()}})).text(),
              R"({"finishedAt":"f","startedAt":"s","status":"failed","summary":"No.","used":{"messages":[]}})");
}

}
}
