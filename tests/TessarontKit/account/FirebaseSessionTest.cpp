// The account session against the real account service emulator (firebase-tools), a stand-in
// Google authorization server and the real keyring, all on loopback in a network of the test
// program's own: the error strings the service answers, sign-up and sign-in, the kept ID token
// and its refresh, a disabled account, a restart, linking methods, the Google loopback flow,
// Sign in with Apple, password and email changes, and the cloud calls made with the token.
#include "AccountPeers.h"

#include "TessarontKit/account/FirebaseSession.h"
#include "TessarontKit/settings/SettingsModel.h"
#include "TessarontKit/account/SignInError.h"
#include "TessarontKit/inbox/InboxRepository.h"
#include "TessarontKit/service/URLText.h"
#include "foundation/secrets/KeychainSecretStore.h"
#include "tests/support/FakeCloud.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ManualMainQueue.h"
#include "tests/support/MemorySecretStore.h"

#include "TessarontKit/frame/ThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>

namespace tessaront {
namespace {

using namespace std::chrono_literals;
using test::AccountEmulator;

// Registered while the program's statics are initialised, so the environment is set up before the
// first test runs. GoogleTest takes ownership of the object; the pointer exists just to have a
// declaration that makes the call. The fixture asks the same class whether the isolation took
// effect.
const auto* loopbackOnly = testing::AddGlobalTestEnvironment(new test::LoopbackOnlyNetwork(__FILE__));

std::string uniqueEmail(std::string_view who) {
    static std::atomic<int> serial = 0;
    return std::string(who) + "-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + "@example.test";
}

// Counts the requests that go out, by the last part of their path, and can hold the token
// refreshes until released.
class RecordingTransport final : public Transport {
public:
    // A request is recorded before it goes out, so waitFor can see a refresh that is still held,
    // and a request that later fails is counted too. The mutex is released before the inner send,
    // so that requests of several threads can overlap and a slow one does not block count or
    // holdRefreshes.
    HTTPResponse send(const HTTPRequest& request, std::stop_token stop) override {
        auto parts = URLText::parse(request.url);
        // An address ending in /v1/token?key=k is recorded as "token", since the query is no part
        // of the path. Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole
        // path is kept. An address that does not parse is recorded as it is.
        auto name = parts ? parts->path.substr(parts->path.rfind('/') + 1) : request.url;
        {
            std::unique_lock lock(m_mutex);
            m_calls.push_back(name);
            m_changed.notify_all();
            // The wait gives up the mutex while it sleeps, so the test can still count calls and
            // lift the hold. With no hold the predicate is true at once. After 20 seconds the
            // request goes out anyway, so a failed test ends instead of hanging.
            if (name == "token")
                m_changed.wait_for(lock, 20s, [this] { return !m_holdRefreshes; });
        }
        return m_inner.send(request, stop);
    }
    std::size_t count(std::string_view name) const {
        std::lock_guard lock(m_mutex);
        return std::size_t(std::count(m_calls.begin(), m_calls.end(), name));
    }
    // Held sends and waitFor sleep on the same condition variable; each wakes and checks its own
    // predicate, hence notify_all rather than notify_one.
    void holdRefreshes(bool hold) {
        std::lock_guard lock(m_mutex);
        m_holdRefreshes = hold;
        m_changed.notify_all();
    }
    // Calls made before this one count as well, because the record is not cleared between steps.
    // False means that 20 seconds passed without reaching the count.
    bool waitFor(std::string_view name, std::size_t count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 20s, [&] {
            return std::size_t(std::count(m_calls.begin(), m_calls.end(), name)) >= count;
        });
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_calls;
    bool m_holdRefreshes = false;
    // Used without the mutex, from whichever threads the sessions send on.
    HTTPClientTransport m_inner;
};

// A browser that follows the authorize address to its redirect, as a browser with a signed-in
// Google user does; it may alter the redirect, or deny consent, or never come back.
class StandInBrowser final : public BrowserOpener {
public:
    enum class Behaviour { follow, wrongState, deny, stayAway };
    Behaviour behaviour = Behaviour::follow;
    std::vector<std::string> opened;

