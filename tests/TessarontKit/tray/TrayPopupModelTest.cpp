// The tray popup's model on a manual queue and an inline pool, against the inbox and computers
// models over a route transport: the signed-out form; the title and the first three open
// escalations as cards; the runner line from the computers' heartbeats and the running roles; one
// answer for two quick clicks, the card leaving once answered and the next moving up; a failed
// answer's words until the next answer or the close, never in a later showing; a held tool call's
// card naming the tool and its server; each showing's reload (the inbox, then the computers),
// called off with the close; and what the buttons ask of the navigation.
#include "TessarontKit/computers/ComputersModel.h"
#include "TessarontKit/inbox/InboxModel.h"
#include "TessarontKit/mainview/Navigation.h"
#include "TessarontKit/tray/TrayPopupModel.h"
#include "contracts/JobResultRecords.h"
#include "contracts/RecordCoding.h"
#include "tests/support/InboxSamples.h"
#include "tests/support/ModelHarness.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tessaront {
namespace {

using test::escalation;

// The bodies go through the contracts' own encoder, so they keep the records' wire form without
// JSON written by hand.
std::string listOf(std::vector<Escalation> escalations) { return encode(ListEscalationsResponse{std::move(escalations)}); }
std::string projectsOf(std::vector<Project> projects) { return encode(ListProjectsResponse{std::move(projects)}); }
std::string activityOf(std::vector<RoleActivity> roles) { return encode(Activity{std::move(roles)}); }

// lastSeen is passed on as it is, so a case can give no heartbeat at all or one that is not a
// time.
Runner runner(const char* id, std::optional<std::string> lastSeen) {
    Runner value;
    value.id = id;
    value.machineName = id;
    value.platform = RunnerPlatform::linux;
    value.pairedAt = "2026-01-01T00:00:00Z";
    value.lastSeenAt = std::move(lastSeen);
    return value;
}

std::string runnersOf(std::vector<Runner> runners) { return encode(ListRunnersResponse{std::move(runners)}); }

// Runs the popup's model on real inbox and computers models; what the server says is set route by
// route on the transport. Work started by a call stays pending until settle(), which lets a test
// look at the state in between. A test is signed out until it calls signIn().
class TrayPopupModelTest : public ::testing::Test, protected test::ModelHarness, protected test::ApiHarness {
protected:
    void signIn() { user.set(SignedInUser{"u1", std::nullopt, {}}); }
    // The inbox holds escalations (project p1 is "Shop"), after one load.
    void loadInbox(std::vector<Escalation> escalations, std::vector<RoleActivity> activity = {}) {
        // The answers are in place before load() asks for them. The projects give the cards their
        // project names, and the activity gives the runner line its run count.
        transport->answer("GET /v1/escalations", 200, listOf(std::move(escalations)));
        transport->answer("GET /v1/projects", 200, projectsOf({test::project("p1", "Shop"), test::project("p2", "Docs")}));
        transport->answer("GET /v1/activity", 200, activityOf(std::move(activity)));
        inbox->load();
        settle();
    }
    void loadRunners(std::vector<Runner> list) {
        // Replaces the route's answer, so a later call in the same test brings a new list.
        transport->answer("GET /v1/runners", 200, runnersOf(std::move(list)));
        runners->refresh();
        settle();
    }
    // In the order shown, so comparing it checks both which cards there are and their places.
    std::vector<std::string> cardIds() const {
        std::vector<std::string> ids;
        for (const auto& card : model->state().cards)
            ids.push_back(card.id);
        return ids;
    }

