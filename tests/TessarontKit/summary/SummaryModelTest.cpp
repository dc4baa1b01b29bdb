// The summary model on a manual queue and an inline pool: the chosen week's bounds in the
// computer's zone, a week switch dropping the old week's load, failures keeping a shown summary,
// answers replacing their hypothesis (also when they end after a week switch), a reload that
// started before an answer never bringing the proposal back, the edit form closing only itself,
// and a reset dropping what started before it.
#include "TessarontKit/summary/SummaryModel.h"
#include "contracts/RecordCoding.h"
#include "foundation/time/ISO8601.h"
#include "tests/support/JournalSamples.h"
#include "tests/support/ModelHarness.h"

#include <gtest/gtest.h>

namespace tessaront {
namespace {

using test::hypothesis;

// Wednesday 15 May 2024 in Berlin (UTC+2): this week starts on the 12th at 22:00 UTC.
const char* thisWeek = "GET /v1/summary?from=2024-05-12T22%3A00%3A00Z&to=2024-05-19T22%3A00%3A00Z";
// Its end is the start of thisWeek, so the two weeks meet without a gap. The colons are written as
// %3A because the tests compare whole request texts, query included.
const char* lastWeek = "GET /v1/summary?from=2024-05-05T22%3A00%3A00Z&to=2024-05-12T22%3A00%3A00Z";

// Nothing started on the model ends by itself: its calls wait in the pool, and their results reach
// the state when the queue is drained. A test can therefore look at the state between the start
// and the end of a call, or run two calls out of order.
class SummaryModelTest : public ::testing::Test, protected test::ModelHarness, protected test::ApiHarness {
protected:
    // Runs one waiting call and delivers its result while later calls stay pending; settle() would
    // finish them all and hide the state in between. A failed ASSERT here leaves this helper, not
    // the test that called it.
    void runOldest() {
        ASSERT_TRUE(pool.runNext());
        queue.drain();
    }
    // Noon UTC is 14:00 in Berlin. The time and the zone are both fixed, so the week bounds in the
    // expected requests don't depend on the machine that runs the tests.
    WallClock clock() {
        return WallClock::stopped(*ISO8601::parse("2024-05-15T12:00:00Z"), *date::locate_zone("Europe/Berlin"));
    }
    // Leaves the model with a shown summary and no call under way, so a later pool.pending()
    // counts just what the test itself started.
    void loadThisWeek(WeeklySummary summary = test::weeklySummary()) {
        transport->answer(thisWeek, 200, encode(summary));
        model->load();
        settle();
        ASSERT_TRUE(state().summary);
    }
    // The body the service sends back for an answered hypothesis. The number is 12 whatever the
    // id, so for "h2" the tests compare status or edited, not the whole hypothesis.
    std::string answered(std::string id, std::string status, std::optional<bool> edited = std::nullopt) {
        auto h = hypothesis(std::move(id), 12, std::move(status));
        h.edited = edited;
        return encode(h);
    }
    const SummaryState& state() const { return model->state(); }

