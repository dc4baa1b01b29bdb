// The push handling on a manual queue and an inline pool: what a payload points to, the
// notification a message shows (and the reload when the window is in front), what each action
// does, actions of notifications it did not show or already answered, the models gone; and the
// whole road from a new escalation in the cloud through the local push source to one answer.
#include "TessarontKit/computers/ComputersModel.h"
#include "TessarontKit/settings/SettingsModel.h"
#include "TessarontKit/inbox/InboxModel.h"
#include "TessarontKit/inbox/LocalPushSource.h"
#include "TessarontKit/inbox/PushController.h"
#include "contracts/JobResultRecords.h"
#include "contracts/RecordCoding.h"
#include "tests/support/FakeNotifier.h"
#include "tests/support/InboxSamples.h"
#include "tests/support/ModelHarness.h"
#include "tests/support/RouteTransport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tessaront {
namespace {

using namespace std::chrono_literals;
using test::escalation;

// Messages the test hands over as a push service's client would.
class HandPushMessaging final : public PushMessaging {
public:
    // A later handler replaces the earlier one, so a payload goes to one controller at a time. The
    // test that builds a new controller for each action on this same source relies on that.
    void setHandler(Handler handler) override { m_handler = std::move(handler); }
    // The handler runs inside this call, which is why tests can look at the shown notifications
    // right after it without settling the queue.
    void send(const PushPayload& payload) const {
        // Calling an empty std::function throws, so a message sent before a handler is set is
        // dropped.
        if (m_handler)
            m_handler(payload);
    }

private:
    Handler m_handler;
};

// The type is looked at first. Exactly "runner_silent" commits the payload to a runner, and a
// missing, empty or non-text runnerId then gives nothing, even with an escalationId beside it. For
// any other type, or one that is no text, the escalationId alone decides.
TEST(PushTarget, FromPayloads) {
    struct Case {
        const char* name;
        // Payload values are JSON values, not strings, so rows can put a number or an array where
        // an id belongs.
        PushPayload payload;
        std::optional<PushTarget> target;
    } cases[] = {
        {"a silent runner", {{"type", "runner_silent"}, {"runnerId", "r1"}}, PushTarget{PushTarget::Kind::runners, "r1"}},
        {"a silent runner without its id is nothing, not an escalation",
         {{"type", "runner_silent"}, {"escalationId", "e1"}}, std::nullopt},
        {"a silent runner with an empty id", {{"type", "runner_silent"}, {"runnerId", ""}}, std::nullopt},
        {"a silent runner whose id is no text", {{"type", "runner_silent"}, {"runnerId", 3}}, std::nullopt},
        {"an escalation", {{"escalationId", "e1"}}, PushTarget{PushTarget::Kind::escalation, "e1"}},
        {"another type", {{"type", "escalation"}, {"escalationId", "e1"}}, PushTarget{PushTarget::Kind::escalation, "e1"}},
        {"a type that is no text", {{"type", 7}, {"escalationId", "e1"}, {"runnerId", "r1"}},
         PushTarget{PushTarget::Kind::escalation, "e1"}},
        {"types compare exactly", {{"type", "RUNNER_SILENT"}, {"runnerId", "r1"}, {"escalationId", "e2"}},
         PushTarget{PushTarget::Kind::escalation, "e2"}},
        {"an empty escalation id", {{"escalationId", ""}}, std::nullopt},
        {"an escalation id that is no text", {{"escalationId", JSONValue::Array{}}}, std::nullopt},
        {"nothing", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PushTarget::from(c.payload), c.target);
    }
    // Building a payload and reading it back must give the same id. The slash stays as it is here;
    // it is escaped only when the id becomes part of a request path.
    EXPECT_EQ(PushTarget::from(PushTarget::escalationPayload("a/b")), (PushTarget{PushTarget::Kind::escalation, "a/b"}));
}

class PushControllerTest : public ::testing::Test, protected test::ModelHarness, protected test::ApiHarness {
protected:
    // The push source is a parameter so that the last test can put the local source in place of
    // the hand-driven one. The callbacks capture the fixture, so foreground is read when the
    // controller asks and a test may change it after construction.
    std::shared_ptr<PushController> makeController(PushMessaging& source) {
        return PushController::create({{queue, pool},
                                       notifier,
                                       source,
                                       InboxRepository(api()),
                                       inbox,
                                       runners,
                                       [this] { return foreground; },
                                       [this](const std::string& id) { opened.push_back(id); },
                                       [this] { ++openedRunners; }});
    }
    // The replies have to be in place before load() asks for them, and settle() lets the load
    // finish, so the inbox is filled when this returns. The project p1 is always "Shop", which is
    // where that name in the titles comes from.
    void loadInbox(std::vector<Escalation> escalations) {
        transport->answer("GET /v1/escalations", 200, encode(ListEscalationsResponse{std::move(escalations)}));
        transport->answer("GET /v1/projects", 200, encode(ListProjectsResponse{{test::project("p1", "Shop")}}));
        inbox->load();
        settle();
    }
    // The id of the last notification shown.
    std::uint64_t last() const { return notifier.shown().back().id; }