    std::shared_ptr<ComputersModel> runners = ComputersModel::create(ComputerRepository(api()), {queue, pool}, [] {});
    std::shared_ptr<InboxModel> inbox = InboxModel::create(InboxRepository(api()), {queue, pool}, [] {});
    // Empty means signed out, which is how every test starts.
    Observable<std::optional<SignedInUser>> user;
    Navigation navigation;
    // Fixed, so ages and heartbeats come out the same on every run: a heartbeat at 12:05:00 is
    // exactly 300 s old.
    Instant now = *parseTimestamp("2026-03-04T12:10:00Z");
    int quits = 0;
    // Declared last because members are initialised in the order of declaration, and this one
    // takes the inbox, the computers, the user and the navigation above it.
    std::shared_ptr<TrayPopupModel> model = TrayPopupModel::create(
        {{queue, pool}, user, inbox, runners, navigation, WallClock([this] { return now; }, *date::locate_zone("UTC")),
         [this] { ++quits; }});
};

TEST_F(TrayPopupModelTest, SignedOutShowsTheSignInTitleAloneAndOffersOnlyOpenAndQuit) {
    // Both models are filled although nobody is signed in, so the empty state below comes from the
    // missing user and not from missing data.
    loadInbox({escalation("e1")});
    loadRunners({runner("r1", "2026-03-04T12:09:00Z")});
    const auto& state = model->state();
    EXPECT_FALSE(state.signedIn);
    EXPECT_EQ(state.title, "Sign in to see what needs you");
    EXPECT_TRUE(state.cards.empty());
    EXPECT_FALSE(state.runnerLine);
    EXPECT_EQ(state.count, 0);
    EXPECT_FALSE(state.settingsEnabled());

    // The transport's list of routes keeps growing, so its size before and after shows whether a
    // showing asked for anything.
    auto before = transport->routes().size();
    model->shown();
    settle();
    EXPECT_EQ(transport->routes().size(), before) << "nothing to load for nobody";

    // Starts away from the inbox and the settings, so that both the ignored openSettings() and the
    // switch made by openTessaront() can be seen.
    navigation.select(SidebarSection::projects);
    model->openSettings();
    EXPECT_EQ(navigation.state().section, SidebarSection::projects);
    EXPECT_EQ(navigation.state().showRequests, 0u);
    model->openTessaront();
    EXPECT_EQ(navigation.state().section, SidebarSection::inbox);
    // A count and not a flag: a second request to show the window is then still noticed.
    EXPECT_EQ(navigation.state().showRequests, 1u);
    model->quit();
    EXPECT_EQ(quits, 1);
}

TEST_F(TrayPopupModelTest, TitleAndTheFirstThreeOpenEscalationsAsCards) {
    // The title and `count` cover every open escalation, while the cards stop at three: five open
    // ones give "5 decisions need you" with e1, e2 and e3. Answered and closed ones are passed
    // over without taking a place.
    struct Case {
        const char* name;
        std::vector<Escalation> escalations;
        std::string title;
        std::vector<std::string> cards;
        std::int64_t count;
    } cases[] = {
        {"none open", {escalation("a1", "answered")}, "Nothing needs you", {}, 0},
        {"one", {escalation("a1", "answered"), escalation("e1")}, "1 decision needs you", {"e1"}, 1},
        {"five among answered ones",
         {escalation("e1"), escalation("a1", "answered"), escalation("e2"), escalation("e3"), escalation("a2", "closed"),
          escalation("e4"), escalation("e5")},
         "5 decisions need you",
         {"e1", "e2", "e3"},
         5},
    };
    // One model serves all the cases, so each load also has to replace what the case before left
    // in the state.
    signIn();
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        loadInbox(each.escalations);
        EXPECT_EQ(model->state().title, each.title);
        EXPECT_EQ(cardIds(), each.cards);
        EXPECT_EQ(model->state().count, each.count);
        EXPECT_TRUE(model->state().settingsEnabled());
    }
    // Looks at e1 from the last case. "Shop" appears in the projects' answer alone, so the source
    // line joins the escalation with its project.
    const auto& card = model->state().cards.front();
    EXPECT_EQ(card.source, "Reviewer · Shop");
    EXPECT_EQ(card.verdict, "needs a decision");
    EXPECT_EQ(card.age, "10 min");
    EXPECT_FALSE(card.heldCall);
}

