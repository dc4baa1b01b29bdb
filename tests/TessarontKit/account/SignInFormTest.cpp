// The sign-in form's checks and state table, the error messages of the account service's
// codes, and the password-reset request.
#include "TessarontKit/account/AccountRepository.h"
#include "TessarontKit/account/SignInError.h"
#include "TessarontKit/account/SignInForm.h"
#include "TessarontKit/account/SignInModel.h"
#include "tests/support/ManualMainQueue.h"
#include "tests/support/FakeCloud.h"

#include "TessarontKit/frame/ThreadPool.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace tessaront {
namespace {

// Records what the form asked for and fails as told.
class ScriptedAuth final : public AuthService {
public:
    // Runs after the call has been recorded, so a call that is made to throw still shows up in the
    // list.
    std::function<void()> outcome = [] {};
    std::vector<std::string> calls;

    bool isConfigured() const override { return true; }
    std::optional<SignedInUser> currentUser() const override { return std::nullopt; }
    void signIn(const std::string& email, const std::string& password, const CancellationToken&) override {
        // Address and password are recorded exactly as they arrive, so a test sees whether the
        // form changed them on the way.
        calls.push_back("signIn " + email + " " + password);
        outcome();
    }
    void createAccount(const std::string& email, const std::string& password, const CancellationToken&) override {
        calls.push_back("createAccount " + email + " " + password);
        outcome();
    }
    void sendPasswordReset(const std::string& email, const CancellationToken&) override {
        calls.push_back("reset " + email);
        outcome();
    }
    void signInWithGoogle(const CancellationToken&) override {}
    void signInWithApple(const CancellationToken&) override {}
    void signOut() override {}
    std::optional<std::string> idToken(TokenRefresh, const CancellationToken&) override { return std::nullopt; }
};

// Because busy starts as true, an operation that forgot to clear it would give a form that differs
// from the expected one.
SignInForm form(std::string email, std::string password, bool creating = false) {
    SignInForm f;
    f.email = std::move(email);
    f.password = std::move(password);
    f.creatingAccount = creating;
    f.busy = true; // the screen sets it before an operation
    return f;
}

TEST(SignInForm, EmailCheck) {
    // The cases pin down a loose check: outer whitespace is ignored, there is exactly one @ with
    // something before it, and the part after it has a dot that is neither first nor last. An
    // empty label in the middle, as in a@b..c, passes, and so do letters outside ASCII.
    struct Case {
        const char* email;
        bool accepted;
    } cases[] = {
        {"a@b.c", true},          {"  a@b.c\n", true},     {"first.last@mail.example.org", true},
        {"a@b..c", true},         {"a@b", false},          {"a b@c.d", false},
        {"a@@b.c", false},        {"a@b@c.d", false},      {"@b.c", false},
        {"a@.c", false},          {"a@b.", false},         {"", false},
        {"a@b.c d", false},       {"é@ü.de", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.email);
        EXPECT_EQ(!form(c.email, "x").emailProblem().has_value(), c.accepted);
    }
}

TEST(SignInForm, ProblemsComeInTheirOrder) {
    // One problem is reported at a time: the email first, then an empty password, then its length,
    // which counts for a new account alone. Length is in characters as a reader sees them: five
    // accented letters and a smiley make six, while 1234 and the rainbow flag make five, though
    // the flag alone is four code points.
    struct Case {
        const char* name;
        SignInForm form;
        std::optional<std::string> problem;
    } cases[] = {
        {"bad email before the password", form("nope", ""), "Enter an email address."},
        {"empty password before the length", form("a@b.c", "", true), "Enter a password."},
        {"five characters for a new account", form("a@b.c", "12345", true), "Use at least 6 characters for the password."},
        {"five characters to sign in", form("a@b.c", "12345"), std::nullopt},
        {"six characters of many bytes", form("a@b.c", "ééééé🙂", true), std::nullopt},
        {"a flag with its modifier is one character", form("a@b.c", "1234🏳️‍🌈", true),
         "Use at least 6 characters for the password."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.form.problem(), c.problem);
    }
}

TEST(SignInForm, OperationsFollowTheStateTable) {
    struct Case {
        const char* name;
        SignInForm start;
        std::function<void()> outcome;
        std::function<SignInForm(const SignInForm&, ScriptedAuth&)> run;
        // Applied to a copy of start and compared as a whole form, so a field that is not
        // mentioned here must come out unchanged.
        std::function<void(SignInForm&)> expected; // changes to start that make the expected form
        std::vector<std::string> calls;
    };
    // The operations do not alter the form they are called on; they return the form that follows.
    auto submit = [](const SignInForm& f, ScriptedAuth& auth) { return f.submit(auth); };
    auto reset = [](const SignInForm& f, ScriptedAuth& auth) { return f.sendReset(auth); };
    Case cases[] = {
        {"submit, invalid: nothing sent", form("nope", "pw"), [] {}, submit,
         [](SignInForm& f) { f.busy = false; f.error = "Enter an email address."; }, {}},
        {"submit, success: password emptied", form("a@b.c", "pw"), [] {}, submit,
         [](SignInForm& f) { f.busy = false; f.password.clear(); }, {"signIn a@b.c pw"}},
        {"create, success", form("a@b.c", "secret1", true), [] {}, submit,
         [](SignInForm& f) { f.busy = false; f.password.clear(); }, {"createAccount a@b.c secret1"}},
        {"submit, sign-in error: password kept", form("a@b.c", "pw"),
         [] { throw SignInError("The email or password is wrong."); }, submit,
         [](SignInForm& f) { f.busy = false; f.error = "The email or password is wrong."; }, {"signIn a@b.c pw"}},
        {"submit, cancelled: no message", form("a@b.c", "pw"), [] { throw CancelledError(); }, submit,
         [](SignInForm& f) { f.busy = false; }, {"signIn a@b.c pw"}},
        {"submit, other failure", form("a@b.c", "pw"), [] { throw std::runtime_error("x"); }, submit,
         [](SignInForm& f) { f.busy = false; f.error = "Could not sign in. Try again."; }, {"signIn a@b.c pw"}},
        {"reset, invalid email", form("nope", "pw"), [] {}, reset,
         [](SignInForm& f) { f.busy = false; f.error = "Enter an email address."; }, {}},
        {"reset, success: email as typed", form(" a@b.c ", "pw"), [] {}, reset,
         [](SignInForm& f) { f.busy = false; f.resetSent = true; }, {"reset  a@b.c "}},
        {"reset, cancelled counts as a failure", form("a@b.c", "pw"), [] { throw CancelledError(); }, reset,
         [](SignInForm& f) { f.busy = false; f.error = "Could not send the link. Try again."; }, {"reset a@b.c"}},
        {"reset, sign-in error", form("a@b.c", "pw"), [] { throw SignInError("Too many attempts. Wait a few minutes and try again."); },
         reset, [](SignInForm& f) { f.busy = false; f.error = "Too many attempts. Wait a few minutes and try again."; },
         {"reset a@b.c"}},
    };
    // A fresh service for each case keeps the recorded calls apart; an invalid form must leave its
    // list empty.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedAuth auth;
        auth.outcome = c.outcome;
        auto expected = c.start;
        c.expected(expected);
        EXPECT_EQ(c.run(c.start, auth), expected);
        EXPECT_EQ(auth.calls, c.calls);
    }
}

