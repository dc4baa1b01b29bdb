// The project page's model on a manual queue and an inline pool: what a load ends in (and "Try
// again"), the re-fetch every 5 s only while the shown connection is pending or waiting for a
// sign-in, the update bodies byte for byte, the run-request texts, reads that started before a
// save or before a newer read never replacing what the page shows, and Run now, pause and the
// connection actions outliving the page, their failures shown where the person is.
#include "TessarontKit/connections/ConnectionText.h"
#include "TessarontKit/connections/ThisComputerConnections.h"
#include "TessarontKit/projectpage/ProjectPageModel.h"
#include "TessarontKit/projectpage/ProjectPages.h"
#include "contracts/RecordCoding.h"
#include "tests/support/MemorySecretStore.h"
#include "tests/support/ModelHarness.h"
#include "tests/support/ProjectPageSamples.h"
#include "tests/support/RouteTransport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace tessaront {
namespace {

using namespace std::chrono_literals;

// Shared ground for the tests below: one page for project p1 on a queue and a pool that move only
// when a test moves them, so the test picks the moment and the order in which requests are
// answered. What the page shows is read from state(), what it sent from count() and bodiesOf().
class ProjectPageModelTest : public ::testing::Test, protected test::ModelHarness, protected test::ApiHarness {
protected:
    // Runs only what the queue holds now and the pool's oldest job.
    void runOne(std::size_t index = 0) {
        // The index counts the waiting jobs from the oldest, so runOne(1) lets a later request be
        // answered before an earlier one. A failed ASSERT leaves just this helper; the calling
        // test goes on.
        ASSERT_TRUE(pool.runAt(index));
        // The answer reaches the page through the queue, so without this step state() would still
        // show what it held before the job ran.
        queue.drain();
    }
    // Bodies come in the order they were sent, so back() is the newest. It needs at least one
    // request sent to exactly this route, method and path together.
    std::vector<std::string> bodiesOf(const std::string& route) const {
        std::vector<std::string> bodies;
        for (const auto& sent : transport->sent())
            if (sent.route == route)
                bodies.push_back(sent.body);
        return bodies;
    }
    void answerProject(const Project& project) { transport->answer("GET /v1/projects/p1", 200, encode(project)); }
    // The answer has to be in place before start(), and settle() lets the load finish. A test that
    // begins with this helper has one GET of the project counted already, so its later counts
    // start from 1.
    void loaded(const Project& project = test::teamProject()) {
        answerProject(project);
        model->start();
        settle();
        ASSERT_TRUE(model->state().project);
    }

    // Declared before the model, whose sign-out callback counts up here: members are destroyed in
    // reverse order, so the counter outlasts the member's hold on the page.
    int signedOutCalls = 0;
    std::shared_ptr<ProjectPageModel> model =
        ProjectPageModel::create("p1", ProjectRepository(api()), {queue, pool}, [this] { ++signedOutCalls; });
};

// A page that has not been started is empty and idle. The single GET counted at the end covers
// creation and start() together, so creating the page sends no read of its own.
TEST_F(ProjectPageModelTest, ANewPageStartsOnTheTeamTabAndLoadsTheProject) {
    const auto& fresh = model->state();
    EXPECT_EQ(fresh.tab, ProjectTab::team);
    EXPECT_FALSE(fresh.project);
    EXPECT_FALSE(fresh.busy());
    loaded();
    EXPECT_EQ(model->state().project->name, "Acme App");
    EXPECT_FALSE(model->state().loading);
    EXPECT_EQ(count("GET /v1/projects/p1"), 1);
}

// Where the words come from: a message in the body is shown as it stands (400), a known code
// without a message gets a text for that code (409 with "paused"), and an empty body leaves the
// status to decide (404 and 503).
TEST_F(ProjectPageModelTest, AFailedLoadShowsItsWordsAndTryAgainLoadsOnce) {
    struct Case {
        const char* name;
        long status;
        std::string body;
        const char* shown;
    } cases[] = {
        {"unknown project", 404, "", "The project is gone."},
        {"service down", 503, "", "Tessaront is not answering. Try again."},
        {"refused with words", 400, R"({"error":"bad","message":"No such team."})", "No such team."},
        {"paused code", 409, R"({"error":"paused"})", "The project is paused."},
    };
    // A transport and a page for each case, hiding the fixture's own transport, so the count at
    // the end starts from zero.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto transport = std::make_shared<test::RouteTransport>();
        // This client always has a token, so what goes wrong here is the service's answer and not
        // a missing sign-in.
        ApiClient client("http://127.0.0.1:9", transport,
                         [](TokenRefresh, const CancellationToken&) -> std::optional<std::string> { return "t"; });
        auto page = ProjectPageModel::create("p1", ProjectRepository(client), {queue, pool}, [] {});
        transport->answer("GET /v1/projects/p1", c.status, c.body);
        page->start();
        settle();
        EXPECT_FALSE(page->state().project);
        EXPECT_EQ(page->state().loadError, std::optional<std::string>(c.shown));
        transport->answer("GET /v1/projects/p1", 200, encode(test::teamProject()));
        // retry() clears the error and sets loading before it returns; the two checks that follow
        // run before the pool has done any work.
        page->retry();
        EXPECT_FALSE(page->state().loadError) << "the retry shows Loading… again";
        EXPECT_TRUE(page->state().loading);
        settle();
        ASSERT_TRUE(page->state().project);
        EXPECT_FALSE(page->state().loadError);
        page->retry(); // a loaded page has nothing to try again
        settle();
        auto routes = transport->routes();
        // Two reads: the failed load and the first retry. The second retry came when a project was
        // already shown and added none.
        EXPECT_EQ(std::count(routes.begin(), routes.end(), "GET /v1/projects/p1"), 2);
    }
}