    // The whole trip runs on the calling thread: it asks the authorization server, reads the
    // redirect and calls the session's listener. The listener has to answer before this method
    // returns, so it must be accepting connections by the time the browser is opened.
    void open(const std::string& url) override {
        opened.push_back(url);
        auto items = URLText::queryItems(URLText::parse(url)->query.value_or(""));
        auto redirect = *URLText::queryItemValue("redirect_uri", items);
        auto state = *URLText::queryItemValue("state", items);
        std::string target;
        switch (behaviour) {
        case Behaviour::stayAway:
            // The address has been recorded but no callback is made, so the flow can end just by
            // its wait running out or by a cancel.
            return;
        case Behaviour::deny:
            // The refusal is built here without asking the server. It carries the attempt's true
            // state, so the session can tell a refusal of this attempt from a stray request.
            target = redirect + "?error=access_denied&state=" + URLText::encodeQueryComponent(state);
            break;
        case Behaviour::follow:
        case Behaviour::wrongState: {
            HTTPRequest authorize;
            authorize.url = url;
            auto answer = HTTPClient().send(authorize);
            // The redirect must be seen, not followed, because the wrongState case alters it
            // first. A failed assertion returns from this method alone; the test that opened the
            // browser goes on.
            ASSERT_EQ(answer.status, 302) << answer.body;
            target = *answer.headers.find("Location");
            if (behaviour == Behaviour::wrongState) {
                // Six is the length of "state=", so this is the first character of the value. An
                // 'A' becomes 'B' and anything else becomes 'A', so the state differs for certain
                // while its length stays the same.
                auto at = target.find("state=") + 6;
                target[at] = target[at] == 'A' ? 'B' : 'A';
            }
            break;
        }
        }
        HTTPRequest callback;
        callback.url = target;
        auto page = HTTPClient().send(callback);
        // The listener refuses a callback without this attempt's state and a code.
        EXPECT_EQ(page.status, behaviour == Behaviour::follow ? 200 : 400);
    }
};

// Hands back a callback address with a made-up Apple ID token for the attempt's state.
class StandInAppleBrowser final : public AppleBrowser {
public:
    std::string subject = "apple-user-1";
    bool alterState = false;
    // Unlike the Google browser this one has no listener to call: the callback address is the
    // return value, and it comes back at once without any network traffic.
    std::string open(const std::string& authorizeURL, const CancellationToken&) override {
        auto items = URLText::queryItems(URLText::parse(authorizeURL)->query.value_or(""));
        auto state = *URLText::queryItemValue("state", items);
        if (alterState)
            state += "x";
        // The emulator takes an ID token as plain JSON claims.
        std::string token = R"({"sub":")" + subject + R"(","email":")" + subject + R"(@privaterelay.example.test"})";
        // The token is JSON with quotes, braces and an @, and has to be encoded to survive as one
        // query item.
        return std::string(AppleWebSignIn::callbackScheme) + "://auth?state=" + URLText::encodeQueryComponent(state) +
               "&id_token=" + URLText::encodeQueryComponent(token);
    }
};

// The sessions of one test share its emulator, transport, clocks and keyring entry, so a further
// newSession can play a second account or the same program after a restart. Nothing but the
// keyring outlives a test, and TearDown clears the entry there.
class SessionTest : public testing::Test {
protected:
    // A skip here leaves out the test body, but GoogleTest still calls TearDown, which therefore
    // has to cope with a null emulator.
    void SetUp() override {
        if (!test::LoopbackOnlyNetwork::isolated())
            GTEST_SKIP() << "needs a network namespace of its own (root)";
        emulator = std::make_unique<AccountEmulator>();
    }

    // The order matters: the sessions go first because they use the other members, then the
    // keyring entry while the emulator can still name its project, then the peer processes. The
    // last check fails the test if a peer was left running.
    void TearDown() override {
        if (!emulator)
            return;
        sessions.clear();
        try {
            // A failure of the keyring is swallowed here so that the two peers are still shut
            // down.
            secrets.remove(FirebaseSession::secretService, emulator->projectId());
        } catch (const std::exception&) {
        }
        google.reset();
        emulator.reset();
        EXPECT_TRUE(test::runningAccountPeers().empty());
    }

