// The escalation screens' rules as tables: the shown escalation (chosen, else the first under the
// filter, also when the chosen one was answered away from the filter), the picked row, the facts'
// option and what is pickable per status, what each control sends (the note trimmed, the pick only
// with Approve and Edit), when Edit and Respond ask for the text, the sheet's answer and Send, and
// what the detail and the list keep once a send ended (a note survives a busy refusal).
#include "TessarontKit/inbox/EscalationDetail.h"
#include "TessarontKit/inbox/InboxText.h"
#include "tests/support/InboxSamples.h"

#include <gtest/gtest.h>

namespace tessaront {
namespace {

using namespace EscalationDetail;
using test::escalation;
using test::withOptions;

// The choice wins over the filter as long as the state still holds the id. "gone" is not held, so
// under All the first entry, o1, is shown instead.
TEST(EscalationDetail, TheShownEscalation) {
    auto answered = escalation("a1", "answered");
    // The order counts, as "first under the filter" follows it: o1 comes before o2, and a1 is the
    // only answered one. x1 is expired, so it belongs to neither Needs you nor Answered.
    InboxState state({escalation("o1"), answered, escalation("o2"), escalation("x1", "expired")}, {});
    struct Case {
        const char* name;
        InboxFilter filter;
        std::optional<std::string> selection;
        std::optional<std::string> shown;
    };
    const Case cases[] = {
        {"nothing chosen: the first under the filter", InboxFilter::needsYou, std::nullopt, "o1"},
        {"nothing chosen, answered tab", InboxFilter::answered, std::nullopt, "a1"},
        {"the chosen one", InboxFilter::needsYou, "o2", "o2"},
        {"the chosen one under another filter stays shown", InboxFilter::needsYou, "a1", "a1"},
        {"a chosen id the state no longer holds", InboxFilter::all, "gone", "o1"},
        {"a status of no tab shows under All", InboxFilter::all, "x1", "x1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state.filter = c.filter;
        auto shown = EscalationDetail::shown(state, c.selection);
        // Asserted, not just expected, because the check below dereferences the expected id
        // whenever something is shown.
        ASSERT_EQ(shown.has_value(), c.shown.has_value());
        if (shown) {
            EXPECT_EQ(shown->id, *c.shown);
        }
    }
    InboxState empty({answered}, {});
    EXPECT_FALSE(EscalationDetail::shown(empty, std::nullopt)) << "nothing under Needs you and nothing chosen";
}

TEST(EscalationDetail, PickedRowsFactsAndPickability) {
    auto open = withOptions(escalation("e1"), {"Ship", "Wait", "Drop"});
    // Points at "Wait", index 1; that is the 1 in the facts column wherever a case falls back to
    // the recommendation.
    open.recommendation = "wait";
    auto answeredWithOption = open;
    answeredWithOption.status = EscalationStatus::answered;
    answeredWithOption.answer = test::answerOf("approve", std::nullopt, 2);
    auto answeredWithout = open;
    answeredWithout.status = EscalationStatus::answered;
    answeredWithout.answer = test::answerOf("reject");
    // Index 7 among three options: an answer whose option cannot be shown. It gives neither a row
    // nor facts, and the recommendation does not step in for it.
    auto answeredOutOfRange = open;
    answeredOutOfRange.status = EscalationStatus::answered;
    answeredOutOfRange.answer = test::answerOf("approve", std::nullopt, 7);
    auto closed = open;
    closed.status = EscalationStatus::expired;

    // picked is the local choice, row the option marked as picked and facts the option whose facts
    // are shown. The last two part ways once an escalation is closed: without an answered option
    // there is no row, but the facts fall back to the recommended option. While it is open both
    // follow the pick alone, so no pick means no facts, even with a recommendation.
    struct Case {
        const char* name;
        Escalation escalation;
        std::optional<std::size_t> picked;
        std::optional<std::size_t> row;
        std::optional<std::size_t> facts;
        bool pickable;
    };
    const Case cases[] = {
        {"open follows the pick", open, 0, 0, 0, true},
        {"open with nothing picked", open, std::nullopt, std::nullopt, std::nullopt, true},
        {"open with a pick past the options", open, 5, std::nullopt, std::nullopt, true},
        {"answered with an option: that one", answeredWithOption, 0, 2, 2, false},
        {"answered without an option: no row, the recommended facts", answeredWithout, 0, std::nullopt, 1, false},
        {"answered with an index past the options", answeredOutOfRange, 0, std::nullopt, std::nullopt, false},
        {"another status without an answer", closed, 0, std::nullopt, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pickedRow(c.escalation, c.picked), c.row);
        EXPECT_EQ(factsOption(c.escalation, c.picked), c.facts);
        EXPECT_EQ(pickable(c.escalation, false), c.pickable);
        // Sending overrides the status, so this holds for the open cases too.
        EXPECT_FALSE(pickable(c.escalation, true)) << "nothing is pickable while sending";
    }
}

TEST(EscalationDetail, WhatEachControlSends) {
    // sent is the whole answer compared, and asks says whether the control opens the text sheet
    // first. Asking depends on the trimmed note: "  " counts as empty for Edit and Respond, while
    // Approve and Reject go out without one.
    struct Case {
        const char* name;
        Control control;
        const char* note;
        std::optional<std::size_t> picked;
        EscalationAnswer sent;
        bool asks;
    };
    const Case cases[] = {
        {"approve, the note trimmed, the pick", Control::approve, "  ok \n", 1, test::answerOf("approve", "ok", 1), false},
        {"approve, an empty note is none", Control::approve, " \t\n", std::nullopt, test::answerOf("approve"), false},
        {"edit carries the pick", Control::edit, "smaller", 0, test::answerOf("edit", "smaller", 0), false},
        {"respond never carries a pick", Control::respond, "why?", 1, test::answerOf("respond", "why?"), false},
        {"reject never carries a pick", Control::reject, "", 1, test::answerOf("reject"), false},
        {"edit without a note asks for the text", Control::edit, "  ", 0, test::answerOf("edit", std::nullopt, 0), true},
        {"respond without a note asks for the text", Control::respond, "", 0, test::answerOf("respond"), true},
    };
    auto asked = withOptions(escalation("e1"), {"Ship", "Wait"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(answerOf(asked, c.control, c.note, c.picked), c.sent);
        EXPECT_EQ(asksForText(c.control, c.note), c.asks);
    }
    // Option 1, "Wait", is picked here, yet the label does not take its name, because asked has no
    // toolCall.
    EXPECT_EQ(approveLabel(asked, 1), "Approve") << "a question that holds no call keeps its Approve";
}

// A held call's Approve says the option picked and sends what that option means: the guard's
// first option allows the call, the other declines it, which is a rejection.
TEST(EscalationDetail, AHeldCallsApproveFollowsThePickedOption) {
    auto held = withOptions(escalation("e1"), {"Allow once", "Do not allow"});
    // Setting toolCall is what turns a question into a held call; the options alone do not change
    // what Approve does.
    held.toolCall = ToolCallRequest{"c1", "Newsletter", "schedule_send", "{}", "h"};
    // With pick 1 the button reads "Do not allow" and Approve sends a rejection that still carries
    // index 1. Pick 4 is past the two options, so the label and the kind stay those of a plain
    // approval, but the index is sent on unchanged.
    struct Case {
        const char* name;
        std::optional<std::size_t> picked;
        const char* label;
        EscalationAnswer sent;
    };
    const Case cases[] = {
        {"nothing picked", std::nullopt, "Approve", test::answerOf("approve", "note")},
        {"the call allowed", 0, "Allow once", test::answerOf("approve", "note", 0)},
        {"the call declined", 1, "Do not allow", test::answerOf("reject", "note", 1)},
        {"a pick past the options", 4, "Approve", test::answerOf("approve", "note", 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(approveLabel(held, c.picked), c.label);
        EXPECT_EQ(answerOf(held, Control::approve, " note ", c.picked), c.sent);
    }
    // The Reject control drops the pick, even when the picked option is the one that allows the
    // call.
    EXPECT_EQ(answerOf(held, Control::reject, "", 0), test::answerOf("reject")) << "Reject stays a rejection";
}

TEST(EscalationDetail, TheSheetSendsTheTextAsTyped) {
    // Unlike answerOf, the sheet does not trim: the leading spaces and the line break are part of
    // the answer. The pick follows the same rule as the controls, kept for Edit and dropped for
    // Respond.
    EXPECT_EQ(sheetAnswer(EscalationAnswerKind::edit, "  two lines\n", 1), test::answerOf("edit", "  two lines\n", 1));
    EXPECT_EQ(sheetAnswer(EscalationAnswerKind::respond, "x", 1), test::answerOf("respond", "x"));
    // Blank means nothing but spaces, tabs or line breaks of either kind; the empty string counts
    // as well.
    for (const char* blank : {"", " ", "\n\n", " \t\r\n"}) {
        SCOPED_TRACE(testing::PrintToString(blank));
        EXPECT_FALSE(sendable(blank));
        // What the sheet lets through, the model lets through too.
        EXPECT_TRUE(InboxText::answerProblem(sheetAnswer(EscalationAnswerKind::respond, blank, std::nullopt)));
    }
    // One visible character is enough, and the white space around it does not matter.
    EXPECT_TRUE(sendable(" a\n"));
    EXPECT_FALSE(InboxText::answerProblem(sheetAnswer(EscalationAnswerKind::respond, " a\n", std::nullopt)));
    EXPECT_EQ(InboxText::sheetTitle(EscalationAnswerKind::edit), "Edit");
    EXPECT_EQ(InboxText::sheetTitle(EscalationAnswerKind::respond), "Respond");
    // A kind that is neither of the two known ones gets the Respond title.
    EXPECT_EQ(InboxText::sheetTitle(EscalationAnswerKind("other")), "Respond");
}

TEST(EscalationDetail, WhatIsKeptOnceASendEnded) {
    // end is how the send finished: whether it was stored, and a problem to show, if there is one.
    // The detail clears its note only after a stored send. The list takes just the problem, so a
    // send that never went out leaves no message there.
    struct Case {
        const char* name;
        Ended end;
        AfterSend detail;
        std::optional<std::string> list;
    };
    // Copied into strings so that the cases can use them for the optional problem texts in all
    // three columns.
    const std::string failed(InboxText::alreadyAnswered);
    const std::string refused(InboxText::writeWhatToDo);
    const Case cases[] = {
        {"stored", {true, std::nullopt}, {true, std::nullopt}, std::nullopt},
        {"not sent (another send under way, signed out, reset) keeps the note", {false, std::nullopt},
         {false, std::nullopt}, std::nullopt},
        {"refused keeps the note and says why", {false, refused}, {false, refused}, refused},
        {"failed keeps the note and says why", {false, failed}, {false, failed}, failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(afterSend(c.end), c.detail);
        EXPECT_EQ(listProblem(c.end), c.list);
    }
}

TEST(EscalationDetail, TheScreensWords) {
    EXPECT_EQ(InboxText::emptyTitle(InboxFilter::needsYou), "Nothing needs you");
    EXPECT_EQ(InboxText::emptyTitle(InboxFilter::answered), "No answers yet");
    EXPECT_EQ(InboxText::emptyTitle(InboxFilter::all), "Nothing needs you");
    EXPECT_EQ(InboxText::detailSourceLine("Developer \u00b7 Shop", "5 min ago"), "Developer \u00b7 Shop \u00b7 5 min ago");
    // An empty time still leaves the separator at the end of the detail line, whereas the card
    // description below leaves the empty part out.
    EXPECT_EQ(InboxText::detailSourceLine("Developer \u00b7 Shop", ""), "Developer \u00b7 Shop \u00b7 ");
    auto e = escalation("e1");
    e.whatWasDone = "Ran the tests.";
    // The card ends with what was done when that is set. Without it, as for e2, it ends with the
    // sample's own "Merge e2?", and the opening word follows the status.
    EXPECT_EQ(InboxText::cardDescription(e, "Reviewer \u00b7 Shop", "2 h ago"), "Needs you, Reviewer \u00b7 Shop, 2 h ago. Ran the tests.");
    EXPECT_EQ(InboxText::cardDescription(escalation("e2", "answered"), "Reviewer \u00b7 Shop", ""),
              "Answered, Reviewer \u00b7 Shop. Merge e2?");
}

}
}
