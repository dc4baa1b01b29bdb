// The sign-in screen's model on a manual queue: its pages and texts, one operation at a time,
// the message line, the not-set-up build, and results that arrive after the screen is gone.
#include "TessarontKit/account/SignInError.h"
#include "TessarontKit/account/SignInModel.h"
#include "TessarontKit/frame/Cancellation.h"
#include "TessarontKit/frame/ThreadPool.h"
#include "tests/support/ManualMainQueue.h"
#include "tests/support/ScriptedAuth.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tessaront {
namespace {

using Page = SignInModel::Page;

// Drives one sign-in model through a scripted auth service and a main queue that runs posts when
// the test says so. An action on the model starts work on the two-thread pool, and its result
// comes back as a post on the queue, so a test runs the queue with settle() before it reads the
// outcome. hold() and release() on the service keep an operation under way while the test presses
// more buttons, cancels, or drops the model. The service records the calls that reach it, which is
// how a test tells a refusal inside the model from one by the service.
class SignInModelTest : public ::testing::Test {
protected:
    // Runs the queue until the operation under way has delivered its form.
    void settle() { ASSERT_TRUE(queue.runUntil([&] { return !model->form().busy; })); }

    test::ManualMainQueue queue;
    test::ScriptedAuth auth;
    ThreadPool worker{2};
    // Declared last: its initializer uses the three members above, and members are destroyed in
    // reverse order, so the model lets go before the pool, the service and the queue do.
    std::shared_ptr<SignInModel> model = SignInModel::create(auth, WorkContext{queue, worker});
};

TEST_F(SignInModelTest, PagesTitlesAndLinks) {
    EXPECT_EQ(model->page(), Page::signIn);
    EXPECT_EQ(model->title(), "Sign in to Tessaront");
    EXPECT_EQ(model->subtitle(), "Your crew keeps working on your products while you sleep. Sign in to see what needs you.");
    EXPECT_EQ(model->message(), std::nullopt);
    EXPECT_TRUE(model->enabled());

    model->setEmail("ada@example.org");
    model->setPassword("secret");
    model->switchMode();
    EXPECT_TRUE(model->form().creatingAccount);
    EXPECT_EQ(model->form().title(), "Create account");
    EXPECT_EQ(model->form().password, "secret"); // switching keeps both inputs
    model->switchMode();

    // Opening the reset page drops the password but keeps the address, which sendReset() then uses
    // as it stands.
    model->openReset();
    EXPECT_EQ(model->page(), Page::reset);
    EXPECT_EQ(model->title(), "Reset your password");
    EXPECT_EQ(model->form().password, "");
    EXPECT_EQ(model->form().email, "ada@example.org");

    model->sendReset();
    settle();
    EXPECT_EQ(model->page(), Page::checkEmail);
    EXPECT_EQ(model->title(), "Check your email");
    EXPECT_EQ(auth.calls(), (std::vector<std::string>{"reset ada@example.org"}));

    model->sendReset(); // "Didn't get it? Send again": the page stays
    settle();
    EXPECT_EQ(model->page(), Page::checkEmail);
    // The page looks the same after sending again, so the call count is what shows that a second
    // request went out.
    EXPECT_EQ(auth.calls().size(), 2u);

    model->leaveReset();
    EXPECT_EQ(model->page(), Page::signIn);
    EXPECT_FALSE(model->form().creatingAccount);
    EXPECT_EQ(model->form().email, "ada@example.org");
}

TEST_F(SignInModelTest, OperationResults) {
    // One row is one press of submit(). A password is emptied after success and kept after a
    // failure, so passwordAfter tells the two apart; calls is 0 where the model refuses the input
    // itself. The five characters of "abcde" are refused for a new account but go to the service
    // when signing in.
    struct Case {
        const char* name;
        bool creating;
        const char* email;
        const char* password;
        // Run by the scripted service as its answer: returning means success, throwing means
        // failure. A SignInError's text is shown as it is, while another exception's text
        // ("socket") is replaced by a general message.
        std::function<void()> outcome;
        std::optional<std::string> message;
        const char* passwordAfter;
        std::size_t calls;
    } cases[] = {
        {"no address", false, "ada", "secret", [] {}, "Enter an email address.", "secret", 0},
        {"no password", false, "ada@example.org", "", [] {}, "Enter a password.", "", 0},
        {"short new password", true, "ada@example.org", "abcde", [] {},
         "Use at least 6 characters for the password.", "abcde", 0},
        {"short password while signing in goes to the service", false, "ada@example.org", "abcde", [] {}, std::nullopt, "", 1},
        {"signed in", false, "ada@example.org", "secret", [] {}, std::nullopt, "", 1},
        {"service refuses", false, "ada@example.org", "wrong",
         [] { throw SignInError("The email or password is wrong."); }, "The email or password is wrong.", "wrong", 1},
        {"other failure", false, "ada@example.org", "secret", [] { throw std::runtime_error("socket"); },
         "Could not sign in. Try again.", "secret", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new model for each row keeps the message, the mode and the inputs of one row out of
        // the next. The service is shared, so its calls are counted as a difference from here.
        auto fresh = SignInModel::create(auth, WorkContext{queue, worker});
        auto before = auth.calls().size();
        auth.setOutcome(c.outcome);
        if (c.creating)
            fresh->switchMode();
        fresh->setEmail(c.email);
        fresh->setPassword(c.password);
        fresh->submit();
        // Busy is set even for rows that make no call: the model's own refusals also end the
        // operation while the queue runs, not inside submit().
        EXPECT_TRUE(fresh->form().busy);
        EXPECT_FALSE(fresh->enabled());
        ASSERT_TRUE(queue.runUntil([&] { return !fresh->form().busy; }));
        EXPECT_EQ(fresh->message(), c.message);
        EXPECT_EQ(fresh->form().password, c.passwordAfter);
        EXPECT_EQ(auth.calls().size() - before, c.calls);
        EXPECT_TRUE(fresh->enabled());
    }
}

TEST_F(SignInModelTest, CancelledProviderShowsNothing) {
    model->setEmail("ada@example.org");
    model->setPassword("secret");
    // The outcome stays set for both providers below. Cancelling is a result without a message,
    // and unlike a success it leaves the password in the form.
    auth.setOutcome([] { throw CancelledError(); });
    model->signInWithGoogle();
    settle();
    EXPECT_EQ(model->message(), std::nullopt);
    EXPECT_EQ(model->form().password, "secret");
    model->signInWithApple();
    settle();
    EXPECT_EQ(auth.calls(), (std::vector<std::string>{"google", "apple"}));
}

TEST_F(SignInModelTest, OnePressOneOperation) {
    model->setEmail("ada@example.org");
    model->setPassword("secret");
    auth.hold();
    model->submit();
    // The first call has to be inside the service before the other presses, so that they meet an
    // operation really under way.
    ASSERT_TRUE(auth.waitForCalls(1));
    model->submit();
    model->signInWithApple();
    model->sendReset();
    // Release comes before settle(): while the service holds the call, the form stays busy and the
    // queue has no result to run.
    auth.release();
    settle();
    EXPECT_EQ(auth.calls(), (std::vector<std::string>{"signIn ada@example.org secret"}));
}

TEST_F(SignInModelTest, StartingClearsTheMessageAndEditsClearIt) {
    model->setEmail("ada");
    model->submit();
    settle();
    ASSERT_EQ(model->message(), "Enter an email address.");

    int notified = 0;
    // The subscription has to stay in a variable, as its destruction would end the notifications
    // being counted.
    auto subscription = model->observe([&] { ++notified; });
    model->setEmail("ada"); // unchanged: nothing happens
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(model->message(), "Enter an email address.");
    model->setEmail("ada@");
    // The new address and the cleared message reach the observer as one notification, not two.
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(model->message(), std::nullopt);

    model->setPassword("secret");
    // The service is held already, yet the next submit() still settles: "ada" is refused by the
    // model and never gets to the service. The valid address after it is the first call to be
    // held.
    auth.hold();
    model->setEmail("ada");
    model->submit();
    settle();
    model->setEmail("ada@example.org");
    model->submit();
    EXPECT_EQ(model->message(), std::nullopt); // the start cleared it
    ASSERT_TRUE(auth.waitForCalls(1));
    auth.release();
    settle();
}

TEST_F(SignInModelTest, NotSetUpInThisBuild) {
    // Switched after the model was built, and the message follows without any operation: the model
    // asks the service when it is read.
    auth.configured = false;
    EXPECT_EQ(model->message(), "Sign-in is not set up in this build.");
    EXPECT_FALSE(model->enabled());
    model->setEmail("ada@example.org");
    model->setPassword("secret");
    model->submit();
    model->signInWithGoogle();
    model->openReset();
    model->sendReset();
    EXPECT_FALSE(model->form().busy);
    EXPECT_EQ(model->message(), "Sign-in is not set up in this build.");
    // Nothing pending on the queue and no recorded call together show that the presses ended at
    // once, with no work started.
    EXPECT_EQ(queue.pending(), 0u);
    EXPECT_TRUE(auth.calls().empty());
}

TEST_F(SignInModelTest, ResultAfterTheScreenIsGoneIsDropped) {
    model->setEmail("ada@example.org");
    model->setPassword("secret");
    auth.hold();
    model->submit();
    ASSERT_TRUE(auth.waitForCalls(1));
    std::weak_ptr<SignInModel> weak = model;
    model.reset();
    // Checked while the call is still held: the operation under way must not keep the model alive.
    EXPECT_TRUE(weak.expired());
    auth.release();
    // The pool has to be idle before the drain, otherwise the result might not be posted yet and
    // the count of 1 would depend on timing.
    ASSERT_TRUE(worker.waitIdle(std::chrono::seconds(10)));
    EXPECT_EQ(queue.drain(), 1u); // the result arrives and finds nobody
}

}
}