TEST_F(TrayPopupModelTest, RunnerLineFromTheHeartbeatsAndTheRunningRoles) {
    // A computer is online while its heartbeat is less than 300 s old: 12:05:00 is too old at
    // 12:10:00, 12:05:01 is not. A missing or unreadable heartbeat counts as offline, and one
    // online computer is enough. Roles in "running" are counted over all projects; queued, idle
    // and waiting ones are not. Offline, the line gives no run count even when a role is running.
    struct Case {
        const char* name;
        std::optional<std::vector<Runner>> runners; // none: not loaded
        std::vector<RoleActivity> activity;
        std::string line;
        bool online;
    } cases[] = {
        {"computers not loaded", std::nullopt, {test::roleIn("running")}, "Runner offline", false},
        {"every heartbeat 300 s old or older",
         std::vector<Runner>{runner("r1", "2026-03-04T12:05:00Z"), runner("r2", std::nullopt), runner("r3", "garbage")},
         {},
         "Runner offline",
         false},
        {"online, nothing running", std::vector<Runner>{runner("r1", "2026-03-04T12:05:01Z")}, {test::roleIn("queued")},
         "Runner online", true},
        {"online, one running", std::vector<Runner>{runner("r1", "2026-03-04T12:09:00Z")},
         {test::roleIn("running"), test::roleIn("idle", "p2")}, "Runner online · 1 run", true},
        {"one of two online, two roles running in different projects",
         std::vector<Runner>{runner("r1", "2026-03-01T00:00:00Z"), runner("r2", "2026-03-04T12:09:59Z")},
         {test::roleIn("running"), test::roleIn("running", "p2"), test::roleIn("needs_you")},
         "Runner online · 2 runs",
         true},
    };
    signIn();
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // Drops the computers of the case before, since a case without any must be seen as not
        // loaded.
        runners->reset();
        if (each.runners)
            loadRunners(*each.runners);
        loadInbox({escalation("e1")}, each.activity);
        EXPECT_EQ(model->state().runnerLine, each.line);
        EXPECT_EQ(model->state().runnerOnline, each.online);
    }
}

TEST_F(TrayPopupModelTest, TwoQuickApprovesSendOneAnswerAndTheNextCardMovesUp) {
    signIn();
    // Four, so that one waits behind the three cards and has a place to move up to.
    loadInbox({escalation("e1"), escalation("e2"), escalation("e3"), escalation("e4")});
    model->shown();
    settle();
    auto answered = escalation("e1", "answered");
    answered.answer = test::answerOf("approve");
    transport->answer("POST /v1/escalations/e1/answer", 200, encode(answered));

    // All three calls come before anything settles, so the first answer is still on its way. The
    // second approve and the opposite reject must both be dropped, not queued.
    model->approve("e1");
    model->approve("e1");
    model->reject("e1");
    // An assertion that stops the test, as the next lines index into the cards. The card stays in
    // its place while its answer is being sent.
    ASSERT_EQ(model->state().cards.size(), 3u);
    EXPECT_TRUE(model->state().cards[0].sending);
    EXPECT_FALSE(model->state().cards[1].sending);
    settle();
    EXPECT_EQ(count("POST /v1/escalations/e1/answer"), 1);
    // Holds the loads' GET requests too, so the POST has to be searched for. Its body shows that
    // the first click won and not the reject.
    auto sent = transport->sent();
    auto post = std::find_if(sent.begin(), sent.end(), [](const auto& each) { return each.route.starts_with("POST"); });
    ASSERT_NE(post, sent.end());
    EXPECT_EQ(post->body, R"({"kind":"approve"})");
    EXPECT_EQ(cardIds(), (std::vector<std::string>{"e2", "e3", "e4"}));
    EXPECT_EQ(model->state().title, "3 decisions need you");
    EXPECT_FALSE(model->state().answerError);
}