    // A test that uses Google has to set google before this call, since the issuer is copied into
    // the configuration here. The returned reference stays valid when more sessions are added,
    // because the vector holds pointers, and ends with sessions.clear().
    FirebaseSession& newSession(std::optional<AccountServiceConfig> config = std::nullopt) {
        FirebaseSession::Services services{transport, secrets, queue};
        services.browser = &browser;
        services.apple = &apple;
        services.clock = &clock;
        // The offset is read at each call, so a test can move the time after the session was
        // built. It is added to the real time because the emulator, a separate process, dates its
        // tokens by the real clock.
        services.wallClock =
            WallClock([this] { return std::chrono::system_clock::now() + wallOffset; }, *date::locate_zone("UTC"));
        sessions.push_back(
            std::make_unique<FirebaseSession>(config ? config : emulator->config(google ? google->issuer() : ""), services));
        return *sessions.back();
    }

    // The uid is read straight after the call, before the main queue has run. If no user is signed
    // in, value() throws and fails the test at this point.
    std::string signUp(FirebaseSession& session, const std::string& email, const std::string& password = "secret12") {
        session.createAccount(email, password, {});
        return session.currentUser().value().uid;
    }

    std::unique_ptr<AccountEmulator> emulator;
    std::unique_ptr<test::GoogleStandIn> google;
    // Shared by the sessions of a test, so its counts are totals over all of them.
    std::shared_ptr<RecordingTransport> transport = std::make_shared<RecordingTransport>();
    KeychainSecretStore secrets;
    // Work posted to it waits until a test drains it, which lets a test tell what changes at once
    // from what observers learn later.
    test::ManualMainQueue queue;
    // Drives the waits of the sign-in flow; it is separate from the wall clock that decides
    // whether a token has expired.
    test::ManualClock clock;
    StandInBrowser browser;
    StandInAppleBrowser apple;
    std::chrono::seconds wallOffset{0};
    // Declared last and so destroyed first, before the browsers, the clock, the queue and the
    // keyring store that the sessions refer to.
    std::vector<std::unique_ptr<FirebaseSession>> sessions;
};

// Every error string the table maps, as the emulator really answers it, with the code the
// table gives it and the message the screens show.
TEST_F(SessionTest, TheServiceErrorStringsAreThoseOfTheTable) {
    // The client is called directly, below the session, because the session replaces the service's
    // words with its own messages.
    AccountServiceClient client(emulator->config(), transport);
    auto email = uniqueEmail("errors");
    auto mine = client.signUp(email, "secret12");
    auto other = client.signUp(uniqueEmail("other"), "secret12");
    std::string googleToken = R"({"sub":"google-shared-1","email":"shared@example.test"})";
    ProviderCredential googleCredential{"google.com", googleToken, std::nullopt, std::nullopt};
    client.signInWithIdp(googleCredential, other.idToken); // this Google identity belongs to the other account

    // The cases run in this order and share the accounts made above. The one that disables the
    // first account has to stay behind those that need it enabled, and the refresh case after it,
    // as well as the session's sign-in below the loop, rely on it being disabled.
    struct Case {
        const char* name;
        std::function<void()> provoke;
        const char* word;
        int code;
        const char* message;
    } cases[] = {
        {"wrong password", [&] { client.signInWithPassword(email, "wrong-password"); }, "INVALID_PASSWORD", 17009,
         "The email or password is wrong."},
        {"unknown email", [&] { client.signInWithPassword(uniqueEmail("nobody"), "secret12"); }, "EMAIL_NOT_FOUND", 17011,
         "The email or password is wrong."},
        {"taken email", [&] { client.signUp(email, "secret12"); }, "EMAIL_EXISTS", 17007,
         "This email already has an account. Sign in instead."},
        {"invalid email", [&] { client.signUp("not-an-address", "secret12"); }, "INVALID_EMAIL", 17008,
         "Enter an email address."},
        {"weak password", [&] { client.signUp(uniqueEmail("weak"), "12345"); }, "WEAK_PASSWORD", 17026,
         "Use at least 6 characters for the password."},
        {"wrong password with improved email privacy", [&] {
             emulator->setImprovedEmailPrivacy(true);
             // The sign-in below leaves the lambda by an exception, so the setting is put back by
             // a destructor. Left on, it would change the answers that later cases get.
             struct Off { AccountEmulator& e; ~Off() { e.setImprovedEmailPrivacy(false); } } off{*emulator};
             client.signInWithPassword(email, "wrong-password");
         }, "INVALID_LOGIN_CREDENTIALS", 17004, "The email or password is wrong."},
        {"a Google sign-in of another account", [&] { client.signInWithIdp(googleCredential, mine.idToken); },
         "FEDERATED_USER_ID_ALREADY_LINKED", 17025, "This sign-in already belongs to another Tessaront account."},
        {"a broken refresh token", [&] { client.refresh("not-a-refresh-token"); }, "INVALID_REFRESH_TOKEN", 17017,
         "Could not sign in. Try again."},
        {"disabled account", [&] {
             emulator->disable(mine.uid);
             client.signInWithPassword(email, "secret12");
         }, "USER_DISABLED", 17005, "This account is turned off."},
        {"refresh of a disabled account", [&] { client.refresh(mine.refreshToken); }, "USER_DISABLED", 17005,
         "This account is turned off."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.provoke();
            // Not fatal, so the remaining cases still run. An exception of another type is not
            // caught here and ends the test as a failure.
            ADD_FAILURE() << "no error";
        } catch (const AccountServiceError& error) {
            EXPECT_EQ(error.serviceWord(), c.word);
            EXPECT_EQ(error.code(), c.code);
            EXPECT_EQ(signInErrorMessage(error.code()), c.message);
            // The error text must not repeat the password that was sent.
            EXPECT_EQ(error.message().find("secret12"), std::string::npos);
        }
    }

    // The session shows them in its own words; no connection is the network error.
    auto& session = newSession();
    try {
        session.signIn(email, "secret12", {});
        ADD_FAILURE();
    } catch (const SignInError& error) {
        EXPECT_EQ(error.message(), "This account is turned off.");
    }
    auto unreachable = emulator->config();
    // No listener is expected on this loopback port, so the connection is refused instead of
    // running into a timeout.
    unreachable.identityToolkitBase = "http://127.0.0.1:1/identitytoolkit.googleapis.com/v1";
    auto& offline = newSession(unreachable);
    try {
        offline.signIn(email, "secret12", {});
        ADD_FAILURE();
    } catch (const SignInError& error) {
        EXPECT_EQ(error.message(), "No connection. Check the network and try again.");
    }
}

TEST_F(SessionTest, SignUpSignInAndTheKeptToken) {
    auto& session = newSession();
    std::vector<std::optional<SignedInUser>> seen;
    // The observer gets no value and reads the property itself. Subscribing does not call it: the
    // one entry expected below is the sign-up. The subscription is kept in a variable for the
    // whole test so that it stays active.
    auto subscription = session.observeUser([&] { seen.push_back(session.user().get()); });
    auto email = uniqueEmail("ada");
    // The address goes in with spaces and a newline around it and must be stored without them, as
    // the comparison with the bare email shows.
    auto uid = signUp(session, "  " + email + "\n");
    queue.drain();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (SignedInUser{uid, email, {"password"}}));