namespace tessaront {
namespace {

TEST_F(SignInModelTest, AProviderNotSetUpInThisBuildSaysSoAtOnce) {
    // Both rows use the same model, so the second message also has to replace the first. The other
    // provider stays set up in each row, which shows that the check is made per provider.
    struct Case {
        const char* name;
        bool google, apple;
        void (SignInModel::*press)();
        const char* message;
    } cases[] = {
        {"no Google client", false, true, &SignInModel::signInWithGoogle, "Sign in with Google is not set up in this build."},
        {"no Apple callback", true, false, &SignInModel::signInWithApple, "Sign in with Apple is not set up in this build."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auth.google = c.google;
        auth.apple = c.apple;
        ((*model).*c.press)();
        // Checked without running the queue: this refusal is complete when the press returns,
        // unlike a bad address, which goes through the busy state.
        EXPECT_FALSE(model->form().busy);
        EXPECT_EQ(model->message(), c.message);
        // One missing provider leaves the form usable, whereas a build with no sign-in at all
        // disables it.
        EXPECT_TRUE(model->enabled());
        EXPECT_TRUE(auth.calls().empty()) << "nothing waits for a browser that cannot answer";
    }
}

TEST_F(SignInModelTest, ABrowserSignInCanBeCancelledAndItsLateResultIsDropped) {
    auth.hold();
    model->signInWithGoogle();
    ASSERT_TRUE(auth.waitForCalls(1));
    EXPECT_FALSE(model->enabled());
    // cancel() frees the form at once, while the worker's call is still held in the service.
    model->cancel(); // the person gave up on the browser
    EXPECT_TRUE(model->enabled());
    EXPECT_EQ(model->message(), std::nullopt);
    auth.setOutcome([] { throw SignInError("Could not sign in with Google. Try again."); });
    auth.release();
    // Idle first, then drain: the late result has to have had its chance to arrive, or the empty
    // message below would prove nothing.
    ASSERT_TRUE(worker.waitIdle(std::chrono::seconds(10)));
    queue.drain();
    EXPECT_EQ(model->message(), std::nullopt); // the abandoned attempt says nothing afterwards

    // Back to success, since the failing outcome would otherwise also answer the next provider.
    auth.setOutcome([] {});
    model->signInWithApple(); // and the screen takes the next one
    settle();
    EXPECT_EQ(auth.calls(), (std::vector<std::string>{"google", "apple"}));
}

}
}
