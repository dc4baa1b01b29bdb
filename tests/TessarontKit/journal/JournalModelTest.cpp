// The journal model on a manual queue and an inline pool: first and following pages, the skipped
// following page, a filter change dropping the old list's pages, a refresh ending during a
// following page, entries kept once by id, failures keeping the list, the signed-out action, and
// a reset dropping every load started before it.
#include "TessarontKit/journal/JournalModel.h"
#include "contracts/RecordCoding.h"
#include "tests/support/JournalSamples.h"
#include "tests/support/ModelHarness.h"

#include <gtest/gtest.h>

namespace tessaront {
namespace {

using test::runEntry;

// Encodes through the same record coding as the contracts, so the model decodes a real page body
// and not hand-written JSON.
std::string pageOf(std::vector<JournalEntry> entries, std::optional<std::string> next = std::nullopt) {
    return encode(JournalPage{std::move(entries), std::move(next)});
}

// An unset list and an empty one both come out as no ids. Tests that depend on the difference look
// at the entries themselves.
std::vector<std::string> ids(const std::optional<JournalEntries>& entries) {
    std::vector<std::string> out;
    if (entries)
        for (const auto& entry : *entries)
            out.push_back(entry.id);
    return out;
}

// Calls wait in the pool until a test runs them, and their results wait in the queue until it is
// drained. A test can therefore look at the state between the start of a load and its end, and
// choose which of several loads ends first.
class JournalModelTest : public ::testing::Test, protected test::ModelHarness, protected test::ApiHarness {
protected:
    // Runs the oldest pending call and delivers its answer.
    void runOldest() {
        // Runs one call only; later calls stay pending, which is what the tests of overlapping
        // loads need.
        ASSERT_TRUE(pool.runNext());
        queue.drain();
    }
    const JournalState& state() const { return model->state(); }

