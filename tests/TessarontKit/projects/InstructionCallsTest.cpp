// The instruction and team-message calls (their paths with the id and the scope as one encoded
// segment, their bodies, answers that do not decode) and the texts of the instruction and message
// screens: summaries and version lines in UTC, the current instruction of a scope, the edit form,
// the expiry choices around Sundays, month and year ends, headlines and replies.
#include "TessarontKit/projects/InstructionCalls.h"
#include "TessarontKit/projects/InstructionText.h"
#include "TessarontKit/projects/MessageText.h"
#include "TessarontKit/projects/ProjectFailures.h"
#include "TessarontKit/service/ApiError.h"
#include "contracts/RecordCoding.h"
#include "tests/support/RouteTransport.h"

#include <gtest/gtest.h>

namespace tessaront {
namespace {

// The parse result is dereferenced without a check, so pass only timestamps that parse.
Instant at(const char* timestamp) { return *parseTimestamp(timestamp); }

// The default time is half an hour before midnight UTC, so a date worked out in a zone east of UTC
// would read Dec 6 and fail the tests that expect Dec 5.
Instruction instruction(std::string scope, std::string text, std::int64_t version,
                        std::string updatedAt = "2026-12-05T23:30:00Z") {
    return Instruction{std::move(scope), std::move(text), version, std::move(updatedAt)};
}

// GoogleTest builds a new fixture for every test, so the registered answers and the list of sent
// requests are not carried from one test to the next.
class InstructionCallsTest : public ::testing::Test {
protected:
    // Shared with the client below, so a test can register answers and read back what was sent. It
    // must be declared before the repository, because members are initialised in declaration
    // order.
    std::shared_ptr<test::RouteTransport> transport = std::make_shared<test::RouteTransport>();
    // The token callback returns a fixed string, so no sign-in is involved.
    ProjectRepository projects{ApiClient("http://127.0.0.1:9", transport,
                                         [](TokenRefresh, const CancellationToken&) { return std::string("t"); })};
};

TEST_F(InstructionCallsTest, PathsCarryTheIdAndTheScopeAsOneSegmentEach) {
    // The two answers differ on purpose: a save comes back as version 3 and a list holds version 2
    // with the text "Be kind.", so the checks can tell which answer was decoded.
    const std::string saved = encode(instruction("developer", "Small PRs.", 3));
    const std::string list = encode(InstructionList{{instruction("project", "Be kind.", 2)}});
    transport->answer("GET /v1/projects/p1/instructions", 200, list);
    transport->answer("PUT /v1/projects/p1/instructions/project", 200, saved);
    transport->answer("PUT /v1/projects/p1/instructions/developer", 200, saved);
    transport->answer("GET /v1/projects/p1/instructions/developer/versions", 200, list);
    // Routes are registered in encoded form. In "a/..?b#c" the slash becomes %2F, the question
    // mark %3F and the hash %23, while the dots stay. A slash left bare would split the segment,
    // and a bare question mark or hash would end the path.
    transport->answer("PUT /v1/projects/a%2F..%3Fb%23c/instructions/x%2Fy%3Fz%23%2F", 200, saved);
    transport->answer("GET /v1/projects/a%2F..%3Fb%23c/instructions/..%2Fruns/versions", 200, list);

    EXPECT_EQ(InstructionCalls::instructions(projects, "p1").instructions.size(), 1u);
    // The version comes from the answer, since the call passes none.
    EXPECT_EQ(InstructionCalls::saveInstruction(projects, "p1", "project", " Be kind. ").version, 3);
    InstructionCalls::saveInstruction(projects, "p1", "developer", "");
    EXPECT_EQ(InstructionCalls::instructionVersions(projects, "p1", "developer").instructions[0].text, "Be kind.");
    InstructionCalls::saveInstruction(projects, "a/..?b#c", "x/y?z#/", "t");
    // Encoded as ..%2Fruns, the scope stays one segment under instructions and cannot climb to a
    // sibling path.
    InstructionCalls::instructionVersions(projects, "a/..?b#c", "../runs");
    auto sent = transport->sent();
    // A fatal check, because the lines below index into the list. Requests are in call order:
    // index 1 is the save with spaces and index 2 the save with the empty text.
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent[1].body, R"({"text":" Be kind. "})") << "the text goes as given";
    EXPECT_EQ(sent[2].body, R"({"text":""})") << "an empty text clears the instruction";

