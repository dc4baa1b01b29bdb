// The journal and the summary against the loopback fake cloud over real HTTP: the journal pages
// through every filter with the fake's cursors until the list is complete, each filter reaching
// the fake decoded as it was set; the summary of this week arrives for the bounds asked for, an
// approval with edited fields reaches the fake once and comes back edited, a second answer is
// refused in the project calls' words, and an id with a slash stays one path segment.
#include "TessarontKit/frame/ThreadPool.h"
#include "TessarontKit/journal/JournalModel.h"
#include "TessarontKit/summary/SummaryModel.h"
#include "foundation/time/ISO8601.h"
#include "tests/support/FakeJournalCloud.h"
#include "tests/support/JournalSamples.h"
#include "tests/support/ManualMainQueue.h"

#include <gtest/gtest.h>

namespace tessaront {
namespace {

using test::FakeCloud;
using test::FakeJournalCloud;

// The counts expected further down follow from this arithmetic. The multiples of 3 make 15
// decisions and leave 30 runs; odd numbers go to "p1" (22 entries), even ones to "p 2&x" (23). The
// role "analyst/ops" falls on runs whose number divides by 4: 12 such numbers, less the 4 that
// also divide by 3, gives 8. Changing a divisor or the total changes the case table too.
std::vector<JournalEntry> sampleJournal() {
    std::vector<JournalEntry> entries;
    for (int i = 0; i < 45; ++i) {
        auto id = "e" + std::to_string(i);
        auto entry = i % 3 == 0 ? test::decisionEntry(id, "2026-03-04T09:00:00Z", "approve", i % 2 ? "p1" : "p 2&x", "pm")
                                : test::runEntry(id, "2026-03-04T09:00:00Z", "done", i % 2 ? "p1" : "p 2&x",
                                                 i % 4 ? "developer" : "analyst/ops");
        entries.push_back(entry);
    }
    return entries;
}

class JournalCloudTest : public ::testing::Test {
protected:
    JournalCloudTest() {
        cloud.setUserTokenCheck([](const std::string& token) { return token == "user-token"; });
        // The page size of 10 is what the page arithmetic in the filter test rests on.
        journal.setJournal(sampleJournal(), 10);
    }
    // Setting a filter equal to the current one sends nothing, so the default filter of the first
    // case needs an explicit first load. A different filter starts its own load.
    void loadAll(const JournalFilter& filter) {
        if (filter == model->state().filter)
            model->load(JournalPageWanted::first);
        else
            model->setFilter(filter);
        // A filter change unsets the entries at once, so the list of the previous case cannot
        // satisfy this wait. A failed assertion here leaves only this helper, which is why the
        // caller checks the entries again.
        ASSERT_TRUE(queue.runUntil([&] { return model->state().entries && !model->state().loading; }));
        while (model->state().next) {
            model->load(JournalPageWanted::following);
            ASSERT_TRUE(queue.runUntil([&] { return !model->state().loading; }));
            // A failed page keeps its cursor, so without this exit the loop would ask for the same
            // page again and again.
            ASSERT_EQ(model->state().error, std::nullopt);
        }
    }