    int signedOutCalls = 0;
    std::shared_ptr<JournalModel> model =
        JournalModel::create(ProjectRepository(api()), {queue, pool}, [this] { ++signedOutCalls; });
};

TEST_F(JournalModelTest, PagesFollowOneAnotherByTheirCursor) {
    transport->answer("GET /v1/journal", 200, pageOf({runEntry("a", ""), runEntry("b", "")}, "c/2"));
    // Answers are matched by the full path, so this one is found only if the model sends the
    // cursor "c/2" with its slash encoded.
    transport->answer("GET /v1/journal?before=c%2F2", 200, pageOf({runEntry("c", "")}));
    EXPECT_FALSE(state().entries);
    bool done = false;
    model->load(JournalPageWanted::first, [&](const Ended&) { done = true; });
    // Loading is already set when load returns, before the call has run.
    EXPECT_TRUE(state().loading);
    settle();
    EXPECT_TRUE(done);
    EXPECT_FALSE(state().loading);
    EXPECT_EQ(ids(state().entries), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(state().next, "c/2");

    model->load(JournalPageWanted::following);
    settle();
    EXPECT_EQ(ids(state().entries), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(state().next, std::nullopt);

    // The list is complete: asking for more sends nothing and changes nothing.
    auto before = transport->routes().size();
    // The whole state is compared afterwards, so a flicker left in the loading flag or the error
    // would show as well.
    auto snapshot = state();
    done = false;
    model->load(JournalPageWanted::following, [&](const Ended&) { done = true; });
    // Nothing is settled before this check: a skipped load must still call its completion, and
    // does so before load returns.
    EXPECT_TRUE(done);
    EXPECT_EQ(transport->routes().size(), before);
    EXPECT_EQ(state(), snapshot);
}

TEST_F(JournalModelTest, AFollowingPageWaitsForTheLoadUnderWay) {
    transport->answer("GET /v1/journal", 200, pageOf({runEntry("a", "")}, "n1"));
    model->load(JournalPageWanted::first);
    settle();
    model->load(JournalPageWanted::following);
    // The first call is still pending here, so this second request is skipped. Sending both would
    // fetch the page after "n1" twice.
    model->load(JournalPageWanted::following);
    EXPECT_EQ(pool.pending(), 1u) << "exactly one request for the following page";
}

TEST_F(JournalModelTest, AnEmptyFirstPageIsLoadedAndEmpty) {
    transport->answer("GET /v1/journal", 200, pageOf({}, "more"));
    model->load(JournalPageWanted::first);
    settle();
    // Set but empty means loaded with nothing in it, while unset means not loaded yet. The cursor
    // is kept even though the page had no entries.
    ASSERT_TRUE(state().entries);
    EXPECT_TRUE(state().entries->empty());
    EXPECT_EQ(state().next, "more");
}

TEST_F(JournalModelTest, EntriesAreKeptOncePerId) {
    // "a" comes twice within one page, and "b" comes again on the next. The first occurrence keeps
    // its place, so the two pages give a, b, c.
    transport->answer("GET /v1/journal", 200, pageOf({runEntry("a", ""), runEntry("b", ""), runEntry("a", "")}, "n"));
    transport->answer("GET /v1/journal?before=n", 200, pageOf({runEntry("b", ""), runEntry("c", "")}));
    model->load(JournalPageWanted::first);
    settle();
    EXPECT_EQ(ids(state().entries), (std::vector<std::string>{"a", "b"}));
    model->load(JournalPageWanted::following);
    settle();
    EXPECT_EQ(ids(state().entries), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(JournalModelTest, ARefreshEndingDuringAFollowingPageDropsThatPage) {
    transport->answer("GET /v1/journal", 200, pageOf({runEntry("a", ""), runEntry("b", "")}, "n1"));
    model->load(JournalPageWanted::first);
    settle();
    transport->answer("GET /v1/journal?before=n1", 200, pageOf({runEntry("c", "")}, "n2"));
    transport->answer("GET /v1/journal", 200, pageOf({runEntry("z", ""), runEntry("a", "")}, "m1"));
    model->load(JournalPageWanted::following); // continues the old first page
    model->load(JournalPageWanted::first);     // the refresh
    // A first page is not held back by a following page under way, unlike a second following page,
    // so both calls are pending together.
    ASSERT_EQ(pool.pending(), 2u);
    ASSERT_TRUE(pool.runAt(1)); // the refresh ends first
    queue.drain();
    // The refresh replaces the list and does not merge into it: "b" is gone because the new first
    // page does not have it.
    EXPECT_EQ(ids(state().entries), (std::vector<std::string>{"z", "a"}));
    EXPECT_EQ(state().next, "m1");
    EXPECT_FALSE(state().loading) << "the page still under way no longer belongs to the list shown";
    // The late page holds "c" and the cursor "n2". Appended to the new list, it would give z, a, c
    // and continue from the old list's position, passing over whatever follows "m1".
    runOldest();
    EXPECT_EQ(ids(state().entries), (std::vector<std::string>{"z", "a"})) << "the old cursor's page is dropped";
    EXPECT_EQ(state().next, "m1");
}

TEST_F(JournalModelTest, AFilterChangeEmptiesTheListAndDropsTheOldFiltersPages) {
    transport->answer("GET /v1/journal", 200, pageOf({runEntry("a", "")}, "n1"));
    model->load(JournalPageWanted::first);
    settle();
    model->select("a");
    transport->answer("GET /v1/journal?before=n1", 200, pageOf({runEntry("old", "")}));
    transport->answer("GET /v1/journal?kind=runs&projectId=p%262", 200, pageOf({runEntry("r", "")}));
    // Left pending on purpose, so that the old filter's page is under way when the filter changes.
    model->load(JournalPageWanted::following);
    model->setFilter({JournalTab::runs, "p&2", {}});
    EXPECT_FALSE(state().entries);
    EXPECT_FALSE(state().next);
    EXPECT_EQ(state().selected, "a") << "the selection survives a filter change";
    // The selection is kept as an id, and with the list gone there is no entry to find for it.
    EXPECT_EQ(state().selectedEntry(), std::nullopt);
    EXPECT_TRUE(state().loading);
    runOldest(); // the old filter's page ends first and is dropped
    EXPECT_FALSE(state().entries);
    // The end of the dropped call must not clear the flag, as the new filter's own load is still
    // pending.
    EXPECT_TRUE(state().loading);
    runOldest();
    EXPECT_EQ(ids(state().entries), (std::vector<std::string>{"r"}));
    EXPECT_FALSE(state().loading);

    auto requests = transport->routes().size();
    model->setFilter({JournalTab::runs, "p&2", {}});
    settle();
    EXPECT_EQ(transport->routes().size(), requests) << "an equal filter neither clears nor reloads";
    EXPECT_EQ(ids(state().entries), (std::vector<std::string>{"r"}));
}

TEST_F(JournalModelTest, AFailureKeepsTheListAndTheCursorUntilTheNextLoad) {
    transport->answer("GET /v1/journal", 200, pageOf({runEntry("a", "")}, "n1"));
    model->load(JournalPageWanted::first);
    settle();
    // All three failures hit the same model one after another, each retrying from the cursor "n1".
    // The words for the 409 follow its error code and not the "x" sent as its message, and a 200
    // whose body does not decode is reported like a lost connection.
    struct Case {
        const char* name;
        long status;
        std::string body;
        const char* message;
    } cases[] = {
        {"a server failure", 500, "", "Tessaront is not answering. Try again."},
        {"a page that does not decode", 200, "{\"entries\": 3}", "No connection. Check the network and try again."},
        {"paused", 409, "{\"error\":\"paused\",\"message\":\"x\"}", "The project is paused."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        transport->answer("GET /v1/journal?before=n1", c.status, c.body);
        model->load(JournalPageWanted::following);
        settle();
        EXPECT_EQ(ids(state().entries), (std::vector<std::string>{"a"}));
        EXPECT_EQ(state().next, "n1");
        EXPECT_EQ(state().error, c.message);
        EXPECT_FALSE(state().loading);
    }
    transport->answer("GET /v1/journal?before=n1", 200, pageOf({runEntry("b", "")}));
    model->load(JournalPageWanted::following);
    // Checked before settling, which shows that the start of the load clears the error and not its
    // success.
    EXPECT_EQ(state().error, std::nullopt) << "a load that starts clears the words";
    settle();
    EXPECT_EQ(ids(state().entries), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(signedOutCalls, 0);
}

TEST_F(JournalModelTest, ASignedOutAnswerRunsTheSignOutAction) {
    signedIn = false;
    model->load(JournalPageWanted::first);
    settle();
    EXPECT_EQ(signedOutCalls, 1);
    EXPECT_FALSE(state().loading);
    // The entries stay unset, so a signed-out answer does not pass for an empty journal.
    EXPECT_FALSE(state().entries);
}

TEST_F(JournalModelTest, AResetDropsEveryLoadStartedBeforeIt) {
    transport->answer("GET /v1/journal", 200, pageOf({runEntry("a", "")}, "n1"));
    model->load(JournalPageWanted::first);
    settle();
    // The selection and the filter change give the reset something to clear besides the entries.
    model->select("a");
    model->setFilter({JournalTab::decisions, {}, {}});
    settle();
    // The next account's default list would match the old load's filter: it must still not land.
    model->setFilter({});
    ASSERT_EQ(pool.pending(), 1u);
    model->reset();
    auto shown = state();
    // Only this field is left out of the comparison while the dropped call is still pending. Once
    // that call has run, the state is compared whole.
    shown.work = {};
    EXPECT_EQ(shown, JournalState{});
    runOldest();
    EXPECT_EQ(state(), JournalState{}) << "the previous account's page never shows";

    // The same for a load that fails: its error would otherwise appear in the state after the
    // reset.
    transport->answer("GET /v1/journal", 500, "");
    model->load(JournalPageWanted::first);
    model->reset();
    settle();
    EXPECT_EQ(state().error, std::nullopt) << "nor its failure";
}

TEST_F(JournalModelTest, TheCallersStopCallsTheLoadOffQuietly) {
    transport->answer("GET /v1/journal", 200, pageOf({runEntry("a", "")}));
    CancellationSource showing;
    model->load(JournalPageWanted::first, {}, showing.token());
    // Cancelled before the pool has run the call. The answer is there to be had, yet neither a
    // list nor an error comes of it, and the loading flag is cleared all the same.
    showing.cancel();
    settle();
    EXPECT_FALSE(state().entries);
    EXPECT_FALSE(state().loading);
    EXPECT_EQ(state().error, std::nullopt);
}

}
}