TEST(SignInForm, ProviderRunsAndPageChanges) {
    auto start = form("a@b.c", "pw");
    // An old error is planted so that the next run has to clear it, even when that run is
    // cancelled and brings no message of its own.
    start.error = "old";
    auto cancelled = start.runProvider([] { throw CancelledError(); });
    EXPECT_FALSE(cancelled.error);
    EXPECT_EQ(cancelled.password, "pw");
    EXPECT_FALSE(cancelled.busy);
    // Success empties the password just as a submit does, while the cancelled run above kept it
    // for another try.
    EXPECT_EQ(start.runProvider([] {}).password, "");
    EXPECT_EQ(start.runProvider([] { throw SignInError("Could not sign in with Google. Try again."); }).error,
              "Could not sign in with Google. Try again.");

    // Switching twice returns to the first mode, but the error does not come back with it.
    auto twice = start.switchingMode().switchingMode();
    EXPECT_EQ(twice.creatingAccount, start.creatingAccount);
    EXPECT_FALSE(twice.error);
    EXPECT_EQ(start.switchingMode().title(), "Create account");
    EXPECT_EQ(start.switchingMode().switchPrompt(), "Have an account? Sign in");
    // Opened from the page for a new account, the reset page leaves that mode and drops the typed
    // password.
    auto resetting = start.switchingMode().openingReset();
    EXPECT_TRUE(resetting.resetting);
    EXPECT_FALSE(resetting.creatingAccount);
    EXPECT_EQ(resetting.password, "");
    resetting.resetSent = true;
    resetting.password = "typed";
    // Going back clears the marks of the reset page but keeps a password that was typed meanwhile.
    auto back = resetting.leavingReset();
    EXPECT_FALSE(back.resetting || back.resetSent || back.error);
    EXPECT_EQ(back.password, "typed");
}