    // A scope or an id that can be no segment never leaves the computer.
    for (const char* scope : {"", ".", ".."})
        EXPECT_THROW(InstructionCalls::saveInstruction(projects, "p1", scope, "t"), ApiError) << scope;
    EXPECT_THROW(InstructionCalls::messages(projects, ".."), ApiError);
    // Still the six requests from before, which shows that the refused calls threw before reaching
    // the transport.
    EXPECT_EQ(transport->sent().size(), 6u);
}

TEST_F(InstructionCallsTest, MessagesAndTheirBodies) {
    TeamMessage stored;
    stored.id = "m1";
    stored.text = "Focus";
    stored.until = "2026-12-27";
    stored.createdAt = "2026-12-05T10:00:00Z";
    transport->answer("POST /v1/projects/p1/messages", 200, encode(stored));
    transport->answer("GET /v1/projects/p1/messages", 200, encode(TeamMessageList{{stored}}));

    // Unset optionals are left out of the body rather than sent as null, so the first body below
    // holds the text alone.
    EXPECT_EQ(InstructionCalls::sendMessage(projects, "p1", TeamMessageInput{std::nullopt, "Focus", std::nullopt}).id, "m1");
    InstructionCalls::sendMessage(projects, "p1", TeamMessageInput{"developer", "Fix it", "2026-12-27"});
    EXPECT_EQ(InstructionCalls::messages(projects, "p1").messages.size(), 1u);
    auto sent = transport->sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].body, R"({"text":"Focus"})");
    EXPECT_EQ(sent[1].body, R"({"to":"developer","text":"Fix it","until":"2026-12-27"})");
}

TEST_F(InstructionCallsTest, AnAnswerThatDoesNotDecodeFailsTheCall) {
    // Both answers carry status 200 and valid JSON, so the failure can only come from decoding:
    // the instruction lacks its version and time, and the message has little more than an id.
    transport->answer("GET /v1/projects/p1/instructions", 200, R"({"instructions":[{"scope":"project","text":"x"}]})");
    transport->answer("GET /v1/projects/p1/messages", 200, R"({"messages":[{"id":"m"}]})");
    for (auto call : {std::function<void()>([&] { InstructionCalls::instructions(projects, "p1"); }),
                      std::function<void()>([&] { InstructionCalls::messages(projects, "p1"); })}) {
        try {
            call();
            ADD_FAILURE() << "decoded";
        } catch (...) {
            // The exception must be taken inside the handler, where it is still current. The check
            // is on the text shown to the user, so the exception's type does not matter.
            EXPECT_EQ(ProjectFailures::errorText(std::current_exception()), ProjectFailures::noConnection);
        }
    }
}

TEST(InstructionTextTest, SummariesAndVersionLinesInUTC) {
    EXPECT_EQ(InstructionText::summary(std::nullopt), "No instructions yet");
    EXPECT_EQ(InstructionText::summary(instruction("project", "x", 3)), "v3 · edited Dec 5 by you");
    // A time that does not parse drops the whole "edited" part and keeps the version.
    EXPECT_EQ(InstructionText::summary(instruction("project", "x", 3, "yesterday")), "v3");
    EXPECT_EQ(InstructionText::summary(instruction("project", "x", 3, "2026-12-05T10:00:00.123Z")),
              "v3 · edited Dec 5 by you");
    // 01:30 at +02:00 is 23:30 UTC on the day before, hence Dec 5.
    EXPECT_EQ(InstructionText::summary(instruction("project", "x", 3, "2026-12-06T01:30:00+02:00")),
              "v3 · edited Dec 5 by you")
        << "the UTC day, not the writer's";
    EXPECT_EQ(InstructionText::versionLine(instruction("developer", "x", 2, "2026-11-28T08:00:00Z")), "v2 · Nov 28");
    EXPECT_EQ(InstructionText::versionLine(instruction("developer", "x", 2, "")), "v2");
    EXPECT_EQ(InstructionText::scopeTitle("project"), "Project instructions");
    EXPECT_EQ(InstructionText::scopeTitle("developer"), "Developer instructions");
    // A scope without a title of its own is shown as it stands, with its case unchanged.
    EXPECT_EQ(InstructionText::scopeTitle("growth-hacker"), "growth-hacker instructions");
}