    // The members are built in this order and destroyed in reverse: the repository needs the
    // cloud's address, and the model needs the repository, the queue and the pool.
    FakeCloud cloud;
    FakeJournalCloud journal{cloud};
    test::ManualMainQueue queue;
    ThreadPool pool{2};
    ProjectRepository repository{ApiClient(cloud.url(), std::make_shared<HTTPClientTransport>(),
                                           [](TokenRefresh, const CancellationToken&) { return std::optional<std::string>("user-token"); })};
    std::shared_ptr<JournalModel> model = JournalModel::create(repository, {queue, pool}, [] { ADD_FAILURE() << "signed out"; });
};

TEST_F(JournalCloudTest, EveryFilterPagesToTheEndWithTheServicesCursors) {
    struct Case {
        const char* name;
        JournalFilter filter;
        std::size_t count;
    } cases[] = {
        {"everything", {}, 45},
        {"runs", {JournalTab::runs, {}, {}}, 30},
        {"decisions", {JournalTab::decisions, {}, {}}, 15},
        {"a project with a space and an ampersand", {JournalTab::all, "p 2&x", {}}, 23},
        {"a role with a slash", {JournalTab::runs, {}, "analyst/ops"}, 8},
        {"all three", {JournalTab::runs, "p1", "developer"}, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake's record of queries grows over all the cases of this test, so each case looks
        // only at what came after this mark.
        auto asked = journal.snapshot().journal.size();
        loadAll(c.filter);
        ASSERT_TRUE(model->state().entries);
        EXPECT_EQ(model->state().entries->size(), c.count);
        auto queries = journal.snapshot().journal;
        // Rounds up to whole pages: 45 entries take 5 requests, 23 take 3 and 8 take 1. The 30
        // runs must take exactly 3, so a full last page has to come without a cursor.
        ASSERT_EQ(queries.size() - asked, (c.count + 9) / 10);
        for (auto i = asked; i < queries.size(); ++i) {
            EXPECT_EQ(queries[i].projectId, c.filter.projectId);
            EXPECT_EQ(queries[i].role, c.filter.role);
            auto kind = JournalTabs::kind(c.filter.kind);
            EXPECT_EQ(queries[i].kind, kind ? std::optional<std::string>(*kind) : std::nullopt);
            // Only the first request of a case goes without a cursor.
            EXPECT_EQ(queries[i].before.has_value(), i > asked);
        }
    }
}

TEST_F(JournalCloudTest, TheSummaryAndItsAnswersGoThroughTheService) {
    // Wednesday 4 March 2026 in Berlin: the week starts on Monday the 2nd at 00:00, 23:00 UTC the day before.
    auto clock = WallClock::stopped(*ISO8601::parse("2026-03-04T12:00:00Z"), *date::locate_zone("Europe/Berlin"));
    auto week = test::weeklySummary({test::hypothesis("h/1", 12), test::hypothesis("h2", 13)});
    week.from = "2026-03-01T23:00:00Z";
    journal.addSummary(week);
    auto summary = SummaryModel::create(repository, {queue, pool}, [] { ADD_FAILURE() << "signed out"; }, clock);
    summary->load();
    ASSERT_TRUE(queue.runUntil([&] { return summary->state().summary && !summary->state().loading; }));
    EXPECT_EQ(summary->state().summary->proposed.size(), 2u);
    // Both bounds are Monday 00:00 in Berlin, which is at UTC+1 on both dates.
    EXPECT_EQ(journal.snapshot().summaries,
              (std::vector<std::pair<std::string, std::string>>{{"2026-03-01T23:00:00Z", "2026-03-08T23:00:00Z"}}));

    summary->openForm(summary->state().summary->proposed[0]);
    // The form is a copy, so the changed text reaches the model only through editForm.
    auto form = *summary->state().form;
    form.change = "Ask for the email only, then the name";
    summary->editForm(form);
    // Stays unset until the completion runs, which keeps "not ended yet" apart from "ended in
    // failure".
    std::optional<bool> accepted;
    summary->approveForm([&](const Ended& ended) { accepted = ended.succeeded; });
    ASSERT_TRUE(queue.runUntil([&] { return accepted.has_value(); }));
    EXPECT_EQ(accepted, true);
    EXPECT_FALSE(summary->state().form);
    const auto& answered = summary->state().summary->proposed[0];
    EXPECT_EQ(answered.status, HypothesisStatus::approved);
    EXPECT_EQ(answered.edited, true);
    auto answers = journal.snapshot().answers;
    ASSERT_EQ(answers.size(), 1u);
    // The id arrives decoded and whole, slash included.
    EXPECT_EQ(answers[0].first, "h/1");
    ASSERT_TRUE(answers[0].second.changes);
    EXPECT_EQ(answers[0].second.changes->change, "Ask for the email only, then the name");

    accepted.reset();
    // This hypothesis is built afresh and does not carry the approval now held in the state, so
    // the answer goes out and the refusal comes from the service.
    summary->answer(test::hypothesis("h/1", 12), {HypothesisAnswerKind::reject, std::nullopt}, [&](const Ended& ended) { accepted = ended.succeeded; });
    ASSERT_TRUE(queue.runUntil([&] { return accepted.has_value(); }));
    EXPECT_EQ(accepted, false);
    EXPECT_EQ(summary->state().error, "Already answered in another app.");
    // The refused answer leaves no second record in the fake.
    EXPECT_EQ(journal.snapshot().answers.size(), 1u);
}

}
}
