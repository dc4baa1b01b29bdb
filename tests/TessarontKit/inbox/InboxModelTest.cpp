// The inbox model on a manual queue and an inline pool: escalations and projects started together
// and stored together (the escalations' failure calls the projects off), the activity refreshed
// after a load and its failures dropped, the watch's 20 s and 60 s rounds, one send per
// escalation with what each answer ends in, a load that started before an answer never bringing
// the escalation back as open, the notice of an action that outlived its page, the signed-out
// action, a reset dropping late answers, a reload of the very bytes a list came from keeping it
// without decoding them again; and the repository's paths and bodies.
#include "TessarontKit/inbox/InboxModel.h"
#include "TessarontKit/service/ApiError.h"
#include "contracts/JobResultRecords.h"
#include "contracts/RecordCoding.h"
#include "foundation/crypto/SHA256.h"
#include "tests/support/InboxSamples.h"
#include "tests/support/ModelHarness.h"
#include "tests/support/RouteTransport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tessaront {
namespace {

using namespace std::chrono_literals;
using test::escalation;

// These build reply bodies with the records' own encoding, so a body can be decoded by the
// repository and its exact bytes also compared by digest.
std::string listOf(std::vector<Escalation> escalations) { return encode(ListEscalationsResponse{std::move(escalations)}); }
std::string projectsOf(std::vector<Project> projects) { return encode(ListProjectsResponse{std::move(projects)}); }
std::string activityOf(std::vector<RoleActivity> roles) { return encode(Activity{std::move(roles)}); }

// Calls wait in the pool and completions in the queue until a test runs them, so a test decides
// which reply arrives first. The harnesses are base classes because the model's initializer
// already uses their api(), queue and pool, and bases are built before members.
class InboxModelTest : public ::testing::Test, protected test::ModelHarness, protected test::ApiHarness {
protected:
    // An answer stays set for its route until it is replaced, so one call can serve several loads.
    // The activity route is left to the test: a load ends without it too.
    void answerLoad(std::vector<Escalation> escalations, std::vector<Project> projects = {test::project("p1", "Shop")}) {
        transport->answer("GET /v1/escalations", 200, listOf(std::move(escalations)));
        transport->answer("GET /v1/projects", 200, projectsOf(std::move(projects)));
    }
    void loadAndSettle() {
        bool done = false;
        model->load([&](const Ended&) { done = true; });
        settle();
        ASSERT_TRUE(done);
    }
    // Returns nullopt when the answer has not ended after everything pending has run, which a test
    // can tell apart from an end that failed.
    std::optional<Ended> answerAndSettle(const std::string& id, EscalationAnswer answer) {
        std::optional<Ended> end;
        model->answer(id, std::move(answer), [&](const Ended& result) { end = result; });
        settle();
        return end;
    }