TEST(SignInModel, RunsTheFormsOperationsOnTheWorkerOneAtATime) {
    test::ManualMainQueue queue;
    ThreadPool worker;
    ScriptedAuth auth;
    std::mutex mutex;
    std::condition_variable release;
    bool released = false;
    // Holds the worker inside the sign-in until the test releases it, so the form is certain to be
    // busy during the calls below. The time limit lets the worker finish even if the test stops
    // early.
    auth.outcome = [&] {
        std::unique_lock lock(mutex);
        release.wait_for(lock, std::chrono::seconds(20), [&] { return released; });
        throw SignInError("The email or password is wrong.");
    };
    auto model = SignInModel::create(auth, WorkContext{queue, worker});
    model->setEmail("a@b.c");
    model->setPassword("pw");
    model->submit();
    // Busy is set before submit returns, on the calling thread, which is what lets the next two
    // calls be turned away.
    EXPECT_TRUE(model->form().busy);
    model->submit(); // ignored while busy
    model->signInWithGoogle();
    {
        std::lock_guard lock(mutex);
        // Changed under the mutex, so the worker cannot check the flag and then miss the
        // notification.
        released = true;
    }
    release.notify_all();
    ASSERT_TRUE(queue.runUntil([&] { return !model->form().busy; }));
    EXPECT_EQ(model->form().error, "The email or password is wrong.");
    EXPECT_EQ(model->form().password, "pw");
    // The list is written on the worker without a lock, so it is read once the worker is idle. A
    // second submit that had slipped through would have added its entry by then.
    ASSERT_TRUE(worker.waitIdle(std::chrono::seconds(20)));
    EXPECT_EQ(auth.calls, std::vector<std::string>{"signIn a@b.c pw"});

    // Replaced while the worker is idle, since the worker calls it. The password kept after the
    // failure is sent again, and success then empties it and removes the old error.
    auth.outcome = [] {};
    model->submit();
    ASSERT_TRUE(queue.runUntil([&] { return !model->form().busy; }));
    EXPECT_EQ(model->form().password, "");
    EXPECT_FALSE(model->form().error);
}

TEST(SignInError, CodesBecomeTheirMessages) {
    // A wrong password and an unknown address share one text, so the screen does not tell whether
    // an address has an account. A code without a text of its own, such as 17006 here, gets the
    // same general message as no code at all.
    struct Case {
        std::optional<int> code;
        const char* message;
    } cases[] = {
        {17009, "The email or password is wrong."},
        {17004, "The email or password is wrong."},
        {17011, "The email or password is wrong."},
        {17005, "This account is turned off."},
        {17007, "This email already has an account. Sign in instead."},
        {17008, "Enter an email address."},
        {17010, "Too many attempts. Wait a few minutes and try again."},
        {17012, "This email signs in another way. Use the method you used before."},
        {17014, "For your safety, sign out, sign in again and repeat."},
        {17015, "This sign-in already belongs to another Tessaront account."},
        {17025, "This sign-in already belongs to another Tessaront account."},
        {17020, "No connection. Check the network and try again."},
        {17026, "Use at least 6 characters for the password."},
        {17006, "Could not sign in. Try again."},
        {std::nullopt, "Could not sign in. Try again."},
    };
    for (const auto& c : cases) {
        // The zero serves as a label for the trace; the function is given the empty value itself.
        SCOPED_TRACE(c.code.value_or(0));
        EXPECT_EQ(signInErrorMessage(c.code), c.message);
    }
    // The service may add an explanation after the word; the part before the colon decides the
    // code. A word that is not known gives no code and so leads to the general message.
    EXPECT_EQ(accountErrorCode("WEAK_PASSWORD : Password should be at least 6 characters"), 17026);
    EXPECT_EQ(accountErrorCode("SOMETHING_NEW"), std::nullopt);
}

TEST(PasswordResetClient, SendsOnlyTheTrimmedEmailWithoutAToken) {
    test::FakeCloud cloud;
    // The token source fails the test when it is called. It still returns a value, so a token sent
    // by mistake would also show in the header check below.
    PasswordResetClient client(ApiClient(cloud.url(), std::make_shared<HTTPClientTransport>(),
                                         [](TokenRefresh, const CancellationToken&) -> std::optional<std::string> {
                                             ADD_FAILURE() << "the reset asked for a token";
                                             return "t";
                                         }));
    client.send(" \tuser@example.test\n");
    EXPECT_EQ(cloud.snapshot().passwordResets, std::vector<std::string>{"user@example.test"});
    auto requests = cloud.requests(test::FakeCloud::Call::passwordReset);
    // Fatal, because the lines below read the first request.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body, R"({"email":"user@example.test"})");
    EXPECT_FALSE(requests[0].header("Authorization"));

    // A 401 is an ordinary failure here: as no token was sent, there is nothing to renew and no
    // sign-out to report.
    struct Case {
        int status;
        const char* message;
    } cases[] = {
        {429, "Too many attempts. Wait a few minutes and try again."},
        {400, "Enter an email address."},
        {500, "Could not send the link. Try again."},
        {401, "Could not send the link. Try again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        cloud.failNext(test::FakeCloud::Call::passwordReset, c.status);
        try {
            client.send("user@example.test");
            ADD_FAILURE();
        } catch (const SignInError& error) {
            EXPECT_EQ(error.message(), c.message);
        }
    }
    // A connection that cannot be made has a text of its own, different from that for a server
    // which answers with an error.
    PasswordResetClient unreachable(ApiClient("http://127.0.0.1:1", std::make_shared<HTTPClientTransport>(), {}));
    try {
        unreachable.send("user@example.test");
        ADD_FAILURE();
    } catch (const SignInError& error) {
        EXPECT_EQ(error.message(), "No connection. Check the network and try again.");
    }
}

}
}