TEST(InstructionTextTest, TheTabAndTheSheetAgreeOnTheCurrentInstruction) {
    // Version 4 for developer is empty and is passed over for version 3; project has only an empty
    // text and so counts as having no instruction. The entry "Developer" checks that scopes match
    // by exact case.
    const std::vector<Instruction> loaded{instruction("developer", "", 4), instruction("developer", "Small PRs.", 3),
                                          instruction("project", "", 5), instruction("Developer", "Other", 1)};
    struct Case {
        const char* scope;
        std::optional<std::int64_t> version;
    };
    const Case cases[] = {{"developer", 3}, {"project", std::nullopt}, {"pm", std::nullopt}, {"Developer", 1}};
    for (const auto& [scope, version] : cases) {
        SCOPED_TRACE(scope);
        auto current = InstructionText::currentInstruction(loaded, scope);
        // Both sides are optionals, so a scope with no instruction is compared as "none" without
        // dereferencing anything.
        EXPECT_EQ(current ? std::optional(current->version) : std::nullopt, version);
        // The sheet opened for the scope starts from the very instruction the tab shows.
        auto form = InstructionForm::forScope(scope, loaded);
        EXPECT_EQ(form.current, current);
        EXPECT_EQ(form.text, current ? current->text : "");
        EXPECT_TRUE(form.versions.empty());
        EXPECT_FALSE(form.hasChanges());
    }

    Project project;
    EXPECT_TRUE(InstructionText::roleRows(project, loaded).empty());
    project.roles = std::vector<RoleAssignment>{{"developer"}, {"pm"}};
    // Rows follow the order of the project's roles, and scopes that are not roles, such as
    // project, get no row.
    auto rows = InstructionText::roleRows(project, loaded);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].first, "developer");
    EXPECT_EQ(rows[0].second->version, 3);
    EXPECT_EQ(rows[1].first, "pm");
    // A role without an instruction keeps its row, with the second part empty.
    EXPECT_FALSE(rows[1].second);
}

TEST(InstructionTextTest, FormChangesAreMeasuredOnTheTrimmedText) {
    auto saved = InstructionForm::of("project", instruction("project", "Be kind.", 2));
    struct Case {
        const char* name;
        std::string text;
        bool changed;
    };
    const Case cases[] = {
        {"as saved", "Be kind.", false},
        {"trailing spaces and a line break", "Be kind.  \n", false},
        {"all text removed", "", true},
        {"case differs", "be kind.", true},
    };
    for (const auto& [name, text, changed] : cases) {
        // Only the text is replaced, so each case is measured against the same saved "Be kind."
        // and not against the case before it.
        saved.text = text;
        EXPECT_EQ(saved.hasChanges(), changed) << name;
    }
    // With nothing saved the comparison is with an empty text: three spaces trim to nothing and
    // are no change, while "Plan" is one.
    auto never = InstructionForm::of("pm", std::nullopt);
    never.text = "   ";
    EXPECT_FALSE(never.hasChanges());
    never.text = "Plan";
    EXPECT_TRUE(never.hasChanges());
}