// A load without a sign-in has two effects: the callback given at creation runs, exactly once, and
// the page shows its own words in the place where a failed load is explained.
TEST_F(ProjectPageModelTest, ASignedOutLoadRunsTheSignOutOnceAndSaysSo) {
    signedIn = false;
    model->start();
    settle();
    EXPECT_EQ(signedOutCalls, 1);
    EXPECT_EQ(model->state().loadError, std::optional<std::string>("Signed out."));
}

// Tests of the repeated reads that keep a connection's status fresh. What is followed is worked
// out from the state by watchedConnector(): the tab, the chosen connection and that connection's
// status.
class FollowTest : public ProjectPageModelTest {
protected:
    Project withConnectors(std::vector<Connector> connectors) {
        auto project = test::teamProject();
        project.connectors = std::move(connectors);
        return project;
    }
    // Includes the load made by loaded(), so 1 means that no re-fetch has gone out yet.
    long reads() const { return count("GET /v1/projects/p1"); }
};

// The time line from the opening of the tab: nothing at 4.999 s, reads at 5, 10 and 15 s. The read
// at 15 s brings "ready" and so ends the following itself; the next 30 s would have room for six
// more reads.
TEST_F(FollowTest, APendingFirstConnectionIsReadAgainEveryFiveSecondsUntilItIsReady) {
    loaded(withConnectors({test::connectorIn("c1", "pending"), test::connectorIn("c2", "ready")}));
    model->selectTab(ProjectTab::connections);
    // Nothing has been chosen, so the first connection counts as the shown one.
    EXPECT_EQ(model->state().watchedConnector(), std::optional<std::string>("c1"));
    queue.advance(4999ms);
    settle();
    EXPECT_EQ(reads(), 1) << "the first read comes 5 s after the following starts, never at once";
    queue.advance(1ms);
    settle();
    EXPECT_EQ(reads(), 2);
    queue.advance(5s);
    settle();
    EXPECT_EQ(reads(), 3);
    answerProject(withConnectors({test::connectorIn("c1", "ready"), test::connectorIn("c2", "ready")}));
    queue.advance(5s);
    settle();
    EXPECT_EQ(reads(), 4);
    EXPECT_FALSE(model->state().watchedConnector());
    queue.advance(30s);
    settle();
    EXPECT_EQ(reads(), 4) << "a ready connection is no longer followed";
}