    int signedOutCalls = 0;
    // The base classes are built before this initializer runs, so api(), queue and pool can be
    // used here. The counter is declared above the model, whose sign-out action reaches it through
    // `this`, and so it is also destroyed after the model's pointer.
    std::shared_ptr<SummaryModel> model =
        SummaryModel::create(ProjectRepository(api()), {queue, pool}, [this] { ++signedOutCalls; }, clock());
};

TEST_F(SummaryModelTest, ALoadAsksForTheChosenWeekInTheComputersZone) {
    transport->answer(thisWeek, 200, encode(test::weeklySummary()));
    model->load();
    // Checked before the pool has run: load() itself sets the loading flag and the week's start,
    // without waiting for the answer.
    EXPECT_TRUE(state().loading);
    EXPECT_EQ(state().start, *ISO8601::parse("2024-05-12T22:00:00Z"));
    settle();
    EXPECT_FALSE(state().loading);
    ASSERT_TRUE(state().summary);
    EXPECT_EQ(state().summary->runs, 5);
    // Comparing the whole list also shows that one load sends one request.
    EXPECT_EQ(transport->routes(), (std::vector<std::string>{thisWeek}));
}

TEST_F(SummaryModelTest, AWeekSwitchDropsTheOldWeeksAnswer) {
    loadThisWeek();
    // A summary with no proposals, still a value: if the late answer were taken, the summary would
    // no longer be nullopt below.
    transport->answer(thisWeek, 200, encode(test::weeklySummary({})));
    transport->answer(lastWeek, 200, encode(test::weeklySummary({hypothesis("old", 3)})));
    model->load();            // a reload of this week, still under way
    model->selectWeek(Week{1});
    EXPECT_EQ(state().summary, std::nullopt) << "another week empties the summary at once";
    EXPECT_EQ(state().start, *ISO8601::parse("2024-05-05T22:00:00Z"));
    EXPECT_TRUE(state().loading);
    runOldest(); // this week's answer arrives late
    EXPECT_EQ(state().summary, std::nullopt);
    // The dropped answer must not clear the loading flag either, because last week's load is still
    // pending and the flag now belongs to it.
    EXPECT_TRUE(state().loading);
    runOldest();
    ASSERT_TRUE(state().summary);
    EXPECT_EQ(state().summary->proposed[0].id, "old");
    EXPECT_FALSE(state().loading);

    // Counted after both loads have ended, so a request sent by choosing the same week again would
    // show as a difference.
    auto requests = transport->routes().size();
    model->selectWeek(Week{1});
    settle();
    EXPECT_EQ(transport->routes().size(), requests) << "the chosen week neither clears nor reloads";
    EXPECT_TRUE(state().summary);
}

TEST_F(SummaryModelTest, FailedLoadsShowTheirWordsAndKeepAShownSummary) {
    loadThisWeek();
    // Two failures with different words: a 500 means the service is not answering, while a 200
    // whose body can't be read gives the connection sentence further down.
    transport->answer(thisWeek, 500, "");
    model->load();
    settle();
    EXPECT_TRUE(state().summary) << "a failed reload keeps the summary shown";
    EXPECT_EQ(state().error, "Tessaront is not answering. Try again.");
    transport->answer(lastWeek, 200, "not json");
    model->selectWeek(Week{1});
    // The switch clears the old week's error at once, before the new load has run.
    EXPECT_EQ(state().error, std::nullopt);
    settle();
    // Unlike the failed reload above, there is nothing to keep here: the switch had already
    // emptied the summary.
    EXPECT_EQ(state().summary, std::nullopt);
    EXPECT_EQ(state().error, "No connection. Check the network and try again.");
    EXPECT_FALSE(state().loading);
}

TEST_F(SummaryModelTest, AnAnswerReplacesItsHypothesisAndFreesItsButtons) {
    loadThisWeek(test::weeklySummary({hypothesis("h1", 12), hypothesis("h2", 13)}));
    transport->answer("POST /v1/hypotheses/h1/answer", 200, answered("h1", "approved"));
    std::optional<bool> accepted;
    model->answer(state().summary->proposed[0], {HypothesisAnswerKind::approve, std::nullopt},
                  [&](const Ended& ended) { accepted = ended.succeeded; });
    // Busy is kept per hypothesis id, so a pending answer for h1 leaves the buttons of h2 usable.
    EXPECT_TRUE(state().busy("h1"));
    EXPECT_FALSE(state().busy("h2"));
    settle();
    EXPECT_EQ(accepted, true);
    EXPECT_FALSE(state().busy("h1"));
    EXPECT_EQ(state().summary->proposed[0].status, HypothesisStatus::approved);
    EXPECT_EQ(state().summary->proposed[1].status, HypothesisStatus::proposed);
    // Without changes the key is left out of the body, not sent as null.
    EXPECT_EQ(transport->sent().back().body, R"({"kind":"approve"})");

    // The service refuses with 409 when the hypothesis was answered elsewhere. The refusal has its
    // own sentence, set both for the page and for the edit form, and the shown hypothesis keeps
    // its status.
    transport->answer("POST /v1/hypotheses/h2/answer", 409, R"({"error":"already_answered"})");
    model->answer(state().summary->proposed[1], {HypothesisAnswerKind::reject, std::nullopt},
                  [&](const Ended& ended) { accepted = ended.succeeded; });
    settle();
    // It was true from the first answer, so false shows that this answer's callback ran as well.
    EXPECT_EQ(accepted, false);
    EXPECT_EQ(state().error, "Already answered in another app.");
    EXPECT_EQ(state().formError, "Already answered in another app.");
    EXPECT_FALSE(state().busy("h2"));
    EXPECT_EQ(state().summary->proposed[1].status, HypothesisStatus::proposed);
}

TEST_F(SummaryModelTest, AReloadThatStartedBeforeAnAnswerNeverBringsTheProposalBack) {
    loadThisWeek(test::weeklySummary({hypothesis("h1", 12), hypothesis("h2", 13)}));
    // The window became active again: a reload of the week, whose copy still holds the proposal.
    transport->answer(thisWeek, 200, encode(test::weeklySummary({hypothesis("h1", 12), hypothesis("h2", 13)})));
    model->load();
    // Approve, answered before the reload arrives.
    transport->answer("POST /v1/hypotheses/h1/answer", 200, answered("h1", "approved"));
    model->answer(state().summary->proposed[0], {HypothesisAnswerKind::approve, std::nullopt});
    ASSERT_EQ(pool.pending(), 2u);
    // Index 0 is the reload and index 1 the answer, in the order they were started. Running index
    // 1 first lets the answer end before the older copy arrives.
    ASSERT_TRUE(pool.runAt(1));
    queue.drain();
    EXPECT_EQ(state().summary->proposed[0].status, HypothesisStatus::approved);
    runOldest(); // the reload
    ASSERT_TRUE(state().summary);
    EXPECT_EQ(state().summary->proposed[0].status, HypothesisStatus::approved)
        << "the answered proposal never comes back with its buttons";
    EXPECT_FALSE(state().busy("h1"));
    // The reload still counts as ended, although its copy of h1 was not allowed to replace the
    // approved one.
    EXPECT_FALSE(state().loading);

    // A load started after the answer shows what the service says now.
    auto now = test::weeklySummary({hypothesis("h2", 13)});
    transport->answer(thisWeek, 200, encode(now));
    model->load();
    settle();
    // The whole summary is compared: h1 is gone because the service no longer lists it, so an
    // earlier answer does not hold back a load that started after it.
    EXPECT_EQ(state().summary, now);
}

TEST_F(SummaryModelTest, AnIdIsOneEncodedPathSegment) {
    loadThisWeek();
    // Each slash in the id becomes %2F, so the id stays one segment and can't reach another path.
    transport->answer("POST /v1/hypotheses/a%2F..%2Fb/answer", 200, answered("a/../b", "rejected"));
    auto h = hypothesis("a/../b", 1);
    std::optional<bool> accepted;
    model->answer(h, {HypothesisAnswerKind::reject, std::nullopt}, [&](const Ended& ended) { accepted = ended.succeeded; });
    settle();
    EXPECT_EQ(accepted, true);
    // These ids have no character that encoding would change. Left as they are, ".." would make
    // /v1/hypotheses/../answer, which resolves to /v1/answer, and an empty id would leave an empty
    // segment.
    for (const char* id : {"..", ".", ""}) {
        SCOPED_TRACE(id);
        auto requests = transport->routes().size();
        model->answer(hypothesis(id, 1), {HypothesisAnswerKind::reject, std::nullopt}, [&](const Ended& ended) { accepted = ended.succeeded; });
        settle();
        EXPECT_EQ(accepted, false);
        EXPECT_EQ(transport->routes().size(), requests) << "refused before anything is sent";
        EXPECT_EQ(state().error, "No connection. Check the network and try again.");
    }
}

TEST_F(SummaryModelTest, AnAnswerEndingAfterAWeekSwitchActsOnTheSummaryShownThen) {
    loadThisWeek(test::weeklySummary({hypothesis("h1", 12)}));
    transport->answer("POST /v1/hypotheses/h1/answer", 200, answered("h1", "approved"));
    transport->answer(lastWeek, 200, encode(test::weeklySummary({hypothesis("h9", 9)})));
    model->answer(state().summary->proposed[0], {HypothesisAnswerKind::approve, std::nullopt});
    model->selectWeek(Week{1});
    ASSERT_EQ(pool.pending(), 2u);
    // The answer was started first and has index 0; last week's load has index 1.
    ASSERT_TRUE(pool.runAt(1)); // last week's summary arrives first
    queue.drain();
    auto lastWeeks = state().summary;
    ASSERT_TRUE(lastWeeks);
    runOldest(); // then the answer for this week's hypothesis
    EXPECT_EQ(state().summary, lastWeeks) << "no hypothesis of last week has that id";
    // The id leaves the sending set even when no shown hypothesis was replaced; otherwise h1 would
    // still be busy on returning to its week.
    EXPECT_TRUE(state().sending.empty());
}

TEST_F(SummaryModelTest, TheEditFormClosesOnlyItselfWhenItsApprovalEnds) {
    loadThisWeek(test::weeklySummary({hypothesis("h1", 12), hypothesis("h2", 13)}));
    model->openForm(state().summary->proposed[0]);
    ASSERT_TRUE(state().form);
    auto form = *state().form;
    form.change = " Ask for the email and nothing else ";
    // A field of blanks counts as not filled in: the body expected below has no metric, and the
    // change has lost its outer spaces.
    form.metric = " ";
    model->editForm(form);
    auto other = HypothesisForm::from(hypothesis("h2", 13));
    // An edit is matched to the open form by its hypothesis, so a late edit from a sheet already
    // left can't overwrite the one now open.
    model->editForm(other);
    EXPECT_EQ(state().form->hypothesis.id, "h1") << "edits of a form that is not open are ignored";

    transport->answer("POST /v1/hypotheses/h1/answer", 200, answered("h1", "approved", true));
    std::optional<bool> accepted;
    // The approval is for h1, the form open at this moment; what is opened later does not change
    // what was sent.
    model->approveForm([&](const Ended& ended) { accepted = ended.succeeded; });
    // The user closes the sheet and opens the other hypothesis before the answer is back.
    model->closeForm();
    model->openForm(state().summary->proposed[1]);
    settle();
    EXPECT_EQ(accepted, true);
    ASSERT_TRUE(state().form) << "a late approval never closes another hypothesis's form";
    EXPECT_EQ(state().form->hypothesis.id, "h2");
    EXPECT_EQ(state().summary->proposed[0].edited, true);
    EXPECT_EQ(transport->sent().back().body,
              R"({"kind":"approve","changes":{"change":"Ask for the email and nothing else","expect":"+10%","window":"14 days"}})");

    transport->answer("POST /v1/hypotheses/h2/answer", 500, "");
    model->approveForm([&](const Ended& ended) { accepted = ended.succeeded; });
    settle();
    EXPECT_EQ(accepted, false);
    EXPECT_TRUE(state().form) << "a failed approval leaves the form open";
    EXPECT_EQ(state().formError, "Tessaront is not answering. Try again.");
    // Opening a form, even for the same hypothesis, starts without the earlier failure's words.
    model->openForm(state().summary->proposed[1]);
    EXPECT_EQ(state().formError, std::nullopt);

    transport->answer("POST /v1/hypotheses/h2/answer", 200, answered("h2", "approved"));
    model->approveForm();
    settle();
    // The approved hypothesis is the one whose form is still open, so this time success closes it.
    EXPECT_FALSE(state().form);
}

TEST_F(SummaryModelTest, AResetDropsLoadsAndAnswersStartedBeforeIt) {
    loadThisWeek();
    model->selectWeek(Week{2});
    settle();
    transport->answer(thisWeek, 200, encode(test::weeklySummary()));
    // A failure on purpose: if the approval's end reached the model after the reset, its words
    // would show in the error.
    transport->answer("POST /v1/hypotheses/h1/answer", 500, "");
    model->openForm(hypothesis("h1", 12));
    model->selectWeek(Week{0});
    model->approveForm();
    // The pool has not run since the week was chosen, so the reset comes before that load or the
    // approval can end.
    model->reset();
    EXPECT_EQ(state().week, Week{0});
    EXPECT_EQ(state().summary, std::nullopt);
    EXPECT_EQ(state().form, std::nullopt);
    EXPECT_TRUE(state().sending.empty());
    // What was still waiting runs now, against a model that has already been reset.
    settle();
    EXPECT_EQ(state().summary, std::nullopt) << "the previous account's summary never shows";
    EXPECT_EQ(state().error, std::nullopt) << "nor its failure";
    EXPECT_FALSE(state().loading);
}

TEST_F(SummaryModelTest, ASignedOutAnswerRunsTheSignOutAction) {
    signedIn = false;
    model->load();
    settle();
    EXPECT_EQ(signedOutCalls, 1);
    // A signed-out end also clears the loading flag, so the page does not stay waiting.
    EXPECT_FALSE(state().loading);
}

}
}