    // The sign-up answer already brought a token, so two cached requests give the same one and no
    // refresh goes out.
    auto first = session.idToken(TokenRefresh::cached, {});
    EXPECT_EQ(session.idToken(TokenRefresh::cached, {}), first);
    EXPECT_EQ(transport->count("token"), 0u);
    EXPECT_TRUE(session.idToken(TokenRefresh::forced, {}));
    EXPECT_EQ(transport->count("token"), 1u);
    // Close to its expiry the token is renewed without being asked to.
    wallOffset = 3600s - FirebaseSession::expiryMargin;
    EXPECT_TRUE(session.idToken(TokenRefresh::cached, {}));
    EXPECT_EQ(transport->count("token"), 2u);

    // Signing out has to reach three places: observers see an empty user, a cached token request
    // gives nothing, and the stored entry is gone, so a restart could not bring the user back.
    session.signOut();
    queue.drain();
    EXPECT_EQ(seen.back(), std::nullopt);
    EXPECT_EQ(session.idToken(TokenRefresh::cached, {}), std::nullopt);
    EXPECT_FALSE(secrets.read(FirebaseSession::secretService, emulator->projectId()));

    session.signIn(email + "\t", "secret12", {});
    queue.drain();
    EXPECT_EQ(session.user().get()->uid, uid);
    // One notification each for the sign-up, the sign-out and the sign-in; the token refreshes in
    // between must add none.
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(SessionTest, OneRefreshRunsAtATimeHoweverManyAsk) {
    auto& session = newSession();
    signUp(session, uniqueEmail("many"));
    wallOffset = 2h; // the kept token has expired
    // The hold is set before the threads start, so the first refresh stays in flight while the
    // other callers arrive.
    transport->holdRefreshes(true);
    std::vector<std::optional<std::string>> tokens(8);
    {
        // The threads live in an inner block: leaving it joins them, so the results are complete
        // when they are compared. Each thread writes its own element of a vector that is not
        // resized, so the writes need no lock.
        std::vector<std::jthread> callers;
        for (std::size_t i = 0; i < tokens.size(); ++i)
            callers.emplace_back([&, i] { tokens[i] = session.idToken(TokenRefresh::cached, {}); });
        ASSERT_TRUE(transport->waitFor("token", 1));
        transport->holdRefreshes(false);
    }
    // One refresh must serve all eight callers, whether they joined it in flight or came just
    // after it.
    EXPECT_EQ(transport->count("token"), 1u);
    for (const auto& token : tokens)
        EXPECT_EQ(token, tokens[0]);
    EXPECT_TRUE(tokens[0]);
}

TEST_F(SessionTest, ARefusedRefreshAfterTheAccountIsDisabledSignsOut) {
    auto& session = newSession();
    auto uid = signUp(session, uniqueEmail("off"));
    queue.drain();
    emulator->disable(uid);
    // Forced, because a cached request would hand out the token still kept and not ask the
    // service. The refusal comes back as an empty result, not as an exception.
    EXPECT_EQ(session.idToken(TokenRefresh::forced, {}), std::nullopt);
    // The sign-out is visible here before the queue has run; the observable user is checked after
    // draining it.
    EXPECT_FALSE(session.currentUser());
    queue.drain();
    EXPECT_FALSE(session.user().get());
    EXPECT_FALSE(secrets.read(FirebaseSession::secretService, emulator->projectId()));

    // Through the API client: the cloud refuses, the forced refresh is refused, signed out.
    auto& again = newSession();
    signUp(again, uniqueEmail("later"));
    test::FakeCloud cloud;
    // The cloud refuses whatever token it gets, which drives the client to ask for a forced
    // refresh. As the account is disabled by then, that refresh is refused too, and the caller
    // gets signedOut instead of a plain refusal.
    cloud.setUserTokenCheck([](const std::string&) { return false; });
    ApiClient api(cloud.url(), std::make_shared<HTTPClientTransport>(), again.tokenSource());
    emulator->disable(again.currentUser()->uid);
    try {
        InboxRepository(api).activity();
        ADD_FAILURE();
    } catch (const ApiError& error) {
        EXPECT_EQ(error.kind(), ApiError::Kind::signedOut);
    }
    EXPECT_FALSE(again.currentUser());
}

TEST_F(SessionTest, ARestartKeepsTheUserSignedIn) {
    std::string uid;
    {
        auto& session = newSession();
        uid = signUp(session, uniqueEmail("kept"));
        // The session is destroyed without a sign-out, as when the program ends, so its keyring
        // entry must remain. The reference above is dead from here on, which is why the uid was
        // copied to the outer variable.
        sessions.clear();
    }
    auto stored = secrets.read(FirebaseSession::secretService, emulator->projectId());
    ASSERT_TRUE(stored);
    auto& restarted = newSession();
    // Building a session does not sign anyone in; the stored entry takes effect when restore is
    // called.
    EXPECT_FALSE(restarted.currentUser());
    EXPECT_TRUE(restarted.restore());
    queue.drain();
    EXPECT_EQ(restarted.user().get()->uid, uid);
    auto token = restarted.idToken(TokenRefresh::cached, {});
    ASSERT_TRUE(token);
    // The emulator is asked directly whether it accepts the token and whose it is, so a token that
    // merely exists does not pass.
    auto lookup = emulator->rest("lookup", {{"idToken", *token}});
    EXPECT_EQ(lookup.status, 200);
    EXPECT_EQ(nlohmann::json::parse(lookup.body)["users"][0]["localId"], uid);
}

TEST_F(SessionTest, LinkingThenUnlinkingGoogle) {
    // Set before the session is made, since newSession reads the issuer. Both sessions of this
    // test use this one server and so meet the same Google identity.
    google = std::make_unique<test::GoogleStandIn>("linked@example.test");
    auto& session = newSession();
    signUp(session, uniqueEmail("link"));
    session.connect("google.com", {});
    EXPECT_EQ(session.currentUser()->providers, (std::vector<std::string>{"password", "google.com"}));
    queue.drain();
    EXPECT_EQ(session.user().get()->providers.size(), 2u);

    // The same Google identity cannot join a second account.
    auto& second = newSession();
    signUp(second, uniqueEmail("second"));
    try {
        second.connect("google.com", {});
        ADD_FAILURE();
    } catch (const SignInError& error) {
        EXPECT_EQ(error.message(), "This sign-in already belongs to another Tessaront account.");
    }

    // Once Google is gone the password is the sole method left, so the next removal has to be
    // refused: it would leave an account nobody can sign in to.
    session.remove("google.com", {});
    EXPECT_EQ(session.currentUser()->providers, std::vector<std::string>{"password"});
    try {
        session.remove("password", {});
        ADD_FAILURE();
    } catch (const SignInError& error) {
        EXPECT_EQ(error.message(), "Keep at least one way to sign in.");
    }
    browser.behaviour = StandInBrowser::Behaviour::deny;
    // Connecting treats a denied consent as nothing done, whereas signInWithGoogle reports the
    // same denial as CancelledError.
    EXPECT_NO_THROW(session.connect("google.com", {})); // a refused consent links nothing
    EXPECT_EQ(session.currentUser()->providers, std::vector<std::string>{"password"});

    // The Apple method goes through the web flow.
    session.connect("apple.com", {});
    EXPECT_EQ(session.currentUser()->providers, (std::vector<std::string>{"password", "apple.com"}));
}

TEST_F(SessionTest, GoogleLoopbackSignInEndToEnd) {
    google = std::make_unique<test::GoogleStandIn>("google-user@example.test");
    auto& session = newSession();
    session.signInWithGoogle({});
    auto user = session.currentUser();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->email, "google-user@example.test");
    EXPECT_EQ(user->providers, std::vector<std::string>{"google.com"});
    ASSERT_EQ(browser.opened.size(), 1u);
    auto items = URLText::queryItems(*URLText::parse(browser.opened[0])->query);
    // The address must announce a SHA-256 code challenge, so that the code in the redirect is of
    // use just to the one who holds the matching verifier.
    EXPECT_EQ(URLText::queryItemValue("code_challenge_method", items), "S256");
    // Just the start is compared, because the listener's port is not known to the test.
    EXPECT_TRUE(URLText::queryItemValue("redirect_uri", items)->starts_with("http://127.0.0.1:"));
    EXPECT_EQ(URLText::queryItemValue("state", items)->size(), 43u);
}

TEST_F(SessionTest, GoogleSignInWithAWrongStateOrADeniedConsent) {
    google = std::make_unique<test::GoogleStandIn>("google-user@example.test");
    auto& session = newSession();
    // The server issues a real code, but the state that comes back is not the one sent, so the
    // code must not be used and the person sees a failure. A denial, tried next on the same
    // session, is the person's own choice and ends as cancelled.
    browser.behaviour = StandInBrowser::Behaviour::wrongState;
    try {
        session.signInWithGoogle({});
        ADD_FAILURE();
    } catch (const SignInError& error) {
        EXPECT_EQ(error.message(), "Could not sign in with Google. Try again.");
    }
    browser.behaviour = StandInBrowser::Behaviour::deny;
    EXPECT_THROW(session.signInWithGoogle({}), CancelledError);
    EXPECT_FALSE(session.currentUser());
}

TEST_F(SessionTest, GoogleSignInEndsWithItsMessageAfterItsWaitAndAsCancelledOnACancel) {
    google = std::make_unique<test::GoogleStandIn>("google-user@example.test");
    auto& session = newSession();
    browser.behaviour = StandInBrowser::Behaviour::stayAway;
    // Read while the flow may still be running, hence atomic. The message is a plain string
    // because it is read after the join.
    std::atomic<bool> ended = false;
    std::string message;
    // The sign-in blocks until it ends, so it runs on a thread of its own while the test moves the
    // clock.
    std::jthread flow([&] {
        try {
            session.signInWithGoogle({});
        } catch (const SignInError& error) {
            message = std::string(error.message());
        }
        ended = true;
    });
    // Time is moved once the flow has settled on the clock; moved earlier, the step could fall
    // before the wait began and not count towards it.
    ASSERT_TRUE(clock.settle(1));
    // The two steps enclose the limit: one second before it the flow must still be waiting, and
    // the last second ends it.
    clock.advance(GoogleSignIn::defaultWait - 1s);
    ASSERT_TRUE(clock.settle(1));
    EXPECT_FALSE(ended);
    clock.advance(1s);
    flow.join();
    // A browser that never came back is no cancel by the person: the screen says something.
    EXPECT_EQ(message, "Could not sign in with Google. Try again.");

    CancellationSource source;
    std::atomic<bool> stopped = false;
    std::jthread second([&] {
        try {
            session.signInWithGoogle(source.token());
        } catch (const CancelledError&) {
            stopped = true;
        }
    });
    ASSERT_TRUE(clock.settle(1));
    // The clock is not moved this time, so it is the cancel itself that wakes the flow.
    source.cancel();
    second.join();
    EXPECT_TRUE(stopped);
}

TEST_F(SessionTest, SignInWithAppleOnTheWeb) {
    auto& session = newSession();
    // A callback with a foreign state is refused first, then the same session signs in properly,
    // so a failed attempt leaves nothing behind that blocks the next.
    apple.alterState = true;
    try {
        session.signInWithApple({});
        ADD_FAILURE();
    } catch (const SignInError& error) {
        EXPECT_EQ(error.message(), "Could not sign in with Apple. Try again.");
    }
    apple.alterState = false;
    session.signInWithApple({});
    EXPECT_EQ(session.currentUser()->providers, std::vector<std::string>{"apple.com"});
}

TEST_F(SessionTest, PasswordAndEmailChanges) {
    auto& session = newSession();
    auto email = uniqueEmail("change");
    signUp(session, email);
    session.setPassword("new-secret-1", {});
    // The tokens the service issued with the change are the ones kept.
    EXPECT_EQ(emulator->rest("lookup", {{"idToken", *session.idToken(TokenRefresh::cached, {})}}).status, 200);
    session.signOut();
    // The old password must fail before the new one is tried, which shows that the service
    // replaced it.
    EXPECT_THROW(session.signIn(email, "secret12", {}), SignInError);
    session.signIn(email, "new-secret-1", {});

    auto newEmail = uniqueEmail("moved");
    session.changeEmail(" " + newEmail + " ", {});
    bool mailed = false;
    auto codes = emulator->oobCodes();
    // The emulator lists the codes it would have mailed. The entry is found under the old address,
    // since that still belongs to the account, and this too must have been reached with a padded
    // new address.
    for (const auto& code : codes["oobCodes"])
        mailed = mailed || (code["requestType"] == "VERIFY_AND_CHANGE_EMAIL" && code["email"] == email);
    EXPECT_TRUE(mailed) << codes.dump();
    EXPECT_EQ(session.currentUser()->email, email); // until the link is opened

    // An Apple-only account gains email and password by setting one.
    auto& appleOnly = newSession();
    appleOnly.signInWithApple({});
    // The account already has an address from the Apple token, so the password is added to it and
    // "password" joins the list behind "apple.com".
    appleOnly.setPassword("apple-secret-1", {});
    EXPECT_EQ(appleOnly.currentUser()->providers, (std::vector<std::string>{"apple.com", "password"}));
}

TEST_F(SessionTest, CloudCallsCarryTheCurrentIdToken) {
    test::FakeCloud cloud;
    // The fake cloud asks the emulator whether a token is a current one of its accounts.
    cloud.setUserTokenCheck([this](const std::string& token) {
        return emulator->rest("lookup", {{"idToken", token}}).status == 200;
    });
    cloud.setAccountSettings(AccountSettings{"Ada", "Europe/Berlin", {true, true, false}});
    auto& session = newSession();
    signUp(session, uniqueEmail("cloud"));
    // The cloud calls get a plain transport of their own, so the recording transport sees the
    // session's traffic alone and its refresh count stays exact.
    ApiClient api(cloud.url(), std::make_shared<HTTPClientTransport>(), session.tokenSource());
    ThreadPool worker;
    int signedOut = 0;
    auto model = SettingsModel::create(AccountRepository(api), WorkContext{queue, worker}, [&] { ++signedOut; });
    bool done = false;
    model->load([&](const Ended&) { done = true; });
    // The model works on the worker and reports through the queue, which this call runs on the
    // test's thread. The flag is therefore set on this thread and needs no lock.
    ASSERT_TRUE(queue.runUntil([&] { return done; }));
    EXPECT_EQ(model->state().settings->name, "Ada");
    EXPECT_NO_THROW(InboxRepository(api).activity());

    // A refused call is repeated once with a newly issued token, which the emulator confirms.
    cloud.failNext(test::FakeCloud::Call::account, 401);
    // Taken just before the refused call, so the check below proves exactly one refresh: with none
    // the refused token would have been sent again.
    auto refreshes = transport->count("token");
    done = false;
    model->update([](AccountSettings& s) { s.timeZone = "UTC"; }, [&](const Ended&) { done = true; });
    ASSERT_TRUE(queue.runUntil([&] { return done; }));
    EXPECT_EQ(model->state().settings->timeZone, "UTC");
    EXPECT_EQ(transport->count("token"), refreshes + 1);
    EXPECT_EQ(signedOut, 0);
    // The text after the check is evaluated on failure alone, so front() is not called on an empty
    // list.
    EXPECT_TRUE(cloud.snapshot().refusals.empty()) << cloud.snapshot().refusals.front();
}

TEST(UnconfiguredSession, SaysSignInIsNotSetUpButStillSendsAReset) {
    test::ManualMainQueue queue;
    MemorySecretStore secrets;
    FirebaseSession session(std::nullopt, {std::make_shared<HTTPClientTransport>(), secrets, queue});
    EXPECT_FALSE(session.isConfigured());
    EXPECT_FALSE(session.restore());
    // Starting a sign-in reports the missing setup, while the calls that change an account first
    // need a signed-in user and so ask for a new sign-in. The reset fails here because no client
    // has been given to it yet.
    struct Case {
        const char* name;
        std::function<void()> run;
        const char* message;
    } cases[] = {
        {"sign in", [&] { session.signIn("a@b.c", "secret12", {}); }, "Sign-in is not set up in this build."},
        {"create", [&] { session.createAccount("a@b.c", "secret12", {}); }, "Sign-in is not set up in this build."},
        {"Google", [&] { session.signInWithGoogle({}); }, "Sign-in is not set up in this build."},
        {"Apple", [&] { session.signInWithApple({}); }, "Sign-in is not set up in this build."},
        {"connect", [&] { session.connect("google.com", {}); }, "Sign in again."},
        {"remove", [&] { session.remove("google.com", {}); }, "Sign in again."},
        {"password", [&] { session.setPassword("12345678", {}); }, "Sign in again."},
        {"email", [&] { session.changeEmail("x@y.z", {}); }, "Sign in again."},
        {"reset without a client", [&] { session.sendPasswordReset("x@y.z", {}); }, "Could not send the link. Try again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.run();
            ADD_FAILURE();
        } catch (const SignInError& error) {
            EXPECT_EQ(error.message(), c.message);
        }
    }
    // Without a configuration a token request gives an empty result and a sign-out does nothing;
    // neither may throw.
    EXPECT_EQ(session.idToken(TokenRefresh::forced, {}), std::nullopt);
    session.signOut();

    test::FakeCloud cloud;
    // The reset goes through the program's own cloud, not the account service, so it works without
    // a configuration and without a token source.
    session.setPasswordReset(PasswordResetClient(ApiClient(cloud.url(), std::make_shared<HTTPClientTransport>(), {})));
    session.sendPasswordReset("a@b.c", {});
    EXPECT_EQ(cloud.snapshot().passwordResets, std::vector<std::string>{"a@b.c"});
    // Nothing was posted during the whole test, because the user never changed.
    EXPECT_EQ(queue.drain(), 0u);
}

TEST(FirebaseSession, SignInMethodsDropTheServicesOwnIdAndRepeats) {
    // The first A and B are kept in their order, the second A is a repeat, and "firebase" is
    // dropped although it occurs once.
    EXPECT_EQ(FirebaseSession::signInMethods({"A", "B", "A", "firebase"}), (std::vector<std::string>{"A", "B"}));
}

}
}