// The rule alone, on a hand-made state without model or clock. With no choice the first connection
// counts. A choice that names a removed connection follows nothing and does not fall back to the
// first, and the status must match exactly, so "Pending" is not "pending".
TEST_F(FollowTest, OnlyTheShownConnectionOnTheConnectionsTabIsFollowed) {
    struct Case {
        const char* name;
        const char* firstStatus;
        std::optional<std::string> selected;
        ProjectTab tab;
        bool followed;
    } cases[] = {
        {"first pending, nothing chosen", "pending", std::nullopt, ProjectTab::connections, true},
        {"first waits for a sign-in", "sign_in", std::nullopt, ProjectTab::connections, true},
        {"first failed", "failed", std::nullopt, ProjectTab::connections, false},
        {"first pending, a ready one chosen", "pending", "c2", ProjectTab::connections, false},
        {"first pending, chosen", "pending", "c1", ProjectTab::connections, true},
        {"chosen one was removed", "pending", "gone", ProjectTab::connections, false},
        {"first pending, on the team tab", "pending", std::nullopt, ProjectTab::team, false},
        {"status in another case", "Pending", std::nullopt, ProjectTab::connections, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectPageState state;
        state.project = withConnectors({test::connectorIn("c1", c.firstStatus), test::connectorIn("c2", "ready")});
        state.tab = c.tab;
        state.selectedConnector = c.selected;
        EXPECT_EQ(state.watchedConnector().has_value(), c.followed);
    }
}

// Following starts and stops with the selection. The 20 s spent on the ready c2 would have held
// four reads; none is made, and none is made up for later: 5 s after c1 is chosen there is exactly
// one more.
TEST_F(FollowTest, AnotherTabOrAReadyChoiceStopsTheReadsAndChoosingAPendingOneStartsThem) {
    loaded(withConnectors({test::connectorIn("c1", "pending"), test::connectorIn("c2", "ready")}));
    model->selectTab(ProjectTab::connections);
    model->selectConnector("c2");
    queue.advance(20s);
    settle();
    EXPECT_EQ(reads(), 1);
    model->selectConnector("c1");
    queue.advance(5s);
    settle();
    EXPECT_EQ(reads(), 2);
    model->selectTab(ProjectTab::goals);
    queue.advance(20s);
    settle();
    EXPECT_EQ(reads(), 2);
}

// A background read that fails is silent: the project stays as it was, no message appears, and the
// following is not ended by it. The person did not ask for this read, unlike a pause or a run,
// whose failures are shown.
TEST_F(FollowTest, AFailedReadChangesNothingAndTheNextComesFiveSecondsLater) {
    auto project = withConnectors({test::connectorIn("c1", "sign_in")});
    loaded(project);
    model->selectTab(ProjectTab::connections);
    transport->answer("GET /v1/projects/p1", 503);
    queue.advance(5s);
    settle();
    EXPECT_EQ(reads(), 2);
    // Compares the whole project, so a failure that cleared or changed a single field would show
    // here.
    EXPECT_EQ(model->state().project, project);
    EXPECT_FALSE(model->state().message);
    queue.advance(5s);
    settle();
    EXPECT_EQ(reads(), 3);
}

// Two requests overlap: the read leaves first and is answered last. Its answer still holds the
// project without "paused", so applying it would show a paused project as running.
TEST_F(FollowTest, AReadThatStartedBeforeASaveNeverUndoesIt) {
    auto project = withConnectors({test::connectorIn("c1", "pending")});
    loaded(project);
    model->selectTab(ProjectTab::connections);
    queue.advance(5s); // the re-fetch is sent and waits in the pool with the old project
    // Fixes the places in the pool: the read is job 0, so the save that setPaused() adds next is
    // job 1.
    ASSERT_EQ(pool.pending(), 1u);
    auto paused = project;
    paused.paused = true;
    // Set before the save runs, as the answer is taken when the pool's job runs. The GET keeps
    // answering with the unpaused project.
    transport->answer("PUT /v1/projects/p1", 200, encode(paused));
    model->setPaused(true);
    runOne(1); // the save is answered first
    EXPECT_EQ(model->state().project->paused, std::optional<bool>(true));
    runOne(0); // then the old read arrives
    EXPECT_EQ(model->state().project->paused, std::optional<bool>(true)) << "the stale read is dropped";
    // The following goes on, and a read started after the save is applied.
    auto later = paused;
    // A name different from "Acme App" makes it visible that this read was applied; the paused
    // flag alone would look the same with the read dropped.
    later.name = "Acme";
    answerProject(later);
    queue.advance(5s);
    settle();
    EXPECT_EQ(model->state().project->name, "Acme");
}

class UpdateTest : public ProjectPageModelTest {};

// An update carries the whole settings and not just the change, so a setting left out of the body
// would be lost to the service's copy. Resuming is told by the absence of "paused"; the key is not
// sent as false.
TEST_F(UpdateTest, PauseSendsTheWholeSettingsWithPausedAndResumeLeavesTheKeyOut) {
    auto project = test::teamProject();
    loaded(project);
    auto paused = project;
    paused.paused = true;
    transport->answer("PUT /v1/projects/p1", 200, encode(paused));
    model->setPaused(true);
    // Busy is set within the call, before the pool has run the request.
    EXPECT_TRUE(model->state().busy());
    settle();
    EXPECT_FALSE(model->state().busy());
    EXPECT_EQ(model->state().project->paused, std::optional<bool>(true));
    transport->answer("PUT /v1/projects/p1", 200, encode(project));
    model->setPaused(false);
    settle();
    auto bodies = bodiesOf("PUT /v1/projects/p1");
    ASSERT_EQ(bodies.size(), 2u);
    // Every setting of the loaded project, in the record's order; "paused" only while pausing.
    const std::string settings =
        R"({"name":"Acme App","repositoryPath":"/home/ada/code/acme-app",)"
        R"("goals":[{"text":"Get the first paying customers.","metric":"Paying organizations, last 30 days","target":10,"deadline":"2027-03-01"}],)"
        R"("roles":[{"role":"analyst","every":"daily 07:30","autonomy":"A1"},)"
        R"({"role":"developer","on":["bug_report","signup"],"autonomy":"A2","executor":"codex","instructions":"Small pull requests."},)"
        R"({"role":"pm","every":"weekly mon 08:00"}],"reservedForHuman":["Prices","Hiring"],)";
    // Kept apart from the rest because "paused" stands between the reserved list and the limits.
    // The first body is settings, paused, limits; the second is settings and limits with nothing
    // between.
    const std::string limits = R"("limits":{"runsPerDay":30,"parallelRuns":2}})";
    EXPECT_EQ(bodies[0], settings + R"("paused":true,)" + limits);
    EXPECT_EQ(bodies[1], settings + limits);
}

// After a refused pause the page equals the loaded project again in every field, and the reason
// stands in the message line. A 500 gets the same words as the 503 in the load tests.
TEST_F(UpdateTest, AFailedPauseSaysWhyUnderTheTabsAndKeepsTheStoredProject) {
    auto project = test::teamProject();
    loaded(project);
    transport->answer("PUT /v1/projects/p1", 500);
    model->setPaused(true);
    settle();
    EXPECT_EQ(model->state().message, std::optional<std::string>("Tessaront is not answering. Try again."));
    EXPECT_EQ(model->state().project, project);
    EXPECT_FALSE(model->state().busy());
}

// The text depends on how many job ids the answer lists, not on the ids: one id gives "One run is
// queued.", while none and three are written as numbers with the plural.
TEST_F(UpdateTest, RunNowTellsHowManyRunsAreQueued) {
    loaded();
    struct Case {
        std::vector<std::string> jobs;
        const char* shown;
    } cases[] = {
        {{}, "0 runs are queued."},
        {{"j1"}, "One run is queued."},
        {{"j1", "j2", "j3"}, "3 runs are queued."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        transport->answer("POST /v1/projects/p1/runs", 200, encode(RunQueued{c.jobs}));
        model->runNow();
        EXPECT_TRUE(model->state().busy());
        settle();
        EXPECT_FALSE(model->state().busy());
        EXPECT_EQ(model->state().message, std::optional<std::string>(c.shown));
    }
    // An empty object, since a run of the whole project names no role.
    EXPECT_EQ(bodiesOf("POST /v1/projects/p1/runs").back(), "{}");
    transport->answer("POST /v1/projects/p1/runs", 409, R"({"error":"no_roles"})");
    model->runNow();
    // Runs the queue but not the pool, so the request is still unanswered when the old text is
    // checked.
    queue.drain();
    EXPECT_EQ(model->state().message, std::optional<std::string>("3 runs are queued."))
        << "the earlier text stays while the request is under way";
    settle();
    // The answer has just a code; the words for no_roles come from the app.
    EXPECT_EQ(model->state().message, std::optional<std::string>("Add a role first."));
}

// The message belongs to the tab it appeared on: choosing another tab clears it, choosing the
// current one again keeps it. This holds for a good result and for a failure.
TEST_F(UpdateTest, TheMessageLineStaysWithTheTabItWasShownOn) {
    loaded();
    transport->answer("POST /v1/projects/p1/runs", 200, encode(RunQueued{{"j1"}}));
    transport->answer("PUT /v1/projects/p1", 500);
    struct Case {
        const char* name;
        std::function<void()> act;
        const char* shown;
    } cases[] = {
        {"run now", [&] { model->runNow(); }, "One run is queued."},
        {"a failed pause", [&] { model->setPaused(true); }, "Tessaront is not answering. Try again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case ended on the goals tab, so each case goes back to the team tab before
        // it acts.
        model->selectTab(ProjectTab::team);
        c.act();
        settle();
        ASSERT_EQ(model->state().message, std::optional<std::string>(c.shown));
        model->selectTab(ProjectTab::team); // the same tab: nothing changes
        EXPECT_EQ(model->state().message, std::optional<std::string>(c.shown));
        model->selectTab(ProjectTab::goals);
        EXPECT_EQ(model->state().message, std::nullopt);
    }
}

// A press must reach the service even if the person leaves at once. The actions take the page by
// reference, so they add no hold on it, and the fixture's pointer is the one this test lets go.
TEST_F(UpdateTest, RunNowPauseAndAConnectionActionOutliveThePage) {
    struct Case {
        const char* name;
        std::string route;
        std::function<void(ProjectPageModel&)> press;
    } cases[] = {
        {"run now", "POST /v1/projects/p1/runs", [](ProjectPageModel& page) { page.runNow(); }},
        {"pause", "PUT /v1/projects/p1", [](ProjectPageModel& page) { page.setPaused(true); }},
        {"refresh a connection", "POST /v1/projects/p1/connectors/c1/refresh",
         [](ProjectPageModel& page) { page.connectionActions().refresh(page.state().project->connectors[0]); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto project = test::teamProject();
        // The refresh case presses on connectors[0], so the project needs a connection.
        project.connectors = {test::connectorIn("c1", "ready")};
        // The case before gave up its page, so each case opens another one in the fixture's
        // member, where loaded() looks for it.
        model = ProjectPageModel::create("p1", ProjectRepository(api()), {queue, pool}, [this] { ++signedOutCalls; });
        loaded(project);
        transport->answer(c.route, 503);
        c.press(*model);
        // Nothing has run in the pool since the press, so the request is still waiting when the
        // page is let go. The 503 then arrives with no page held by the test.
        model.reset(); // Back, right after pressing: the page and its model go
        settle();
        EXPECT_EQ(count(c.route), 1) << "the request is sent all the same";
    }
}

// Pages opened through ProjectPages, as a person going back and forth would open them. A page
// whose action still runs is handed out again; a failure that ends with no page showing goes to a
// line elsewhere.
class OutlivingTest : public ProjectPageModelTest {
protected:
    std::shared_ptr<ProjectPageModel> open() {
        auto page = pages.open("p1");
        // A new source for each opening: the one before was cancelled by back(), and its token
        // would tell the page that it is already gone.
        showing = CancellationSource();
        page->appeared(showing.token());
        return page;
    }
    // Back: the page's view goes, and with it its hold on the model.
    void back(std::shared_ptr<ProjectPageModel>& page) {
        // Two separate signals: the cancelled token says that the page no longer shows, the reset
        // gives up the test's hold on it.
        showing.cancel();
        page.reset();
    }

    // The scope that the pages' work runs under; renewing it calls off what is under way. Declared
    // before the pages, which use it through their factory, so it is destroyed after them.
    WorkScope account{queue, pool};
    // Collects the failures that had no page to be shown on.
    std::vector<std::string> elsewhere;
    // The factory makes a page when none is there to hand out again. The last callback receives
    // the failure texts for the line elsewhere; nullptr means that no key store of this computer
    // is used.
    ProjectPages pages{[this](const std::string& id) {
        return ProjectPageModel::create(id, ProjectRepository(api()), {queue, pool, &account}, [] {}, nullptr,
                                        [this](std::string message) { elsewhere.push_back(std::move(message)); });
    }};
    CancellationSource showing;
};

// Three openings in turn: a failure with the page gone, a failure with the page open again in
// time, and an opening after the action has ended.
TEST_F(OutlivingTest, AFailureShowsOnThePageOpenAgainElseOnTheLineGivenForIt) {
    answerProject(test::teamProject());
    auto page = open();
    page->start();
    settle();
    transport->answer("POST /v1/projects/p1/runs", 409, R"({"error":"no_roles"})");
    page->runNow();
    back(page);
    settle();
    // Away from its page the text needs the project's name in front, or the person could not tell
    // which project it is about.
    EXPECT_EQ(elsewhere, std::vector<std::string>{"Acme App: Add a role first."});

    // Opened again while the request still runs: the same page, which shows its end itself.
    answerProject(test::teamProject());
    // The run request has ended, so this opening needs a load of its own before a pause can be
    // pressed.
    page = open();
    page->start();
    settle();
    transport->answer("PUT /v1/projects/p1", 500);
    page->setPaused(true);
    back(page);
    // Just the queue runs here, so the pause is still waiting in the pool when the page is opened
    // again.
    queue.drain();
    page = open();
    EXPECT_TRUE(page->state().busy()) << "the page opened again is the one whose pause runs";
    settle();
    EXPECT_EQ(page->state().message, std::optional<std::string>("Tessaront is not answering. Try again."));
    // The one entry is still that of the run request from the first part.
    EXPECT_EQ(elsewhere.size(), 1u) << "shown on the page, so nowhere else";
    EXPECT_FALSE(page->state().busy());

    // Once its action ended, the next opening starts anew.
    back(page);
    answerProject(test::teamProject());
    page = open();
    // Checked before start(): a page that had been kept would still show its project and the
    // message of the failed pause.
    EXPECT_FALSE(page->state().project);
    EXPECT_FALSE(page->state().message);
}

// The counterpart of a page that was merely left: after a sign-out, work that is still waiting
// must not go out under the old account, and nobody is told of it as a failure.
TEST_F(OutlivingTest, TheSignOutCallsThemOff) {
    answerProject(test::teamProject());
    auto page = open();
    page->start();
    settle();
    transport->answer("POST /v1/projects/p1/runs", 200, encode(RunQueued{{"j1"}}));
    page->runNow();
    back(page);
    // Must come before settle(): the request is still in the pool, and the renewed scope keeps it
    // from being sent. A POST count of 0 proves it, as the answer prepared above would have let it
    // succeed.
    account.renew(); // signed out before the request left
    pages.forget();
    settle();
    EXPECT_EQ(count("POST /v1/projects/p1/runs"), 0);
    EXPECT_TRUE(elsewhere.empty());
}

// Tests of the role and goals sheets: a form is opened, changed, set back as a whole and saved,
// and the save sends the project's full settings over the same route as a pause.
class SheetTest : public ProjectPageModelTest {
protected:
    // The roles part of the one update sent last.
    std::string sentRoles() const {
        auto body = bodiesOf("PUT /v1/projects/p1").back();
        // Cuts from the roles key up to the comma before the reserved list, giving for example
        // "roles":[...]. This leans on the record's key order, in which the reserved list follows
        // the roles directly.
        auto from = body.find("\"roles\":");
        auto to = body.find(",\"reservedForHuman\"");
        return body.substr(from, to - from);
    }
    void answerUpdate(const Project& project) { transport->answer("PUT /v1/projects/p1", 200, encode(project)); }
};

// Adding, editing and removing each send the complete list, so the order and the untouched roles
// are checked along with the one change.
TEST_F(SheetTest, RoleSavesSendTheWholeTeamWithTheOneChange) {
    auto project = test::teamProject();
    loaded(project);
    const std::string analyst = R"({"role":"analyst","every":"daily 07:30","autonomy":"A1"})";
    const std::string developer =
        R"({"role":"developer","on":["bug_report","signup"],"autonomy":"A2","executor":"codex","instructions":"Small pull requests."})";
    const std::string pm = R"({"role":"pm","every":"weekly mon 08:00"})";

    // Added: the first library role the team lacks, appended after the others.
    model->addRole();
    ASSERT_TRUE(model->state().roleForm);
    EXPECT_EQ(model->state().roleForm->role, "researcher");
    EXPECT_EQ(model->state().roleForm->autonomy, AutonomyLevel::a1);
    // The service answers with the team unchanged, and that answer replaces the project. So the
    // researcher is not on the team in the next step, and the edit and the removal start from the
    // same three roles.
    answerUpdate(project);
    model->saveRole();
    EXPECT_TRUE(model->state().busy());
    settle();
    EXPECT_FALSE(model->state().roleForm) << "a successful save closes the sheet";
    EXPECT_EQ(sentRoles(), "\"roles\":[" + analyst + "," + developer + "," + pm +
                               R"(,{"role":"researcher","autonomy":"A1","executor":"claude_code"}])");

    // Edited: replaced in place, its instructions kept.
    model->editRole(project.roles->at(1));
    // A copy: changes to it mean nothing to the page until setRoleForm() hands them back.
    auto form = *model->state().roleForm;
    // The spaces around the schedule are cut off, so "daily 09:00" is sent. The emptied list of
    // events leaves the "on" key out altogether.
    form.every = "  daily 09:00 ";
    form.on = "";
    model->setRoleForm(form);
    model->saveRole();
    settle();
    EXPECT_EQ(sentRoles(), "\"roles\":[" + analyst +
                               R"(,{"role":"developer","every":"daily 09:00","autonomy":"A2","executor":"codex","instructions":"Small pull requests."},)" +
                               pm + "]");

    // Removed: the team without it.
    model->editRole(project.roles->at(0));
    // Removes the role whose form is open, which is why editRole() comes first.
    model->removeRole();
    settle();
    EXPECT_EQ(sentRoles(), "\"roles\":[" + developer + "," + pm + "]");
    // One update each for the added, the edited and the removed role; the removal tried on an
    // adding form below leaves the number at 3.
    EXPECT_EQ(count("PUT /v1/projects/p1"), 3);

    // A form that adds has nothing to remove.
    model->addRole();
    model->removeRole();
    settle();
    EXPECT_EQ(count("PUT /v1/projects/p1"), 3);
}

// A refusal is shown in the sheet and not under the tabs, and the form stays filled, so saving
// again needs no new input.
TEST_F(SheetTest, TheAnswerReplacesTheProjectAndARefusalKeepsTheSheetWithItsWords) {
    loaded();
    model->addRole();
    transport->answer("PUT /v1/projects/p1", 400, R"({"error":"bad","message":"That schedule is not one we know."})");
    model->saveRole();
    settle();
    ASSERT_TRUE(model->state().roleForm);
    EXPECT_EQ(model->state().sheetError, std::optional<std::string>("That schedule is not one we know."));
    auto stored = test::teamProject();
    // A name that the page never sent: seeing it afterwards shows that the service's answer is
    // what the page keeps, not its own copy of the form.
    stored.name = "Stored by the service";
    answerUpdate(stored);
    model->saveRole();
    EXPECT_FALSE(model->state().sheetError) << "the next save clears the line when it starts";
    settle();
    EXPECT_EQ(model->state().project->name, "Stored by the service");
}

// The form is checked on this computer before anything is sent: an empty name gives its error at
// once, without a busy state and without a request.
TEST_F(SheetTest, GoalsAreCheckedFirstAndThenSentWithATargetAndADeadline) {
    loaded();
    model->editGoals();
    auto form = *model->state().goalsForm;
    form.name = "";
    model->setGoalsForm(form);
    model->saveGoals();
    EXPECT_EQ(model->state().sheetError, std::optional<std::string>("Give the project a name."));
    EXPECT_FALSE(model->state().busy());
    EXPECT_EQ(count("PUT /v1/projects/p1"), 0);

    form.name = "Acme";
    form.goal = "Ten paying teams.";
    // Typed as text and sent as a number: "12.5" becomes 12.5 in the body, while the deadline
    // stays a string.
    form.target = "12.5";
    form.deadline = "2027-06-30";
    form.reserved = {"Prices"};
    model->setGoalsForm(form);
    answerUpdate(test::teamProject());
    model->saveGoals();
    settle();
    EXPECT_FALSE(model->state().goalsForm);
    auto body = bodiesOf("PUT /v1/projects/p1").back();
    // The metric was not touched in the form and still goes out with the goal, so a save does not
    // lose what the project had.
    EXPECT_NE(body.find(R"({"name":"Acme","repositoryPath":"/home/ada/code/acme-app","goals":[{"text":"Ten paying teams.","metric":"Paying organizations, last 30 days","target":12.5,"deadline":"2027-06-30"}],)"),
              std::string::npos)
        << body;
    // The reserved list is replaced and not added to: "Hiring" is gone. The limits follow
    // directly, with no "paused" between, since the project is not paused.
    EXPECT_NE(body.find(R"("reservedForHuman":["Prices"],"limits":{"runsPerDay":30,"parallelRuns":2}})"), std::string::npos)
        << body;
}

// A save belongs to the sheet it was pressed in. When it ends after that sheet was closed, it must
// neither close the sheet opened since nor write its error there.
TEST_F(SheetTest, ASaveThatEndsAfterItsSheetWasClosedLeavesTheNewerSheetAlone) {
    loaded();
    model->addRole();
    transport->answer("PUT /v1/projects/p1", 503);
    model->saveRole();
    // Closing the sheet does not wait for the save, whose answer comes with the settle() below.
    model->closeRoleSheet();
    model->editGoals(); // a newer sheet, opened while the role's save still runs
    // A copy taken before the answer arrives, to show that no field of the newer form changes.
    auto goals = *model->state().goalsForm;
    settle();
    EXPECT_EQ(model->state().goalsForm, goals);
    EXPECT_FALSE(model->state().sheetError) << "the role's failure is not the goals sheet's";

    // The same with a save that succeeds: the goals sheet stays open.
    model->closeGoalsSheet();
    model->addRole();
    answerUpdate(test::teamProject());
    model->saveRole();
    model->closeRoleSheet();
    model->editGoals();
    settle();
    EXPECT_TRUE(model->state().goalsForm);

    // A pause that ends after a role sheet was opened leaves that sheet open too.
    model->setPaused(true);
    // The pause uses the same PUT route as the sheets' saves, yet its end must not be taken for
    // the end of this sheet's save.
    model->editRole(test::teamProject().roles->at(0));
    settle();
    EXPECT_TRUE(model->state().roleForm);
}


// Tests of the actions on a project's connections. Two are loaded, so that a change to one can be
// seen to leave the other alone.
class ConnectionTest : public ProjectPageModelTest {
protected:
    Project withTwo() {
        auto project = test::teamProject();
        project.connectors = {test::connectorIn("c1", "ready"), test::connectorIn("c2", "ready", "Linear")};
        return project;
    }
    // Reads the page's state at each call, so after an action it gives the list as it is then.
    const std::vector<Connector>& shown() const { return model->state().project->connectors; }
};

// The page takes over the connection that the service answers with, found by its id, and leaves
// the rest of the project as it is.
TEST_F(ConnectionTest, EachActionIsOneCallWhoseAnswerReplacesOnlyThatConnection) {
    loaded(withTwo());
    auto actions = model->connectionActions();
    auto changed = test::connectorIn("c2", "ready", "Linear");
    changed.groups.write = ToolMode::blocked;
    transport->answer("PUT /v1/projects/p1/connectors/c2", 200, encode(changed));
    // A group that the app has no name for is sent as the write group, as the body checked below
    // shows.
    actions.groupMode(shown()[1], ToolGroup("anything else"), ToolMode::blocked);
    EXPECT_TRUE(model->state().busy());
    settle();
    EXPECT_FALSE(model->state().busy());
    EXPECT_EQ(shown()[1], changed);
    EXPECT_EQ(shown()[0], test::connectorIn("c1", "ready"));
    EXPECT_EQ(bodiesOf("PUT /v1/projects/p1/connectors/c2").back(), R"({"groups":{"write":"blocked"}})");

    ConnectorToolPolicy tool;
    tool.name = "list_items";
    // No mode of its own for the tool is sent as an explicit null. Here the key must be present,
    // unlike "paused", which is left out when it does not apply.
    actions.toolMode(shown()[1], tool, std::nullopt); // "Follow the group"
    settle();
    EXPECT_EQ(bodiesOf("PUT /v1/projects/p1/connectors/c2").back(), R"({"tools":[{"mode":null,"name":"list_items"}]})");

    // A failure goes to the message line and changes nothing.
    transport->answer("POST /v1/projects/p1/connectors/c1/refresh", 503);
    actions.refresh(shown()[0]);
    settle();
    EXPECT_EQ(model->state().message, std::optional<std::string>("Tessaront is not answering. Try again."));
    EXPECT_EQ(shown().size(), 2u);

    // Removing the chosen connection takes it out and leaves the choice naming it.
    model->selectConnector("c2");
    transport->answer("DELETE /v1/projects/p1/connectors/c2", 204);
    actions.remove(shown()[1]);
    settle();
    ASSERT_EQ(shown().size(), 1u);
    // A choice that names a missing connection is allowed: watchedConnector() then follows
    // nothing, as in the table of the following tests.
    EXPECT_EQ(model->state().selectedConnector, std::optional<std::string>("c2"));
}

// A removal the service made stands when this computer's keyring cannot forget the key (locked
// or absent): the connection leaves the page, and the keyring's failure is said on its own
// instead of a network failure that would keep the row for a second press.
TEST_F(ConnectionTest, ARemovalStandsWhenTheKeyringCannotForgetItsKey) {
    LockedSecretStore locked;
    ThisComputerKeys keys(locked);
    // The same page as the fixture's, but with the keys of this computer, which a removal has to
    // forget as well.
    model = ProjectPageModel::create("p1", ProjectRepository(api()), {queue, pool}, [] {}, &keys);
    loaded(withTwo());
    transport->answer("DELETE /v1/projects/p1/connectors/c2", 204);
    model->connectionActions().remove(shown()[1]);
    settle();
    EXPECT_FALSE(model->state().busy());
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].id, "c1");
    // The text carries the keyring's own reason. The row is gone and the message still shows, so a
    // failure here does not mean that the removal failed.
    EXPECT_EQ(model->state().message, ConnectionText::keyNotForgotten("The keyring is locked."));
    // The failed keyring does not make the page send the removal a second time.
    EXPECT_EQ(count("DELETE /v1/projects/p1/connectors/c2"), 1);

    // With the keyring answering, a removal says nothing.
    MemorySecretStore open;
    ThisComputerKeys answering(open);
    // A new page, so the message of the first part cannot be mistaken for one of this removal.
    model = ProjectPageModel::create("p1", ProjectRepository(api()), {queue, pool}, [] {}, &answering);
    loaded(withTwo());
    transport->answer("DELETE /v1/projects/p1/connectors/c1", 204);
    model->connectionActions().remove(shown()[0]);
    settle();
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(model->state().message, std::nullopt);
}

// A refused add keeps the sheet and the typed form; an accepted one closes the sheet, empties the
// form, appends the connection and selects it.
TEST_F(ConnectionTest, AnAddClosesItsSheetWithAFreshFormAndChoosesTheNewConnection) {
    loaded(withTwo());
    // Opening the sheet asks for suggestions, so they need an answer even where the test has no
    // use for them.
    transport->answer("GET /v1/connector-suggestions", 200, encode(ConnectorSuggestionList{}));
    model->openAddConnection();
    settle();
    EXPECT_TRUE(model->state().connectionSheet);
    EXPECT_EQ(count("GET /v1/connector-suggestions"), 1);
    ConnectionForm form;
    form.kind = ConnectorKind::mcp;
    form.name = "GitHub";
    form.source = "https://mcp.example.com/mcp";
    model->setConnectionForm(form);
    transport->answer("POST /v1/projects/p1/connectors", 409, R"({"error":"too_many_connectors"})");
    model->addConnection();
    settle();
    EXPECT_TRUE(model->state().connectionSheet);
    EXPECT_EQ(model->state().sheetError, std::optional<std::string>("A project has at most 20 connections."));
    EXPECT_EQ(model->state().connectionForm, form);

    auto made = test::connectorIn("c3", "pending", "GitHub");
    transport->answer("POST /v1/projects/p1/connectors", 201, encode(made));
    // The form is not set again: the one kept after the refusal is sent a second time.
    model->addConnection();
    settle();
    EXPECT_FALSE(model->state().connectionSheet);
    EXPECT_EQ(model->state().connectionForm, ConnectionForm{});
    EXPECT_EQ(model->state().selectedConnector, std::optional<std::string>("c3"));
    EXPECT_EQ(shown().back(), made);

    // An edit whose save ends after its sheet was closed and another opened leaves that one open.
    model->editConnection(shown()[0]);
    transport->answer("PUT /v1/projects/p1/connectors/c1", 200, encode(test::connectorIn("c1", "ready", "Renamed")));
    auto edit = *model->state().editForm;
    edit.name = "Renamed";
    model->setEditForm(edit);
    model->saveConnection();
    // From here the save of c1 has no sheet any more; the form opened next is for c2.
    model->closeEditSheet();
    model->editConnection(shown()[1]);
    settle();
    ASSERT_TRUE(model->state().editForm);
    EXPECT_EQ(model->state().editForm->id, "c2");
    // The late answer is still applied to the project; it is just the open sheet that it must
    // leave alone.
    EXPECT_EQ(shown()[0].name, "Renamed");
}


// Tests of the instructions tab, whose state is held by a model of its own inside the page and is
// loaded when the tab is opened.
class TabLoadTest : public ProjectPageModelTest {
protected:
    static std::string instructionsOf(std::vector<Instruction> list) { return encode(InstructionList{std::move(list)}); }
    // One instruction of the "project" scope. The text and the version tell the answers apart; the
    // time is the same in each.
    static Instruction instruction(std::string text, std::int64_t version) {
        return {"project", std::move(text), version, "2026-03-01T10:00:00Z"};
    }
    const InstructionsState& tab() { return model->instructions().state(); }
};

// The two loads run one after the other, and the second does not depend on the success of the
// first. Leaving the tab and coming back loads both again and clears the earlier error.
TEST_F(TabLoadTest, EachOpeningLoadsTheInstructionsThenTheMessages) {
    loaded();
    transport->answer("GET /v1/projects/p1/instructions", 503);
    transport->answer("GET /v1/projects/p1/messages", 200, encode(TeamMessageList{}));
    model->selectTab(ProjectTab::instructions);
    queue.drain();
    ASSERT_EQ(pool.pending(), 1u) << "the messages wait for the instructions";
    settle();
    EXPECT_EQ(tab().loadError, std::optional<std::string>("Tessaront is not answering. Try again."));
    EXPECT_TRUE(tab().messages) << "a failed instructions load is still followed by the messages";
    transport->answer("GET /v1/projects/p1/instructions", 200, instructionsOf({instruction("Be brief.", 1)}));
    model->selectTab(ProjectTab::team);
    model->selectTab(ProjectTab::instructions);
    settle();
    EXPECT_FALSE(tab().loadError);
    EXPECT_EQ(count("GET /v1/projects/p1/instructions"), 2);
    EXPECT_EQ(count("GET /v1/projects/p1/messages"), 2);
}

// Two ways in which a load comes too late: a newer opening was answered before it, or a save
// succeeded while it was under way. In both, its older text must not replace what is shown.
TEST_F(TabLoadTest, AnOlderOpeningsAnswerAndALoadOvertakenByASaveAreDropped) {
    loaded();
    // The transport answers in the order the requests run: the second opening's runs first.
    transport->answer("GET /v1/projects/p1/instructions", 200, instructionsOf({instruction("Newer.", 2)}));
    transport->answer("GET /v1/projects/p1/instructions", 200, instructionsOf({instruction("Old.", 1)}));
    transport->answer("GET /v1/projects/p1/messages", 200, encode(TeamMessageList{}));
    model->selectTab(ProjectTab::instructions); // first opening: its load waits in the pool
    // Moves the load into the pool before the tab is left, so that both openings have a request
    // waiting.
    queue.drain();
    model->selectTab(ProjectTab::team);
    model->selectTab(ProjectTab::instructions);
    queue.drain();
    // Job 0 is the first opening's load and job 1 the second's. Run in the order 1, 0, the second
    // opening takes the first answer, "Newer.", and the first opening is left with "Old.".
    ASSERT_EQ(pool.pending(), 2u);
    runOne(1); // the second opening answers first
    runOne(0); // then the first, with the older text
    settle();
    ASSERT_TRUE(tab().instructions);
    EXPECT_EQ(tab().instructions->front().text, "Newer.");

    // A load under way when a save succeeds does not bring the old text back.
    model->selectTab(ProjectTab::team);
    transport->answer("GET /v1/projects/p1/instructions", 200, instructionsOf({instruction("Newer.", 2)}));
    model->selectTab(ProjectTab::instructions);
    queue.drain();
    ASSERT_EQ(pool.pending(), 1u);
    // Opening the editor also asks for the versions of this instruction, which is the second of
    // the three jobs counted below.
    model->instructions().edit("project");
    model->instructions().setEditingText("Saved.");
    transport->answer("GET /v1/projects/p1/instructions/project/versions", 200, instructionsOf({}));
    transport->answer("PUT /v1/projects/p1/instructions/project", 200, encode(instruction("Saved.", 3)));
    model->instructions().save();
    queue.drain();
    ASSERT_EQ(pool.pending(), 3u); // the load, the versions and the save
    runOne(2); // the save
    // Would bring back "Newer." with version 2, although the save was already answered with
    // version 3.
    runOne(0); // the load that started before it
    settle();
    EXPECT_EQ(tab().instructions->front().text, "Saved.");
}

}
}