TEST_F(TrayPopupModelTest, AFailedAnswerShowsItsWordsUntilTheNextAnswerOrTheClose) {
    signIn();
    loadInbox({escalation("e1"), escalation("e2")});
    model->shown();
    settle();
    // A server error gets general words, while the 404 further down gets words of its own.
    transport->answer("POST /v1/escalations/e1/answer", 500, "{}");
    model->approve("e1");
    settle();
    // The card stays, its buttons on again, and the popup says why.
    EXPECT_EQ(cardIds(), (std::vector<std::string>{"e1", "e2"}));
    EXPECT_FALSE(model->state().cards[0].sending);
    EXPECT_EQ(model->state().answerError, "Tessaront is not answering. Try again.");

    // The next answer takes the words away as it starts.
    transport->answer("POST /v1/escalations/e2/answer", 404, "{}");
    // Checked before settle(): the old words go when the new answer starts, not when its reply
    // comes.
    model->reject("e2");
    EXPECT_FALSE(model->state().answerError);
    settle();
    EXPECT_EQ(model->state().answerError, "This escalation is gone.");
    model->hidden();
    EXPECT_FALSE(model->state().answerError);

    // An answer that fails after its popup closed says nothing in the next showing.
    model->approve("e1");
    // The answer is still pending here, so its failure arrives during the next showing, which must
    // not show it.
    model->hidden();
    model->shown();
    settle();
    EXPECT_FALSE(model->state().answerError);
    // Two requests prove that the second answer was really sent; without this the missing words
    // could mean that nothing had gone out.
    EXPECT_EQ(count("POST /v1/escalations/e1/answer"), 2);
}

TEST_F(TrayPopupModelTest, AHeldToolCallsCardNamesTheToolAndItsServer) {
    struct Case {
        const char* name;
        // When empty, the line falls back to the connection's id, here conn-7.
        std::string connectorName;
        std::string line;
    } cases[] = {
        {"a named connection", "Stripe", "Approve lets the agent call refund_payment on Stripe."},
        {"a connection without a name", "", "Approve lets the agent call refund_payment on conn-7."},
    };
    signIn();
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        auto held = escalation("held");
        held.toolCall = ToolCallRequest{"conn-7", each.connectorName, "refund_payment", "{}", "hash"};
        // Both cases use the same escalation id, so the second load must refresh the line of a
        // card already shown.
        loadInbox({held});
        ASSERT_EQ(model->state().cards.size(), 1u);
        EXPECT_EQ(model->state().cards[0].heldCall, each.line);
    }
}

TEST_F(TrayPopupModelTest, EachShowingReloadsTheInboxThenTheComputersAndTheCloseCallsItOff) {
    signIn();
    // Settled before the counting starts, so that work set off by signing in is not taken for the
    // showing's.
    settle();
    transport->answer("GET /v1/escalations", 200, listOf({escalation("e1")}));
    transport->answer("GET /v1/projects", 200, projectsOf({}));
    transport->answer("GET /v1/activity", 200, activityOf({}));
    transport->answer("GET /v1/runners", 200, runnersOf({runner("r1", "2026-03-04T12:09:00Z")}));
    auto before = transport->routes().size();
    model->shown();
    settle();
    auto routes = transport->routes();
    std::vector<std::string> asked(routes.begin() + long(before), routes.end());
    // Three requests for the inbox and one for the computers. The order among the inbox's three is
    // left open; the test fixes the last one alone.
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked.back(), "GET /v1/runners") << "the computers after the inbox";
    EXPECT_EQ(model->state().runnerLine, "Runner online");
    EXPECT_EQ(cardIds(), (std::vector<std::string>{"e1"}));

    // Closed while the inbox loads: the computers are not asked for that showing.
    model->hidden();
    model->shown();
    // Steps the pool by hand and does not settle, so the inbox load is still under way when the
    // popup closes.
    pool.runAt(0);
    model->hidden();
    settle();
    // The one request is from the first showing. The two for the escalations show that the second
    // showing did begin its load before it was called off.
    EXPECT_EQ(count("GET /v1/runners"), 1);
    EXPECT_EQ(count("GET /v1/escalations"), 2);
}

TEST_F(TrayPopupModelTest, OpenOnACardShowsTheEscalationInTheMainWindow) {
    signIn();
    loadInbox({escalation("e1"), escalation("e2")});
    // Starts in another section, so the switch to the inbox is made by open() and was not there
    // already.
    navigation.select(SidebarSection::journal);
    model->open("e2");
    EXPECT_EQ(navigation.state().section, SidebarSection::inbox);
    EXPECT_EQ(navigation.state().selection, "e2");
    EXPECT_EQ(navigation.state().showRequests, 1u);
    // Signed in, the settings do open, and the window is asked for a second time; signed out, the
    // same call changed neither.
    model->openSettings();
    EXPECT_EQ(navigation.state().section, SidebarSection::settings);
    EXPECT_EQ(navigation.state().showRequests, 2u);
}

}
}