    int signedOutCalls = 0;
    std::shared_ptr<InboxModel> model = InboxModel::create(InboxRepository(api()), {queue, pool}, [this] { ++signedOutCalls; });
};

// The state is copied at every update: thousands of escalations are shared by the copies, kept
// through a reload that brings them again, and copied only by the copy that changes them.
TEST_F(InboxModelTest, TheCopiesOfTheStateShareTheEscalationsUntilOneChangesThem) {
    answerLoad({escalation("e1"), escalation("e2")});
    loadAndSettle();
    EXPECT_TRUE(model->lastLoadChanged());
    // Holds on to the first list, so the reload can be checked for the same storage and not just
    // for equal values.
    auto loaded = model->state().escalations;
    answerLoad({escalation("e1"), escalation("e2")});
    loadAndSettle();
    EXPECT_TRUE(model->state().escalations.shares(loaded)) << "a reload of the same escalations keeps the list";
    EXPECT_FALSE(model->lastLoadChanged());

    // What the service returns for the answer takes the place of e1 in the model's list; the list
    // held in loaded must not see that write.
    auto answered = escalation("e1", "answered");
    transport->answer("POST /v1/escalations/e1/answer", 200, encode(answered));
    ASSERT_TRUE(answerAndSettle("e1", test::answerOf("approve"))->succeeded);
    EXPECT_EQ(model->state().escalations[0], answered);
    EXPECT_EQ(loaded[0].status, EscalationStatus::open) << "an earlier copy of the state is as it was";

    // This load starts after the answer, so its list is taken as it is and e1, which it lacks,
    // disappears.
    answerLoad({escalation("e2")});
    loadAndSettle();
    EXPECT_EQ(model->state().escalations, std::vector<Escalation>{escalation("e2")});
    EXPECT_TRUE(model->lastLoadChanged());
    // The escalations are the same as before, so only the projects can make this load count as a
    // change.
    answerLoad({escalation("e2")}, {test::project("p2", "Books")});
    loadAndSettle();
    EXPECT_TRUE(model->lastLoadChanged()) << "the projects changed";
}

// A reload of the very bytes a list was decoded from keeps the list untouched; any other bytes, a
// change of one letter too, are decoded and stored, and so is the same answer once the list was
// changed here or emptied in between.
TEST_F(InboxModelTest, AReloadOfTheSameBytesKeepsTheListsAndEveryOtherAnswerIsStored) {
    auto first = escalation("e1");
    first.verdict = "Ship the retry";
    auto oneLetter = first;
    // A comparison of lengths alone would take this for the old list.
    oneLetter.verdict = "Ship the retro"; // the same length
    const auto escalations = listOf({first, escalation("e2")});
    const auto projects = projectsOf({test::project("p1", "Shop")});
    struct Case {
        const char* name;
        // Runs after the first load and before the second; an empty function means nothing happens
        // between them.
        std::function<void()> between;
        std::string escalations;
        std::string projects;
        std::vector<Escalation> expectedEscalations;
        std::vector<Project> expectedProjects;
        bool escalationsKept; // the very list stored first, shared with the state of then
        bool projectsKept;
    };
    auto answered = escalation("e1", "answered");
    // The leading space changes the digest but not the decoded projects, so they are decoded,
    // found equal and the stored list is kept. After an answer, a reset or a seed the reverse
    // holds: the bytes match the first load's, yet the model's list no longer does, so it must be
    // stored anew.
    const Case cases[] = {
        {"the same bytes", {}, escalations, projects, {first, escalation("e2")}, {test::project("p1", "Shop")}, true, true},
        {"one letter of an escalation changed", {}, listOf({oneLetter, escalation("e2")}), projects,
         {oneLetter, escalation("e2")}, {test::project("p1", "Shop")}, false, true},
        {"one letter of a project changed", {}, escalations, projectsOf({test::project("p1", "Shup")}),
         {first, escalation("e2")}, {test::project("p1", "Shup")}, true, false},
        {"the same projects in other bytes", {}, escalations, " " + projects, {first, escalation("e2")},
         {test::project("p1", "Shop")}, true, true},
        {"an answer stored between",
         [&] {
             transport->answer("POST /v1/escalations/e1/answer", 200, encode(answered));
             ASSERT_TRUE(answerAndSettle("e1", test::answerOf("approve"))->succeeded);
             ASSERT_EQ(model->state().escalations[0], answered);
         },
         escalations, projects, {first, escalation("e2")}, {test::project("p1", "Shop")}, false, true},
        {"a reset between", [&] { model->reset(); }, escalations, projects, {first, escalation("e2")},
         {test::project("p1", "Shop")}, false, false},
        {"a seeded state between", [&] { model->seed(InboxState({escalation("e9")}, {})); }, escalations, projects,
         {first, escalation("e2")}, {test::project("p1", "Shop")}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the previous case's lists, so that each case begins with a first load of its own.
        model->reset();
        transport->answer("GET /v1/escalations", 200, escalations);
        transport->answer("GET /v1/projects", 200, projects);
        loadAndSettle();
        // A copy, since the model's state changes below; it keeps the first lists for the sharing
        // checks.
        auto before = model->state();
        if (c.between)
            c.between();
        transport->answer("GET /v1/escalations", 200, c.escalations);
        transport->answer("GET /v1/projects", 200, c.projects);
        loadAndSettle();
        const auto& after = model->state();
        EXPECT_EQ(after.escalations, c.expectedEscalations);
        EXPECT_EQ(after.projects, c.expectedProjects);
        EXPECT_EQ(after.escalations.shares(before.escalations), c.escalationsKept);
        EXPECT_EQ(after.projects.shares(before.projects), c.projectsKept);
        // One replaced list is enough: with the escalations kept and one project letter changed,
        // this expects !(true && false), a change.
        EXPECT_EQ(model->lastLoadChanged(), !(c.escalationsKept && c.projectsKept));
        // The origin follows the latest body even when the list itself was kept, as with the
        // projects that differ only by a space.
        EXPECT_EQ(after.escalations.origin(), sha256(c.escalations));
        EXPECT_EQ(after.projects.origin(), sha256(c.projects));
    }
}

TEST_F(InboxModelTest, ALoadStartsBothCallsTogetherThenRefreshesTheActivity) {
    answerLoad({escalation("e1"), escalation("e2", "answered")});
    transport->answer("GET /v1/activity", 200, activityOf({test::roleIn("running")}));
    bool done = false;
    model->load([&](const Ended&) { done = true; });
    EXPECT_TRUE(model->state().loading());
    // The escalations are started first and the projects second, so index 1 below is the projects
    // call.
    ASSERT_EQ(pool.pending(), 2u) << "both calls are under way before either ends";
    pool.runAt(1); // the projects answer first: nothing is stored until both are in
    queue.drain();
    EXPECT_TRUE(model->state().escalations.empty());
    EXPECT_TRUE(model->state().projects.empty());
    // The escalations complete the pair: draining the queue stores both lists at once and starts
    // the activity call, which settle runs later.
    pool.runNext();
    queue.drain();
    EXPECT_EQ(model->state().escalations.size(), 2u);
    EXPECT_EQ(model->state().projects.size(), 1u);
    EXPECT_FALSE(model->state().loading());
    EXPECT_FALSE(done) << "done waits for the activity";
    settle();
    EXPECT_TRUE(done);
    EXPECT_EQ(model->state().activity.size(), 1u);
    EXPECT_EQ(model->openCount(), 1);
    // The routes are in the order the calls ran, not the order they were started, hence the
    // projects first.
    EXPECT_EQ(transport->routes(),
              (std::vector<std::string>{"GET /v1/projects", "GET /v1/escalations", "GET /v1/activity"}));
}

TEST_F(InboxModelTest, AFailedLoadStoresNeitherListAndShowsItsWords) {
    struct Case {
        const char* name;
        // The two numbers are the HTTP statuses of the second load's replies; 200 gets a real list
        // and anything else an empty body.
        int escalations;
        int projects;
        const char* message;
        bool projectsCalledOff;
    } cases[] = {
        {"the escalations fail", 500, 200, "Tessaront is not answering. Try again.", true},
        {"the projects fail after the escalations arrived", 200, 503, "Tessaront is not answering. Try again.", false},
        {"no escalations call", 404, 200, "This escalation is gone.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new transport starts the counts at zero, and the model is built again so that its
        // calls go through it.
        transport = std::make_shared<test::RouteTransport>();
        model = InboxModel::create(InboxRepository(api()), {queue, pool}, [this] { ++signedOutCalls; });
        // This load succeeds and leaves the lists that the failing load must not touch. It also
        // makes the one activity call counted at the end of the case.
        answerLoad({escalation("old")});
        loadAndSettle();
        ASSERT_EQ(model->state().escalations.size(), 1u);

        transport->answer("GET /v1/escalations", c.escalations, c.escalations == 200 ? listOf({escalation("new")}) : "");
        transport->answer("GET /v1/projects", c.projects, c.projects == 200 ? projectsOf({}) : "");
        auto projectCallsBefore = count("GET /v1/projects");
        bool done = false;
        model->load([&](const Ended&) { done = true; });
        // With the escalations' reply handled first, their failure is known before the projects
        // call has run. In the second case they succeed, and the projects then fail with nothing
        // left to call off.
        pool.runNext(); // the escalations first
        queue.drain();
        settle();
        EXPECT_TRUE(done);
        // In the second case the new escalations did arrive, but they are not stored without their
        // projects.
        EXPECT_EQ(model->state().escalations[0].id, "old");
        EXPECT_EQ(model->state().projects.size(), 1u);
        EXPECT_EQ(model->state().error(), c.message);
        EXPECT_FALSE(model->state().loading());
        auto sent = transport->sent();
        // Searches from the back for the latest projects request. If the failing load never sent
        // one, this finds the first load's, which is why the check below also compares the counts.
        auto projects = std::find_if(sent.rbegin(), sent.rend(), [](const auto& s) { return s.route == "GET /v1/projects"; });
        ASSERT_NE(projects, sent.rend());
        if (c.projectsCalledOff) {
            // Called off: never sent, or sent already seeing its stop.
            EXPECT_TRUE(count("GET /v1/projects") == projectCallsBefore || projects->stopRequested);
        } else {
            EXPECT_FALSE(projects->stopRequested);
        }
        EXPECT_EQ(count("GET /v1/activity"), 1) << "no activity after a failed load";
        EXPECT_EQ(signedOutCalls, 0);
    }
    // The next load that succeeds clears the message.
    answerLoad({escalation("new")});
    // The message is checked before anything has run, so it is the start of the load that clears
    // it and not its success.
    model->load();
    EXPECT_EQ(model->state().error(), std::nullopt) << "a load clears the message as it starts";
    settle();
    EXPECT_EQ(model->state().error(), std::nullopt);
    EXPECT_EQ(model->state().escalations[0].id, "new");
}

// A load makes two calls, and without a sign-in neither may be sent; the signed-out action still
// runs once for the whole load, and it takes the place of a message.
TEST_F(InboxModelTest, ASignedOutLoadSignsOutOnceAndSaysNothing) {
    signedIn = false;
    loadAndSettle();
    EXPECT_EQ(signedOutCalls, 1);
    EXPECT_EQ(model->state().error(), std::nullopt);
    EXPECT_FALSE(model->state().loading());
    EXPECT_TRUE(transport->routes().empty());
}

TEST_F(InboxModelTest, OverlappingLoadsLoadUntilTheLastEnds) {
    answerLoad({escalation("e1")});
    model->load();
    model->load();
    // Two loads put four calls in the pool, the first load's pair in front. Running two ends only
    // the first load, which must not clear the loading mark of the second.
    pool.runNext();
    pool.runNext();
    queue.drain();
    EXPECT_TRUE(model->state().loading()) << "the second load is still under way";
    settle();
    EXPECT_FALSE(model->state().loading());
}

TEST_F(InboxModelTest, TheActivityKeepsWhatItHadWhenItsCallFails) {
    transport->answer("GET /v1/activity", 200, activityOf({test::roleIn("idle")}));
    model->refreshActivity();
    settle();
    ASSERT_EQ(model->state().activity.size(), 1u);
    // A failed refresh neither empties the activity nor shows a message, since a reload in the
    // background was not asked for by name.
    transport->answer("GET /v1/activity", 500);
    model->refreshActivity();
    settle();
    EXPECT_EQ(model->state().activity.size(), 1u);
    EXPECT_EQ(model->state().error(), std::nullopt);
    // Unlike a load or an answer, a refresh that finds no sign-in does not run the signed-out
    // action.
    signedIn = false; // even a signed-out answer is dropped here
    model->refreshActivity();
    settle();
    EXPECT_EQ(model->state().activity.size(), 1u);
    EXPECT_EQ(signedOutCalls, 0);
}

// The period is worked out from the activity the model holds: one role that is running or queued
// is enough for 20 s, whatever the others do.
TEST_F(InboxModelTest, TheWatchSleeps20SecondsWhileARoleRunsOrWaitsElse60) {
    struct Case {
        const char* name;
        std::vector<const char*> states;
        std::chrono::milliseconds period;
    } cases[] = {
        {"nothing yet", {}, 60s},
        {"idle and done", {"idle", "done", "needs_you"}, 60s},
        {"one queued", {"idle", "queued"}, 20s},
        {"one running", {"running"}, 20s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RoleActivity> roles;
        for (const char* state : c.states)
            roles.push_back(test::roleIn(state));
        InboxState seeded;
        seeded.activity = roles;
        model->seed(seeded);
        EXPECT_EQ(model->activityPeriod(), c.period);
    }

    // The scope carries the watch, so calling it off is what ends the rounds.
    WorkScope showing(queue, pool);
    // Clears the running role left by the last case, so the watch begins with the 60 s period.
    model->seed({});
    transport->answer("GET /v1/activity", 200, activityOf({test::roleIn("queued")}));
    model->watchActivity(showing);
    queue.advance(59s);
    settle();
    EXPECT_EQ(count("GET /v1/activity"), 0) << "the first refresh comes one period after the start";
    queue.advance(1s);
    settle();
    EXPECT_EQ(count("GET /v1/activity"), 1);
    // A role is queued now: the next round comes after 20 s, counted from the refresh's end.
    queue.advance(19s);
    settle();
    EXPECT_EQ(count("GET /v1/activity"), 1);
    queue.advance(1s);
    settle();
    EXPECT_EQ(count("GET /v1/activity"), 2);
    // The model still holds the queued role when the sleep begins, so this round comes after 20 s;
    // its idle reply only lengthens the sleep that follows.
    transport->answer("GET /v1/activity", 200, activityOf({test::roleIn("idle")}));
    queue.advance(20s);
    settle();
    EXPECT_EQ(count("GET /v1/activity"), 3);
    queue.advance(20s);
    settle();
    EXPECT_EQ(count("GET /v1/activity"), 3) << "all idle: 60 s";
    // 20 s have already passed since the last refresh: 39 s more make 59 and bring nothing, and
    // the last second makes 60.
    queue.advance(39s);
    settle();
    EXPECT_EQ(count("GET /v1/activity"), 3);
    queue.advance(1s);
    settle();
    EXPECT_EQ(count("GET /v1/activity"), 4);

    // Calling the watch off while it sleeps ends it without a further refresh.
    queue.advance(30s);
    showing.callOff();
    queue.advance(10min);
    settle();
    EXPECT_EQ(count("GET /v1/activity"), 4);
    // No timer is left in the queue either, so nothing wakes later for a watch that has ended.
    EXPECT_EQ(queue.pending(), 0u);
}

TEST_F(InboxModelTest, OneSendPerEscalation) {
    answerLoad({escalation("e1"), escalation("e2")});
    loadAndSettle();
    auto answered = escalation("e1", "answered");
    answered.answer = test::answerOf("approve");
    transport->answer("POST /v1/escalations/e1/answer", 200, encode(answered));

    std::vector<Ended> ends;
    model->answer("e1", test::answerOf("approve"), [&](const Ended& end) { ends.push_back(end); });
    EXPECT_TRUE(model->state().sending.contains("e1")) << "busy at once";
    // The second answer differs from the first, yet it is neither queued nor sent while the first
    // is on its way.
    model->answer("e1", test::answerOf("reject"), [&](const Ended& end) { ends.push_back(end); });
    // Nothing has run yet, so this one end belongs to the second answer; the first answer's end
    // follows after settle.
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0], (Ended{false, std::nullopt})) << "refused at once, so a typed note stays";
    settle();
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[1], (Ended{true, std::nullopt}));
    EXPECT_EQ(count("POST /v1/escalations/e1/answer"), 1);
    // An answer without text leaves the field out of the body.
    EXPECT_EQ(transport->sent().back().body, R"({"kind":"approve"})");
    EXPECT_EQ(model->state().escalations[0], answered);
    EXPECT_TRUE(model->state().sending.empty());
    // Only e2 is still open.
    EXPECT_EQ(model->openCount(), 1);
}

TEST_F(InboxModelTest, ALoadThatStartedBeforeAnAnswerNeverBringsTheEscalationBack) {
    answerLoad({escalation("e1"), escalation("e2")});
    loadAndSettle();
    // A look of the push source, whose copy still holds the escalation as open.
    answerLoad({escalation("e1"), escalation("e2")});
    // Started but not run: its reply will still list e1 as open, although it arrives after the
    // answer.
    model->load();
    auto answered = escalation("e1", "answered");
    answered.answer = test::answerOf("approve");
    transport->answer("POST /v1/escalations/e1/answer", 200, encode(answered));
    model->answer("e1", test::answerOf("approve"));
    ASSERT_EQ(pool.pending(), 3u); // escalations, projects, the answer
    // Index 2 is the answer, behind the load's two calls, so it ends while the load is still
    // waiting.
    ASSERT_TRUE(pool.runAt(2));
    queue.drain();
    EXPECT_EQ(model->openCount(), 1);
    settle(); // the load started before the answer arrives now
    EXPECT_EQ(model->state().escalations[0], answered) << "the answered escalation never shows as open again";
    EXPECT_EQ(model->openCount(), 1);
    EXPECT_FALSE(model->state().loading());

    // A load started after the answer stores what the service says now.
    answerLoad({escalation("e2")});
    // The protection covers only loads older than the answer: this one started later, so its list
    // without e1 is stored as it came.
    loadAndSettle();
    EXPECT_EQ(model->state().escalations.size(), 1u);
}

TEST_F(InboxModelTest, ANoticeStaysUntilALoadStartedAfterItSucceeds) {
    answerLoad({escalation("e1")});
    model->load(); // under way when the notice comes
    // The load above started before the notice, so its success must not clear words the user may
    // not have seen.
    model->tell("Shop: The project is paused.");
    settle();
    EXPECT_EQ(model->state().notice, "Shop: The project is paused.") << "a load started before it keeps it";
    // Only the escalations fail here, and that is enough for the load to fail and the notice to
    // stay.
    transport->answer("GET /v1/escalations", 503);
    model->load();
    settle();
    EXPECT_EQ(model->state().notice, "Shop: The project is paused.") << "a failed load keeps it";
    answerLoad({escalation("e1")});
    loadAndSettle();
    EXPECT_EQ(model->state().notice, std::nullopt);
}

// An answer can end before it is sent, with no sends counted, or with the service's refusal, with
// one. Each end carries a message except the signed-out one, which runs the action instead.
TEST_F(InboxModelTest, WhatEachAnswerEndsIn) {
    struct Case {
        const char* name;
        EscalationAnswer answer;
        int status;
        bool signedIn;
        Ended end;
        long sends;
        int signedOut;
    } cases[] = {
        {"an edit without text", test::answerOf("edit", "  "), 200, true,
         {false, "Write what the agent should do."}, 0, 0},
        {"already answered", test::answerOf("reject"), 409, true,
         {false, "This was already answered differently."}, 1, 0},
        {"gone", test::answerOf("approve"), 404, true, {false, "This escalation is gone."}, 1, 0},
        {"not answering", test::answerOf("respond", "use main"), 502, true,
         {false, "Tessaront is not answering. Try again."}, 1, 0},
        {"signed out", test::answerOf("approve"), 200, false, {false, std::nullopt}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        transport = std::make_shared<test::RouteTransport>();
        signedIn = true;
        signedOutCalls = 0;
        model = InboxModel::create(InboxRepository(api()), {queue, pool}, [this] { ++signedOutCalls; });
        answerLoad({escalation("e1")});
        loadAndSettle();
        // A copy of the whole state, so the last check also covers the sending set, the error and
        // the lists.
        auto before = model->state();
        transport->answer("POST /v1/escalations/e1/answer", c.status, "{}");
        // Set only after the load, which needs the sign-in to bring e1.
        signedIn = c.signedIn;
        auto end = answerAndSettle("e1", c.answer);
        ASSERT_TRUE(end);
        EXPECT_EQ(*end, c.end);
        EXPECT_EQ(count("POST /v1/escalations/e1/answer"), c.sends);
        EXPECT_EQ(signedOutCalls, c.signedOut);
        // The escalation stays as it was, no longer busy, and the inbox shows no message.
        EXPECT_EQ(model->state(), before);
    }
}

// An id comes from outside the path and may hold characters that have a meaning in it. Here the
// slash becomes %2F and the question mark %3F, so neither ends the segment.
TEST_F(InboxModelTest, AnIdIsAlwaysOneEncodedSegment) {
    // No list was loaded: an answer can be sent for an id the model does not hold.
    auto answered = escalation("a/b?c", "answered");
    transport->answer("POST /v1/escalations/a%2Fb%3Fc/answer", 200, encode(answered));
    auto end = answerAndSettle("a/b?c", test::answerOf("approve"));
    EXPECT_TRUE(end->succeeded);
    EXPECT_EQ(transport->routes(), std::vector<std::string>{"POST /v1/escalations/a%2Fb%3Fc/answer"});

    // Encoding cannot help these: an empty id leaves an empty segment, and dots stay as they are
    // and mean the current or parent path. They are refused with a message, and the id does not
    // stay marked as sending.
    for (const char* id : {"", ".", ".."}) {
        SCOPED_TRACE(id);
        auto refused = answerAndSettle(id, test::answerOf("approve"));
        EXPECT_FALSE(refused->succeeded);
        EXPECT_TRUE(refused->message);
        EXPECT_TRUE(model->state().sending.empty());
    }
    EXPECT_EQ(transport->routes().size(), 1u) << "no id that is no segment reaches a path";
}

TEST_F(InboxModelTest, AResetDropsWhatWasUnderWay) {
    answerLoad({escalation("e1")});
    loadAndSettle();
    transport->answer("POST /v1/escalations/e1/answer", 200, encode(escalation("e1", "answered")));
    // A filter other than the default, so the comparison with an empty state shows that a reset
    // restores it too.
    model->setFilter(InboxFilter::all);
    std::optional<Ended> end;
    model->answer("e1", test::answerOf("approve"), [&](const Ended& result) { end = result; });
    model->load();
    // The answer and the load are both still in the pool, so their replies come to a model that
    // has already been emptied.
    model->reset(); // signed out while both were on their way
    EXPECT_EQ(model->state().escalations.size(), 0u);
    settle();
    // The caller still hears an end, marked as superseded and without a message, so it is not left
    // waiting.
    EXPECT_EQ(end, (Ended{false, std::nullopt, ReadEnd::superseded}));
    InboxState empty;
    EXPECT_EQ(model->state(), empty) << "nothing of the last account came back";
    // The one call is from the load before the reset.
    EXPECT_EQ(count("GET /v1/activity"), 1) << "the dropped load refreshes no activity";
}

TEST_F(InboxModelTest, AnEqualStateWakesNoObserver) {
    int notified = 0;
    auto subscription = model->observe([&] { ++notified; });
    // This is the filter a new state already has, so setting it changes nothing.
    model->setFilter(InboxFilter::needsYou);
    EXPECT_EQ(notified, 0);
    model->setFilter(InboxFilter::answered);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(model->state().filter, InboxFilter::answered);
    // Seeding is compared in the same way: a state equal to the current one is no update.
    model->seed(model->state());
    EXPECT_EQ(notified, 1);
}

TEST_F(InboxModelTest, LoadObserversHearOnlyLoadsThatStoredTheirLists) {
    int looks = 0;
    auto subscription = model->observeLoads([&] { ++looks; });
    answerLoad({escalation("e1")});
    loadAndSettle();
    // One call for the whole load, not one for each list.
    EXPECT_EQ(looks, 1);
    transport->answer("GET /v1/escalations", 500);
    loadAndSettle();
    EXPECT_EQ(looks, 1);
    model->load();
    model->reset();
    settle();
    EXPECT_EQ(looks, 1);
}

// Bytes the caller's list was decoded from are not decoded again (not even bytes that would not
// decode); other bytes are, and every read tells the digest of what it got.
TEST(InboxRepository, AListReadAgainFromTheSameBytesIsNotDecoded) {
    // The repository is called directly here, without a model, queue or pool: each call returns
    // its result or throws on the test's own thread.
    auto transport = std::make_shared<test::RouteTransport>();
    InboxRepository repository(ApiClient("http://127.0.0.1:9", transport,
                                         [](TokenRefresh, const CancellationToken&) { return std::optional<std::string>("t"); }));
    const auto listed = listOf({escalation("e1")});
    const auto sameLength = listOf({escalation("e2")});
    // Guards the case of equal lengths: if the two bodies differed in size, it would no longer
    // show that the bytes themselves are compared.
    ASSERT_EQ(listed.size(), sameLength.size());
    struct Case {
        const char* name;
        std::string body;
        std::optional<std::string> knownBody;
        // nullopt means the caller's list is still good and no items are returned; it is not an
        // empty list.
        std::optional<std::vector<Escalation>> expected;
        bool throws;
    };
    // The body that is no list makes decoding visible: with its digest known it passes untouched,
    // and with another digest known the same body throws.
    const Case cases[] = {
        {"nothing known", listed, std::nullopt, std::vector<Escalation>{escalation("e1")}, false},
        {"the same bytes", listed, listed, std::nullopt, false},
        {"the same bytes that would not decode", "not a list", "not a list", std::nullopt, false},
        {"other bytes of the same length", sameLength, listed, std::vector<Escalation>{escalation("e2")}, false},
        {"other bytes that do not decode", "not a list", listed, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        transport->answer("GET /v1/escalations", 200, c.body);
        // The caller passes only the digest of the bytes it knows, never the bytes or its list.
        auto known = c.knownBody ? std::optional<SHA256Digest>(sha256(*c.knownBody)) : std::nullopt;
        if (c.throws) {
            EXPECT_THROW(repository.escalations(known), RecordError);
            continue;
        }
        auto read = repository.escalations(known);
        EXPECT_EQ(read.digest, sha256(c.body));
        EXPECT_EQ(read.items, c.expected);
    }
    transport->answer("GET /v1/projects", 200, projectsOf({test::project("p1", "Shop")}));
    auto projects = repository.projects(std::nullopt);
    EXPECT_EQ(projects.items, std::vector<Project>{test::project("p1", "Shop")});
    // The digest from one read is what the next read takes, and the unchanged body then gives no
    // items.
    EXPECT_EQ(repository.projects(projects.digest).items, std::nullopt);
}

TEST(InboxRepository, DevicesRegisterAndAGoneOneCountsAsRemoved) {
    auto transport = std::make_shared<test::RouteTransport>();
    InboxRepository repository(ApiClient("http://127.0.0.1:9", transport,
                                         [](TokenRefresh, const CancellationToken&) { return std::optional<std::string>("t"); }));
    // The id the service gives holds a slash, so removing the device below must encode it as
    // d%2F1.
    transport->answer("PUT /v1/devices", 200, R"({"id":"d/1","platform":"linux","registeredAt":"2026-01-01T00:00:00Z"})");
    auto device = repository.registerDevice("push-token", DevicePlatform::linux);
    EXPECT_EQ(device.id, "d/1");
    EXPECT_EQ(transport->sent().back().body, R"({"token":"push-token","platform":"linux"})");

    // A device the service no longer knows is already in the wanted state, so 404 passes quietly,
    // while 500 leaves that open and throws.
    transport->answer("DELETE /v1/devices/d%2F1", 404);
    EXPECT_NO_THROW(repository.unregisterDevice("d/1"));
    transport->answer("DELETE /v1/devices/d%2F1", 500);
    EXPECT_THROW(repository.unregisterDevice("d/1"), ApiError);
    // The count taken before shows that the id of two dots is refused without a request; the
    // ApiError comes from the client's side.
    auto before = transport->routes().size();
    EXPECT_THROW(repository.unregisterDevice(".."), ApiError);
    EXPECT_EQ(transport->routes().size(), before);
}

}
}
