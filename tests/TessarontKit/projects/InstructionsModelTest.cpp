// The Instructions tab's state on a manual queue: loads that fail on their own, the sheet opened
// with the tab's current instruction and its versions landing only while it edits that scope, a
// save that trims, replaces the scope's instruction and closes the sheet or keeps the text with
// the message, one save and one send at a time, a send that heads the list and keeps the
// recipient and the day, and a load that never undoes a save or a send that ended before it.
#include "TessarontKit/projects/InstructionsModel.h"
#include "TessarontKit/projects/ProjectFailures.h"
#include "contracts/RecordCoding.h"
#include "tests/support/ModelHarness.h"
#include "tests/support/RouteTransport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tessaront {
namespace {

// Each instruction gets the same timestamp, so the tests tell them apart by scope, text and
// version alone.
Instruction instruction(std::string scope, std::string text, std::int64_t version) {
    return Instruction{std::move(scope), std::move(text), version, "2026-12-05T10:00:00Z"};
}

// The harness base supplies the queue, the pool and settle(). Bases are constructed before
// members, so the queue and pool exist when the model below is built on them.
class InstructionsModelTest : public ::testing::Test, protected test::ModelHarness {
protected:
    // Compares the whole "METHOD path" string, so a GET and a PUT on one path are counted apart.
    // The routes go into a local first, so begin and end belong to the same list.
    long count(const std::string& route) const {
        auto routes = transport->routes();
        return std::count(routes.begin(), routes.end(), route);
    }
    // Answers both requests that one load() makes, with an empty message list, and settles, so a
    // test starts from a loaded tab with nothing under way.
    void loadWith(std::vector<Instruction> instructions) {
        transport->answer("GET /v1/projects/p1/instructions", 200, encode(InstructionList{std::move(instructions)}));
        transport->answer("GET /v1/projects/p1/messages", 200, encode(TeamMessageList{}));
        model.load();
        settle();
    }