TEST(MessageTextTest, UntilChoicesAroundSundaysAndYearEnds) {
    struct Case {
        const char* now;
        std::vector<UntilChoice> choices;
    };
    // The choices are the coming Sunday, the Sunday a week later, then today. Wednesday Dec 23
    // gives Dec 27, Jan 3 and Dec 23. On a Sunday the first choice is already today, so the third
    // is dropped. The 2028 case crosses a leap day: Feb 27 plus seven days is Mar 5.
    const Case cases[] = {
        {"2026-12-23T12:00:00Z",
         {{"2026-12-27", "Until Sun, Dec 27"}, {"2027-01-03", "Until Sun, Jan 3"}, {"2026-12-23", "Until Wed, Dec 23"}}},
        {"2026-12-27T00:00:00Z", {{"2026-12-27", "Until Sun, Dec 27"}, {"2027-01-03", "Until Sun, Jan 3"}}},
        {"2026-12-27T23:59:59Z", {{"2026-12-27", "Until Sun, Dec 27"}, {"2027-01-03", "Until Sun, Jan 3"}}},
        {"2026-12-26T10:00:00Z",
         {{"2026-12-27", "Until Sun, Dec 27"}, {"2027-01-03", "Until Sun, Jan 3"}, {"2026-12-26", "Until Sat, Dec 26"}}},
        // 23:30 on Saturday west of UTC is already Sunday in UTC: the UTC day decides.
        {"2026-12-26T23:30:00-05:00", {{"2026-12-27", "Until Sun, Dec 27"}, {"2027-01-03", "Until Sun, Jan 3"}}},
        {"2026-12-28T08:00:00Z",
         {{"2027-01-03", "Until Sun, Jan 3"}, {"2027-01-10", "Until Sun, Jan 10"}, {"2026-12-28", "Until Mon, Dec 28"}}},
        {"2026-12-30T08:00:00Z",
         {{"2027-01-03", "Until Sun, Jan 3"}, {"2027-01-10", "Until Sun, Jan 10"}, {"2026-12-30", "Until Wed, Dec 30"}}},
        {"2028-02-26T08:00:00Z",
         {{"2028-02-27", "Until Sun, Feb 27"}, {"2028-03-05", "Until Sun, Mar 5"}, {"2028-02-26", "Until Sat, Feb 26"}}},
    };
    for (const auto& [now, choices] : cases) {
        SCOPED_TRACE(now);
        // The vectors are compared element by element, so the order of the choices counts as well.
        EXPECT_EQ(MessageText::untilChoices(at(now)), choices);
    }
    // A new form starts on the first choice, the coming Sunday.
    EXPECT_EQ(MessageForm::fresh(at("2026-12-23T12:00:00Z")).until, "2026-12-27");
    EXPECT_EQ(MessageText::untilLabel("2027-01-03", at("2026-12-23T12:00:00Z")), "Until Sun, Jan 3");
    // Dec 20 is a Sunday too, but it is past and not among the choices for Dec 23, so the label
    // falls back to the raw date.
    EXPECT_EQ(MessageText::untilLabel("2026-12-20", at("2026-12-23T12:00:00Z")), "Until 2026-12-20");
}

TEST(MessageTextTest, FormHeadlinesRepliesAndRecipients) {
    MessageForm form;
    form.until = "2026-12-27";
    for (const char* blank : {"", "  \n \t", "\n"}) {
        form.text = blank;
        EXPECT_FALSE(form.canSend()) << blank;
    }
    form.text = " hello \n";
    EXPECT_TRUE(form.canSend());
    // The text is trimmed on the way out, and an unset recipient leaves "to" out of the body.
    EXPECT_EQ(encode(form.input()), R"({"text":"hello","until":"2026-12-27"})");
    form.to = "pm";
    form.until = "";
    EXPECT_EQ(encode(form.input()), R"({"to":"pm","text":"hello","until":""})") << "the day is always sent";

    TeamMessage message;
    message.createdAt = "2026-12-05T10:00:00.5Z";
    EXPECT_EQ(MessageText::headline(message), "You → Whole team · Dec 5");
    // An unreadable time drops the date and its separator, leaving the rest of the headline.
    message.createdAt = "soon";
    EXPECT_EQ(MessageText::headline(message), "You → Whole team");
    message.to = "developer";
    message.createdAt = "2026-12-05T10:00:00Z";
    EXPECT_EQ(MessageText::headline(message), "You → Developer · Dec 5");
    message.to = "growth";
    EXPECT_EQ(MessageText::headline(message), "You → growth · Dec 5");
    EXPECT_TRUE(MessageText::replyLines(message).empty());
    // The second reply has an empty time, yet its line is complete, because reply lines are built
    // from the role's title and the text only.
    message.replies = {{"developer", "Shipped the fix.", "2026-12-06T10:00:00Z"}, {"pm", "Planned.", ""}};
    EXPECT_EQ(MessageText::replyLines(message), (std::vector<std::string>{"Developer: Shipped the fix.", "PM: Planned."}));

    Project project;
    // The unset recipient stands for the whole team. It is offered even when the project has no
    // roles, and comes first when it has some.
    EXPECT_EQ(MessageText::recipients(project), std::vector<std::optional<std::string>>{std::nullopt});
    project.roles = std::vector<RoleAssignment>{{"developer"}, {"pm"}};
    EXPECT_EQ(MessageText::recipients(project),
              (std::vector<std::optional<std::string>>{std::nullopt, "developer", "pm"}));
    EXPECT_EQ(MessageText::recipientTitle(std::nullopt), "Whole team");
    EXPECT_EQ(MessageText::recipientTitle("pm"), "PM");
}

}
}