    // The order of these members matters: the controller at the end is built by makeController(),
    // which uses the models, the notifier and the message source declared before it. Members are
    // destroyed in reverse, so the fixture lets go of the controller first.
    std::shared_ptr<InboxModel> inbox = InboxModel::create(InboxRepository(api()), {queue, pool}, [] {});
    std::shared_ptr<ComputersModel> runners = ComputersModel::create(ComputerRepository(api()), {queue, pool}, [] {});
    test::FakeNotifier notifier;
    HandPushMessaging messaging;
    bool foreground = false;
    std::vector<std::string> opened;
    int openedRunners = 0;
    std::shared_ptr<PushController> controller = makeController(messaging);
};

// The notification takes its words from the record the inbox already holds, so the inbox is loaded
// before the message is sent. The role "release-manager" and the project p1 together become the
// title.
TEST_F(PushControllerTest, AMessageShowsItsEscalationWithFourActions) {
    auto held = escalation("e1", "open", "p1", "release-manager");
    held.question = "Publish the release?";
    held.toolCall = ToolCallRequest{"c1", "GitHub", "create_release", "{}", "h"};
    loadInbox({held});
    // loadInbox() has already made requests of its own, so the later check compares with this
    // number and not with zero.
    auto loads = count("GET /v1/escalations");

    messaging.send(PushTarget::escalationPayload("e1"));
    ASSERT_EQ(notifier.shown().size(), 1u);
    const auto& shown = notifier.shown()[0];
    EXPECT_EQ(shown.title, "Release manager \u00b7 Shop");
    EXPECT_EQ(shown.body, "Publish the release?\nApprove lets the agent call create_release on GitHub.");
    // Keys and order both count: the key is what comes back when an action is invoked. "default"
    // is the desktop notification key for a click on the notification itself.
    EXPECT_EQ(shown.actions, (std::vector<NotificationAction>{{"default", "Open"},
                                                              {"APPROVE", "Approve"},
                                                              {"REJECT", "Reject"},
                                                              {"OPEN", "Open in Tessaront"}}));
    EXPECT_EQ(shown.soundName, "message-new-instant");
    // A reload would go through the queue, so without settling first the count could not show one.
    settle();
    EXPECT_EQ(count("GET /v1/escalations"), loads) << "a window in the back reloads nothing";

    // One that the inbox does not hold yet still shows, with words of its own.
    messaging.send(PushTarget::escalationPayload("e9"));
    EXPECT_EQ(notifier.shown().back().title, "Tessaront");
    EXPECT_EQ(notifier.shown().back().body, "A decision needs you.");
    // Separate messages get separate notifications with ids of their own, which is what lets an
    // action be traced back to its escalation.
    EXPECT_NE(notifier.shown()[0].id, notifier.shown()[1].id);

    messaging.send({{"escalationId", ""}}); // points to nothing
    EXPECT_EQ(notifier.shown().size(), 2u);
}

// The message does double duty while the window is in front: the notification appears at once, and
// the reloads follow once the queue runs, the inbox ahead of the computers.
TEST_F(PushControllerTest, InFrontAMessageAlsoReloadsTheInboxThenTheComputers) {
    foreground = true;
    loadInbox({escalation("e1")});
    transport->answer("GET /v1/runners", 200, R"({"runners":[]})");
    messaging.send(PushTarget::escalationPayload("e1"));
    EXPECT_EQ(notifier.shown().size(), 1u) << "shown in front too";
    settle();
    auto routes = transport->routes();
    ASSERT_GE(routes.size(), 3u);
    // Comparing the tail of the log leaves out the requests loadInbox() made earlier.
    EXPECT_EQ(std::vector<std::string>(routes.end() - 4, routes.end()),
              (std::vector<std::string>{"GET /v1/escalations", "GET /v1/projects", "GET /v1/activity", "GET /v1/runners"}));
}

TEST_F(PushControllerTest, WithoutANotificationServerNothingShowsAndNothingElseChanges) {
    notifier.setAvailable(false);
    loadInbox({escalation("e1")});
    messaging.send(PushTarget::escalationPayload("e1"));
    EXPECT_TRUE(notifier.shown().empty());
    // The controller must not remember a notification that could not be shown, or an action might
    // later be matched to it.
    EXPECT_TRUE(controller->shown().empty());
    // No notification was shown, so this id belongs to nothing and the action must come to nothing
    // too.
    notifier.invoke(1, "APPROVE");
    settle();
    EXPECT_EQ(count("POST /v1/escalations/e1/answer"), 0);
}

// Approve and reject post an answer and leave the window alone; opening and the plain click hand
// the id to the callback and post nothing. Each row checks both sides, so an action that did both
// would fail.
TEST_F(PushControllerTest, WhatEachActionDoes) {
    struct Case {
        const char* action;
        std::optional<std::string> body; // the answer posted, none when nothing is
        bool opens;
    } cases[] = {
        {"APPROVE", R"({"kind":"approve"})", false},
        {"REJECT", R"({"kind":"reject"})", false},
        {"OPEN", std::nullopt, true},
        {"default", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        // A fresh transport for each action keeps the requests of earlier rows out of sent(). It
        // is replaced first, then the inbox, then the controller, because makeController() hands
        // over whichever inbox the fixture holds at that moment.
        transport = std::make_shared<test::RouteTransport>();
        inbox = InboxModel::create(InboxRepository(api()), {queue, pool}, [] {});
        controller = makeController(messaging);
        opened.clear();
        // The id contains a slash on purpose: in the request path it must be sent as "a%2F1", or
        // it would split the path into another route. The callback still gets the plain "a/1".
        loadInbox({escalation("a/1")});
        transport->answer("POST /v1/escalations/a%2F1/answer", 200, encode(escalation("a/1", "answered")));
        messaging.send(PushTarget::escalationPayload("a/1"));
        notifier.invoke(last(), c.action);
        settle();
        // Kept in a local variable because the iterator found below points into it.
        auto sent = transport->sent();
        auto posted = std::find_if(sent.begin(), sent.end(), [](const auto& s) { return s.route.starts_with("POST "); });
        // The body is compared as exact JSON, so the answer may carry its kind and nothing else.
        // No POST at all reads as no body.
        EXPECT_EQ(posted == sent.end() ? std::nullopt : std::optional<std::string>(posted->body), c.body);
        EXPECT_EQ(opened, c.opens ? std::vector<std::string>{"a/1"} : std::vector<std::string>{});
        if (c.body) {
            // The record in the inbox changes with the reply, which shows that the answer went
            // through the model and not past it.
            EXPECT_EQ(inbox->state().escalations[0].status, EscalationStatus::answered) << "answered through the inbox";
        }
    }
}

// An action counts only while its notification is known to the controller. Four ways out of that
// are tried: an id it never showed, one already answered, one dismissed, and one dropped at a
// sign-out.
TEST_F(PushControllerTest, OnlyActionsOfNotificationsItShowedAndHasNotAnsweredCount) {
    loadInbox({escalation("e1"), escalation("e2")});
    transport->answer("POST /v1/escalations/e1/answer", 200, encode(escalation("e1", "answered")));
    transport->answer("POST /v1/escalations/e2/answer", 200, encode(escalation("e2", "answered")));
    messaging.send(PushTarget::escalationPayload("e1"));
    auto first = last();

    notifier.invoke(first + 100, "APPROVE"); // an id this process never showed
    notifier.invoke(first, "APPROVE");
    // The first approve used the notification up, so the repeat finds nothing to act on and the
    // count below stays at 1.
    notifier.invoke(first, "APPROVE"); // the same signal again
    settle();
    EXPECT_EQ(count("POST /v1/escalations/e1/answer"), 1);

    messaging.send(PushTarget::escalationPayload("e2"));
    auto second = last();
    // A close reported by the server makes the controller drop the id, so the approve that follows
    // is ignored.
    notifier.closeAsServer(second); // dismissed
    notifier.invoke(second, "APPROVE");
    messaging.send(PushTarget::escalationPayload("e2"));
    // Forgetting both closes the notifications still on screen and drops their ids, so the reject
    // below cannot post an answer after the sign-out.
    controller->forget(); // a sign-out
    // Only the one still shown is taken away: the answered and the dismissed ones are gone.
    EXPECT_EQ(notifier.closedByUs(), std::vector<std::uint64_t>{last()});
    notifier.invoke(last(), "REJECT");
    settle();
    EXPECT_EQ(count("POST /v1/escalations/e2/answer"), 0);
    EXPECT_TRUE(opened.empty());
}

// Two notifications for one escalation are both still valid, so the rule about used-up
// notifications does not help here. What stops the second approve is that an answer for the same
// escalation is already being sent.
TEST_F(PushControllerTest, ApproveTwiceWhileTheFirstIsOnItsWaySendsOnce) {
    loadInbox({escalation("e1")});
    transport->answer("POST /v1/escalations/e1/answer", 200, encode(escalation("e1", "answered")));
    messaging.send(PushTarget::escalationPayload("e1"));
    auto first = last();
    messaging.send(PushTarget::escalationPayload("e1"));
    notifier.invoke(first, "APPROVE");
    // Invoked before settle(), so the first answer has not come back yet.
    notifier.invoke(last(), "APPROVE");
    settle();
    EXPECT_EQ(count("POST /v1/escalations/e1/answer"), 1);
}

// A runner notification has a single meaning: open the computers and load them anew. Even the key
// "APPROVE" leads there, and the runner's id is never used as the id of an escalation.
TEST_F(PushControllerTest, ASilentComputerOpensTheComputersWhateverTheAction) {
    transport->answer("GET /v1/runners", 200, R"({"runners":[]})");
    for (const char* action : {"default", "APPROVE", "OPEN"}) {
        SCOPED_TRACE(action);
        messaging.send({{"type", "runner_silent"}, {"runnerId", "r1"}});
        notifier.invoke(last(), action);
        settle();
    }
    EXPECT_EQ(openedRunners, 3);
    // The window is in the back during this test, so the three loads come from the three actions
    // and not from the messages.
    EXPECT_EQ(count("GET /v1/runners"), 3);
    EXPECT_EQ(count("POST /v1/escalations/r1/answer"), 0);
    EXPECT_TRUE(opened.empty());
}

// The controller has to work without the two models: an answer then goes through the repository it
// was given, and opening still calls back but has no computers to load.
TEST_F(PushControllerTest, WithTheModelsGoneAnswersGoStraightToTheServiceAndOpeningStillWorks) {
    loadInbox({escalation("e1")});
    transport->answer("POST /v1/escalations/e1/answer", 200, encode(escalation("e1", "answered")));
    messaging.send(PushTarget::escalationPayload("e1"));
    auto approve = last();
    messaging.send({{"type", "runner_silent"}, {"runnerId", "r1"}});
    auto silent = last();
    // The notifications are already on screen at this point, so their actions arrive after the
    // models are gone.
    inbox.reset();
    runners.reset();
    notifier.invoke(approve, "APPROVE");
    notifier.invoke(silent, "default");
    settle();
    EXPECT_EQ(count("POST /v1/escalations/e1/answer"), 1);
    EXPECT_EQ(transport->sent().back().body, R"({"kind":"approve"})");
    EXPECT_EQ(openedRunners, 1);
    EXPECT_EQ(count("GET /v1/runners"), 0);

    // In front, a message would normally reload both models; with neither left it must still show.
    // The inbox can no longer supply the question either, so the general words appear.
    foreground = true;
    messaging.send(PushTarget::escalationPayload("e2")); // nothing to reload
    settle();
    EXPECT_EQ(notifier.shown().back().body, "A decision needs you.");
}

// Runs the real parts end to end: the local source notices the escalation during an inbox load,
// the controller shows it, and the action travels back as one POST.
TEST_F(PushControllerTest, ANewEscalationInTheCloudNotifiesOnceAndItsApprovePostsOnce) {
    auto settings = SettingsModel::create(AccountRepository(api()), {queue, pool}, [] {});
    // The source reads the switches from the account on its own minute, so urgent escalations must
    // be turned on in this reply or nothing would be handed over.
    transport->answer("GET /v1/account", 200,
                      encode(AccountSettings{"Ada", "Europe/Berlin", NotificationSettings{true, false, false}}));
    LocalPushSource source({{queue, pool}, inbox, settings, AccountRepository(api()), ComputerRepository(api())});
    auto local = makeController(source);
    // Following a user has to come before the first load, because a load while nobody is signed in
    // does not count as a look, and "new" would then arrive in the look that only records.
    source.follow("u1");
    auto urgent = escalation("new");
    // Without this the source would pass over the escalation, since the switch covers urgent ones
    // alone.
    urgent.urgent = true;
    loadInbox({escalation("old")}); // the first look only records
    EXPECT_TRUE(notifier.shown().empty());

    // Both replies are set before the clock moves, since advancing it starts the load that must
    // find "new".
    transport->answer("GET /v1/escalations", 200, encode(ListEscalationsResponse{{escalation("old"), urgent}}));
    transport->answer("POST /v1/escalations/new/answer", 200, encode(escalation("new", "answered")));
    queue.advance(LocalPushSource::period); // the source's own minute
    settle();
    ASSERT_EQ(notifier.shown().size(), 1u);
    EXPECT_EQ(notifier.shown()[0].body, "Merge new?");
    // A second full minute loads the same list again, which proves that being handed over is
    // remembered from one look to the next.
    queue.advance(LocalPushSource::period);
    settle();
    EXPECT_EQ(notifier.shown().size(), 1u) << "still open: not shown again";

    notifier.invoke(last() + 1, "APPROVE"); // not one of ours
    notifier.invoke(last(), "APPROVE");
    settle();
    EXPECT_EQ(count("POST /v1/escalations/new/answer"), 1);
    // Two were open and one has been answered, so "old" is the one left.
    EXPECT_EQ(inbox->openCount(), 1);
}

}
}