    // Has to stay above the model: members are initialised in declaration order, and the model's
    // initialiser copies this pointer.
    std::shared_ptr<test::RouteTransport> transport = std::make_shared<test::RouteTransport>();
    int signedOut = 0;
    // The token callback always yields a token, so the failures in these tests come from the
    // transport's answers. The stopped clock fixes the form's default day: noon on 2026-12-23 UTC
    // gives the 2026-12-27 expected throughout, whatever day the tests run.
    InstructionsModel model{ProjectRepository(ApiClient("http://127.0.0.1:9", transport,
                                                        [](TokenRefresh, const CancellationToken&) {
                                                            return std::optional<std::string>("id");
                                                        })),
                            "p1",
                            {queue, pool},
                            [this] { ++signedOut; },
                            WallClock::stopped(*parseTimestamp("2026-12-23T12:00:00Z"), *date::locate_zone("UTC"))};
};

TEST_F(InstructionsModelTest, LoadsFailOnTheirOwn) {
    // The form already has its day before anything has loaded, so it comes from the clock and not
    // from an answer.
    EXPECT_EQ(model.state().messageForm.until, "2026-12-27");
    transport->answer("GET /v1/projects/p1/instructions", 404, "");
    transport->answer("GET /v1/projects/p1/messages", 200, encode(TeamMessageList{{TeamMessage{"m1"}}}));
    model.load();
    settle();
    // An unset list means nothing has loaded yet. The second round below shows that an empty list
    // counts as loaded, so the two must stay distinct.
    EXPECT_FALSE(model.state().instructions);
    EXPECT_EQ(model.state().loadError, std::optional<std::string>(ProjectFailures::gone));
    ASSERT_TRUE(model.state().messages);
    EXPECT_EQ(model.state().messages->size(), 1u);

    // A failed messages load keeps the last list; loaded instructions clear the message.
    transport->answer("GET /v1/projects/p1/instructions", 200, encode(InstructionList{}));
    transport->answer("GET /v1/projects/p1/messages", 500, "");
    model.load();
    settle();
    EXPECT_TRUE(model.state().instructions);
    // The messages request has just failed with 500, yet loadError is empty: it speaks for the
    // instructions load only.
    EXPECT_FALSE(model.state().loadError);
    EXPECT_EQ(model.state().messages->size(), 1u);
}

TEST_F(InstructionsModelTest, TheSheetEditsTheTabsCurrentInstructionAndSavesItTrimmed) {
    // Version 4 is the newest developer entry but its text is empty, so the current instruction is
    // expected to be version 3. Picking simply the highest version would open the sheet blank.
    loadWith({instruction("developer", "", 4), instruction("developer", "Small PRs.", 3), instruction("project", "Kind.", 2)});
    transport->answer("GET /v1/projects/p1/instructions/developer/versions", 200,
                      encode(InstructionList{{instruction("developer", "", 4), instruction("developer", "Small PRs.", 3)}}));
    model.edit("developer");
    ASSERT_TRUE(model.state().editing);
    EXPECT_EQ(model.state().editing->current->version, 3) << "the one the tab shows";
    EXPECT_EQ(model.state().editing->text, "Small PRs.");
    // The versions request is still waiting in the pool here. The sheet opens at once from the
    // loaded list and its history fills in after settle().
    EXPECT_TRUE(model.state().editing->versions.empty());
    settle();
    EXPECT_EQ(model.state().editing->versions.size(), 2u);

    model.setEditingText("  Small PRs, with tests.\n");
    auto saved = instruction("developer", "Small PRs, with tests.", 5);
    transport->answer("PUT /v1/projects/p1/instructions/developer", 200, encode(saved));
    model.save();
    EXPECT_TRUE(model.state().saving);
    // Nothing has run since the first save(), so saving is still true. This second save must start
    // no request, and the typing after it must not reach the body already handed over.
    model.save();
    model.setEditingText("changed while saving");
    settle();
    EXPECT_EQ(count("PUT /v1/projects/p1/instructions/developer"), 1);
    // The versions request finished in the earlier settle(), so the last request sent is the PUT.
    // Its body lacks the spaces and the line break that were typed around the text.
    EXPECT_EQ(transport->sent().back().body, R"({"text":"Small PRs, with tests."})");
    EXPECT_FALSE(model.state().saving);
    EXPECT_FALSE(model.state().editing) << "a saved sheet closes";
    auto current = InstructionText::currentInstruction(*model.state().instructions, "developer");
    ASSERT_TRUE(current);
    EXPECT_EQ(current->version, 5);
    // Versions 4 and 3 were both in the list before the save. One developer entry remaining means
    // the stored version 5 took the place of both, not just of the one shown.
    EXPECT_EQ(std::ranges::count_if(*model.state().instructions, [](const auto& kept) { return kept.scope == "developer"; }),
              1);
}

TEST_F(InstructionsModelTest, VersionsOfAnotherScopeAndAFailedSave) {
    loadWith({instruction("project", "Kind.", 2)});
    transport->answer("GET /v1/projects/p1/instructions/project/versions", 200,
                      encode(InstructionList{{instruction("project", "Kind.", 2)}}));
    transport->answer("GET /v1/projects/p1/instructions/pm/versions", 200,
                      encode(InstructionList{{instruction("pm", "Plan", 1)}}));
    // All three calls are made before anything runs, so the versions request for "project" is
    // still waiting when the "pm" sheet opens. Its answer must not end up in that sheet, which is
    // why the size and the scope of the versions are both checked.
    model.edit("project");
    model.closeSheet();
    model.edit("pm");
    settle();
    ASSERT_TRUE(model.state().editing);
    EXPECT_EQ(model.state().editing->scope, "pm");
    ASSERT_EQ(model.state().editing->versions.size(), 1u);
    EXPECT_EQ(model.state().editing->versions[0].scope, "pm");
    model.restore(model.state().editing->versions[0]);
    EXPECT_EQ(model.state().editing->text, "Plan");
    // The loaded list holds no "pm" instruction, and restoring an old version only fills in the
    // text. It does not make that version current; a save would be needed.
    EXPECT_FALSE(model.state().editing->current);

    transport->answer("PUT /v1/projects/p1/instructions/pm", 400, R"({"error":"paused"})");
    model.save();
    settle();
    // Unlike a successful save, a refused one leaves the sheet open with its text, so the user can
    // try again without retyping.
    ASSERT_TRUE(model.state().editing);
    EXPECT_EQ(model.state().editing->text, "Plan");
    EXPECT_EQ(model.state().saveError, std::optional<std::string>("The project is paused."));
    EXPECT_FALSE(model.state().saving);
}

TEST_F(InstructionsModelTest, ASendHeadsTheListAndKeepsTheRecipientAndTheDay) {
    loadWith({});
    // Starts from a copy of the model's form so that the default day is carried along;
    // setMessageForm() takes the whole form, not single fields.
    auto form = model.state().messageForm;
    form.to = "developer";
    form.text = "  ";
    model.setMessageForm(form);
    model.send();
    // Settling before the count matters: a request started by mistake would otherwise still be
    // waiting and go unseen.
    settle();
    EXPECT_EQ(count("POST /v1/projects/p1/messages"), 0) << "nothing visible to send";

    form.text = " Ship the fix \n";
    model.setMessageForm(form);
    TeamMessage stored{"m9", std::string("developer"), "Ship the fix", "2026-12-27", true, "2026-12-23T12:00:00Z", {}};
    transport->answer("POST /v1/projects/p1/messages", 200, encode(stored));
    model.send();
    // The first send has not run yet, so this press falls while it is under way and must add no
    // request.
    model.send();
    settle();
    EXPECT_EQ(count("POST /v1/projects/p1/messages"), 1);
    EXPECT_EQ(transport->sent().back().body, R"({"to":"developer","text":"Ship the fix","until":"2026-12-27"})");
    ASSERT_TRUE(model.state().messages);
    EXPECT_EQ(model.state().messages->front().id, "m9");
    // Only the text is cleared after a send. The recipient and the day stay for the next message,
    // and the counter reads 1 because neither the blank text nor the second press counted.
    EXPECT_EQ(model.state().messageForm.text, "");
    EXPECT_EQ(model.state().messageForm.to, std::optional<std::string>("developer"));
    EXPECT_EQ(model.state().messageForm.until, "2026-12-27");
    EXPECT_EQ(model.state().sent, 1);

    form = model.state().messageForm;
    form.text = "again";
    model.setMessageForm(form);
    transport->answer("POST /v1/projects/p1/messages", 503, "");
    model.send();
    settle();
    EXPECT_EQ(model.state().sendError, std::optional<std::string>(ProjectFailures::notAnswering));
    // A failed send keeps the text, where a successful one clears it.
    EXPECT_EQ(model.state().messageForm.text, "again");
    EXPECT_FALSE(model.state().sending);
}

TEST_F(InstructionsModelTest, ALoadThatStartedBeforeASaveOrASendNeverUndoesIt) {
    loadWith({instruction("project", "Old.", 1)});
    // A reload under way, whose copies predate both writes.
    transport->answer("GET /v1/projects/p1/instructions", 200, encode(InstructionList{{instruction("project", "Old.", 1)}}));
    transport->answer("GET /v1/projects/p1/messages", 200, encode(TeamMessageList{}));
    // Only queues the reload's two requests. They stay waiting while the save and the send below
    // are started, which creates the overlap under test.
    model.load();
    model.edit("project");
    model.setEditingText("Saved.");
    transport->answer("GET /v1/projects/p1/instructions/project/versions", 200, encode(InstructionList{}));
    transport->answer("PUT /v1/projects/p1/instructions/project", 200, encode(instruction("project", "Saved.", 2)));
    model.save();
    auto form = model.state().messageForm;
    form.text = "Ship it";
    model.setMessageForm(form);
    TeamMessage sent{"m1", std::nullopt, "Ship it", "2026-12-27", true, "2026-12-23T12:00:00Z", {}};
    transport->answer("POST /v1/projects/p1/messages", 200, encode(sent));
    model.send();
    ASSERT_EQ(pool.pending(), 5u); // instructions, messages, versions, the save, the send
    // The pool holds positions 0 to 4, with the save at 3 and the send at 4. Running position 3
    // removes the save and the send moves down to 3, so the same index is run twice. Starting the
    // calls above in another order would change these positions.
    ASSERT_TRUE(pool.runAt(3));
    ASSERT_TRUE(pool.runAt(3));
    queue.drain(); // both writes end first
    settle();      // then the reload's answers
    ASSERT_TRUE(model.state().instructions);
    // The reload's answer, arriving last, still carries "Old." at version 1. Applying it as it
    // stands would bring the old text back.
    EXPECT_EQ(model.state().instructions->front().text, "Saved.");
    ASSERT_TRUE(model.state().messages);
    // The reload's message list is empty, so a single entry here is the sent message surviving
    // that late answer.
    ASSERT_EQ(model.state().messages->size(), 1u);
    EXPECT_EQ(model.state().messages->front().id, "m1");
}

}
}
