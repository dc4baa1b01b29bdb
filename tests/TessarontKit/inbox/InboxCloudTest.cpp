// The inbox against the loopback fake cloud over real HTTP: the escalations and projects load, an
// answer reaches the service once under its id as one path segment, an answer to one already
// answered is refused in the inbox's words, and an urgent question added in the cloud is shown
// once as a notification whose Approve answers it while the account's switch asks for it.
#include "TessarontKit/settings/SettingsModel.h"
#include "TessarontKit/frame/ThreadPool.h"
#include "TessarontKit/inbox/InboxModel.h"
#include "TessarontKit/inbox/LocalPushSource.h"
#include "TessarontKit/inbox/PushController.h"
#include "tests/support/FakeCloud.h"
#include "tests/support/FakeNotifier.h"
#include "tests/support/InboxSamples.h"
#include "tests/support/ManualMainQueue.h"

#include <gtest/gtest.h>

namespace tessaront {
namespace {

using test::escalation;
using test::FakeCloud;

// The model's HTTP calls run on the pool's threads, and its completions wait in the manual queue
// until a test runs it. The members depend on their order: the repository takes the cloud's
// address, and the model takes the repository, queue and pool. The constructor fills the cloud
// after the model exists, which is early enough because nothing is asked before a load.
class InboxCloudTest : public ::testing::Test {
protected:
    InboxCloudTest() {
        cloud.setUserTokenCheck([](const std::string& token) { return token == "user-token"; });
        // The slash in the id is the point: unless it is encoded, the answer's path would have one
        // segment too many.
        auto held = escalation("q/1", "open", "p1", "release-manager");
        held.question = "Publish the release?";
        held.toolCall = ToolCallRequest{"c1", "GitHub", "create_release", "{}", "h"};
        // Stored as rejected, so that a later approve contradicts it and is refused.
        auto answered = escalation("q2", "answered");
        answered.answer = test::answerOf("reject");
        cloud.setEscalations({held, escalation("q3"), answered});
        cloud.setProjects({test::project("p1", "Shop")});
    }
    void loadAndWait() {
        bool done = false;
        inbox->load([&](const Ended&) { done = true; });
        ASSERT_TRUE(queue.runUntil([&] { return done; }));
    }
    // Waits with EXPECT because ASSERT cannot be used in a function that returns a value; an
    // answer that never ends gives nullopt.
    std::optional<Ended> answerAndWait(const std::string& id) {
        std::optional<Ended> end;
        inbox->answer(id, test::answerOf("approve"), [&](const Ended& result) { end = result; });
        EXPECT_TRUE(queue.runUntil([&] { return end.has_value(); }));
        return end;
    }

    FakeCloud cloud;
    test::ManualMainQueue queue;
    // Two threads let a load's escalations and projects calls run side by side.
    ThreadPool pool{2};
    InboxRepository repository{ApiClient(cloud.url(), std::make_shared<HTTPClientTransport>(),
                                         [](TokenRefresh, const CancellationToken&) { return std::optional<std::string>("user-token"); })};
    std::shared_ptr<InboxModel> inbox = InboxModel::create(repository, {queue, pool}, [] { ADD_FAILURE() << "signed out"; });
};

TEST_F(InboxCloudTest, LoadAndAnswer) {
    loadAndWait();
    // Of the three escalations q/1 and q3 are open and q2 is answered, so two count.
    EXPECT_EQ(inbox->openCount(), 2);
    EXPECT_EQ(inbox->state().needsYouTitle(), "2 decisions need you");
    // The words need both lists: the role comes from the escalation, while Shop is found among the
    // projects under p1.
    EXPECT_EQ(inbox->state().source(inbox->state().escalations[0]), "Release manager \u00b7 Shop");
    EXPECT_EQ(inbox->state().error(), std::nullopt);

    EXPECT_EQ(answerAndWait("q/1"), (Ended{true, std::nullopt}));
    EXPECT_EQ(inbox->openCount(), 1);
    auto answers = cloud.snapshot().answers;
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].first, "q/1");
    EXPECT_EQ(answers[0].second.kind, EscalationAnswerKind::approve);
    EXPECT_EQ(answers[0].second.text, std::nullopt);

    // The cloud holds a reject for q2, and no escalation at all under the second id; each refusal
    // comes back in its own words.
    EXPECT_EQ(answerAndWait("q2"), (Ended{false, "This was already answered differently."}));
    EXPECT_EQ(answerAndWait("nope"), (Ended{false, "This escalation is gone."}));
    // Still one: a refused answer is not recorded among the answers.
    EXPECT_EQ(cloud.snapshot().answers.size(), 1u);
    EXPECT_TRUE(cloud.snapshot().refusals.size() >= 2u);
}

TEST_F(InboxCloudTest, ANewUrgentQuestionIsShownOnceAndItsApproveAnswersIt) {
    test::FakeNotifier notifier;
    cloud.setAccountSettings(AccountSettings{"Ada", "Europe/Berlin", NotificationSettings{true, false, false}});
    ApiClient api(cloud.url(), std::make_shared<HTTPClientTransport>(),
                  [](TokenRefresh, const CancellationToken&) { return std::optional<std::string>("user-token"); });
    auto settings = SettingsModel::create(AccountRepository(api), {queue, pool}, [] { ADD_FAILURE() << "signed out"; });
    // The source is given the same inbox model the test loads, so each loadAndWait below is also a
    // look for new questions.
    LocalPushSource source({{queue, pool}, inbox, settings, AccountRepository(api), ComputerRepository(api)});
    auto controller = PushController::create(
        {{queue, pool}, notifier, source, repository, inbox, {}, [] { return false; }, [](const std::string&) {}, [] {}});
    // Following starts before the first load, so q/1 and q3, already open then, are recorded and
    // not announced.
    source.follow("u1");
    bool loaded = false;
    settings->load([&](const Ended&) { loaded = true; }); // the account's switches: urgent escalations on
    ASSERT_TRUE(queue.runUntil([&] { return loaded; }));
    loadAndWait(); // the first look only records
    EXPECT_TRUE(notifier.shown().empty());

    auto added = escalation("q4");
    added.question = "Rename the branch?";
    added.urgent = true;
    cloud.addEscalation(added);
    cloud.addEscalation(escalation("q5")); // not urgent: no notification
    // The first of these loads brings q4 as new; the second brings it again and must not add a
    // second notification.
    loadAndWait();
    loadAndWait();
    ASSERT_EQ(notifier.shown().size(), 1u);
    EXPECT_EQ(notifier.shown()[0].body, "Rename the branch?");

    notifier.invoke(notifier.shown()[0].id, "APPROVE");
    // Two waits, in this order: the cloud records the answer before the model has handled the
    // reply, so the status is checked only after the send has also left the model's sending set.
    ASSERT_TRUE(queue.runUntil([&] { return !cloud.snapshot().answers.empty(); }));
    ASSERT_TRUE(queue.runUntil([&] { return inbox->state().sending.empty(); }));
    auto answers = cloud.snapshot().answers;
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].first, "q4");
    EXPECT_EQ(inbox->state().escalation("q4")->status, EscalationStatus::answered);
}

}
}
