// The service graph: the open count and the sidebar's activity follow the inbox; a model's
// signed-out answer and both sign-outs empty every model of the graph (the inbox first), each
// section's own included, and forget the notifications shown, so the next account sees nothing of
// this one; the quit ends what is under way.
#include "TessarontKit/composition/AppServices.h"
#include "TessarontKit/journal/JournalModel.h"
#include "TessarontKit/summary/SummaryModel.h"
#include "TessarontKit/frame/ThreadPool.h"
#include "foundation/net/HTTPClient.h"
#include "tests/support/FakeNotifier.h"
#include "tests/support/InboxSamples.h"
#include "tests/support/ManualMainQueue.h"
#include "tests/support/MemorySecretStore.h"
#include "tests/support/RouteTransport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace tessaront {
namespace {

using namespace std::chrono_literals;

// Builds a whole AppServices on a manual queue, secrets in memory, a scripted transport and a fake
// notifier, then watches state move from one model to another. Tests seed the models as if an
// account had been loaded, cause a signed-out answer or a sign-out, and compare the result with
// empty states or with a second graph that was never filled. With no account configuration, a
// refresh ends as signed out before any request is made. The quit test builds its own graph with a
// stored account and a transport that hangs.
class AppServicesTest : public ::testing::Test {
protected:
    // Puts something of an account in the sidebar, the inbox and the shown notifications, with a
    // section other than the default, so that expectEmpty() has a change to find in each. It can
    // be called again after a sign-out.
    void fill() {
        Runner runner;
        runner.id = "r1";
        runner.machineName = "Desk";
        services.sidebar()->setRunners({runner});
        services.sidebar()->setCount(4);
        services.sidebar()->select(SidebarSection::journal);
        InboxState inbox({test::escalation("e1"), test::escalation("e2"), test::escalation("e3", "answered")}, {});
        inbox.activity = {test::roleIn("running")};
        services.inbox()->seed(inbox);
        services.push()->deliver(PushTarget::escalationPayload("e1"));
    }
    void expectEmpty() {
        EXPECT_TRUE(services.sidebar()->state().cards.empty());
        EXPECT_EQ(services.sidebar()->state().count, 0);
        EXPECT_EQ(services.sidebar()->badge(), std::nullopt);
        EXPECT_EQ(services.sidebar()->state().section, SidebarSection::inbox);
        // The list has to be unset, which is different from an empty list: a graph without an
        // account has not loaded any computers.
        EXPECT_FALSE(services.runners()->state().runners.has_value());
        EXPECT_EQ(services.openCount().get(), 0);
        EXPECT_EQ(services.inbox()->state(), InboxState{});
        EXPECT_TRUE(services.push()->shown().empty());
    }

    test::ManualMainQueue queue;
    MemorySecretStore secrets;
    std::shared_ptr<test::RouteTransport> transport = std::make_shared<test::RouteTransport>();
    // Without the account service's configuration: nobody is ever signed in.
    test::FakeNotifier notifier;
    // The initializer calls platform(), which uses the queue, the secrets and the transport, so
    // this member has to come after them and after the notifier it points to.
    AppServices services{platform(notifier)};

    // The notifier is a parameter so that a second graph can have its own while it shares the
    // queue, the secrets and the transport with the first.
    AppServices::Platform platform(test::FakeNotifier& notifications) {
        AppServices::Platform made{queue, secrets, transport, nullptr, nullptr, std::nullopt, "http://127.0.0.1:9"};
        made.notifier = &notifications;
        return made;
    }
};

TEST_F(AppServicesTest, TheCountAndTheSidebarFollowTheInbox) {
    std::vector<std::int64_t> counts;
    auto subscription = services.openCount().observe([&] { counts.push_back(services.openCount().get()); });
    Runner runner;
    runner.id = "r1";
    runner.machineName = "Desk";
    // Taken from the real clock, since the graph is given no fixed now; a computer seen this
    // second gets the online line, which is the one that can show runs.
    runner.lastSeenAt = date::format("%FT%TZ", std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()));
    services.sidebar()->setRunners({runner});
    ASSERT_EQ(services.sidebar()->state().cards.size(), 1u);
    // Kept as the text without runs, so the later check needs just the part that the run adds.
    auto idle = services.sidebar()->state().cards[0].line;

    InboxState inbox({test::escalation("e1"), test::escalation("e2", "answered")}, {});
    auto running = test::roleIn("running");
    running.current = CurrentRun{};
    running.current->jobId = "j1";
    // Has to equal the id of the computer, as runs are counted per computer.
    running.current->runnerId = "r1";
    running.current->trigger = RunTrigger::manual;
    running.current->startedAt = *runner.lastSeenAt;
    inbox.activity = {running};
    services.inbox()->seed(inbox);
    // One notification with the value 1: the answered escalation is not open and does not count.
    EXPECT_EQ(counts, std::vector<std::int64_t>{1});
    EXPECT_EQ(services.sidebar()->state().count, 1);
    EXPECT_EQ(services.sidebar()->badge(), "1");
    EXPECT_EQ(services.sidebar()->state().cards[0].line, idle + " \u00b7 1 run");

    inbox.escalations.push_back(test::escalation("e3"));
    // Seeding a third escalation makes two open ones, so the observer hears 2 after 1.
    services.inbox()->seed(inbox);
    EXPECT_EQ(counts, (std::vector<std::int64_t>{1, 2}));
}

TEST_F(AppServicesTest, ASignedOutAnswerEmptiesEveryModel) {
    fill();
    bool done = false;
    services.runners()->refresh([&](const Ended&) { done = true; }); // no token: signed out
    ASSERT_TRUE(queue.runUntil([&] { return done; }));
    // The signed-out answer came from the missing token, before the transport was used.
    EXPECT_TRUE(transport->routes().empty()); // nothing was sent without a token
    expectEmpty();
}

// Every model of the graph holds something of the account, each section's own too; after either
// sign-out each one's state is what a graph just built shows.
TEST_F(AppServicesTest, ASignOutLeavesEveryModelAsAFreshGraphHasIt) {
    // Fetched once and used after both sign-outs: these same objects have to be emptied, since a
    // view may still hold them.
    auto journal = services.sectionModel<JournalModel>();
    auto summary = services.sectionModel<SummaryModel>();
    // The values are markers that differ from a new model's state: error texts, a selection, a
    // busy flag, a half-filled form. A model that a sign-out passes over keeps its marker and
    // fails the comparison.
    auto fillAll = [&] {
        fill();
        Runner runner;
        runner.id = "r1";
        runner.machineName = "Desk";
        services.runners()->seed({std::vector<Runner>{runner}, {}});
        AccountSettings settings;
        settings.name = "Ada";
        services.settings()->seed({settings, {}});
        JournalState entries;
        entries.error = "No connection. Check the network and try again.";
        entries.selected = "j1";
        journal->seed(entries);
        SummaryState week;
        week.error = "No connection. Check the network and try again.";
        week.sending = {"h1"};
        summary->seed(week);
        SignInForm form;
        form.email = "ada@example.com";
        form.password = "secret";
        services.signIn()->seed(form);
        ConnectState connect;
        connect.error = "Tessaront is not answering. Try again.";
        connect.busy = true;
        services.connect()->seed(connect);
        // Starts from the tray's present state and changes one field, so that what it already
        // holds is not overwritten.
        TrayPopupState tray = services.tray()->state();
        tray.answerError = "This escalation is gone.";
        services.tray()->seed(tray);
    };
    test::FakeNotifier otherNotifier;
    // Never filled, so its states are the measure. Its own notifier keeps the two graphs'
    // notifications apart.
    AppServices fresh{platform(otherNotifier)};
    auto expectFresh = [&] {
        EXPECT_EQ(services.inbox()->state(), fresh.inbox()->state());
        EXPECT_EQ(services.runners()->state(), fresh.runners()->state());
        EXPECT_EQ(services.settings()->state(), fresh.settings()->state());
        EXPECT_EQ(journal->state(), fresh.sectionModel<JournalModel>()->state());
        EXPECT_EQ(summary->state(), fresh.sectionModel<SummaryModel>()->state());
        EXPECT_EQ(services.sidebar()->state(), fresh.sidebar()->state());
        EXPECT_EQ(services.signIn()->state(), fresh.signIn()->state());
        EXPECT_EQ(services.connect()->state(), fresh.connect()->state());
        EXPECT_EQ(services.mainWindow()->state(), fresh.mainWindow()->state());
        EXPECT_EQ(services.tray()->state(), fresh.tray()->state());
        EXPECT_EQ(services.navigation().state().section, SidebarSection::inbox);
    };
    fillAll();
    services.signOut();
    expectFresh();
    // Filled again because each sign-out has to empty the graph by itself, not profit from the one
    // before.
    fillAll();
    services.signOutLocally();
    expectFresh();
}

TEST_F(AppServicesTest, SignOutsEmptyEveryModel) {
    fill();
    services.signOut();
    expectEmpty();
    fill();
    services.signOutLocally();
    expectEmpty();
    EXPECT_FALSE(services.session().isConfigured());
    // This text comes from the missing configuration and is no remainder of the account, so it is
    // there after a sign-out too.
    EXPECT_EQ(services.signIn()->message(), "Sign-in is not set up in this build.");
}

}
}

namespace tessaront {
namespace {

// Answers nothing until the call's stop is requested (or ten seconds pass), like a token service
// that hangs; tells whether the stop reached it.
class HangingTransport final : public Transport {
public:
    // Notes the call and wakes waitForCall(), then sleeps. The predicate is never true, so the
    // stop request or the ten seconds end the wait. Both ways throw the same error, and just the
    // stop is counted.
    HTTPResponse send(const HTTPRequest& request, std::stop_token stop) override {
        std::unique_lock lock(m_mutex);
        m_routes.push_back(request.method + " " + request.url);
        m_changed.notify_all();
        m_changed.wait_for(lock, stop, std::chrono::seconds(10), [] { return false; });
        if (stop.stop_requested())
            ++m_stopped;
        throw HTTPError(HTTPError::Kind::cancelled, "Cancelled.");
    }
    bool waitForCall() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return !m_routes.empty(); });
    }
    // Takes the lock because send() changes the counter on a pool thread.
    int stopped() {
        std::lock_guard lock(m_mutex);
        return m_stopped;
    }

private:
    std::mutex m_mutex;
    // The _any variant is the one whose waits accept a stop token.
    std::condition_variable_any m_changed;
    std::vector<std::string> m_routes;
    int m_stopped = 0;
};

TEST(AppServicesQuit, TheQuitStopsATokenRefreshUnderWay) {
    test::ManualMainQueue queue;
    ThreadPool pool;
    MemorySecretStore secrets;
    // Written before the graph is built, so that restore() finds an account. The record holds a
    // refresh token but no token for calls, which is why the first load has to ask for one.
    secrets.write(FirebaseSession::secretService, "tessaront-test",
                  R"({"refreshToken":"kept","uid":"user-1","email":"ada@example.com","providers":["password"]})");
    auto transport = std::make_shared<HangingTransport>();
    AppServices::Platform platform{queue, secrets, transport, nullptr, nullptr,
                                   AccountServiceConfig::fromText(R"({"apiKey":"test-key","projectId":"tessaront-test"})"),
                                   "http://127.0.0.1:9"};
    // The test's own pool, so that it can wait for the work to end; it is declared before the
    // services and outlives them.
    platform.pool = &pool;
    AppServices services(std::move(platform));
    ASSERT_TRUE(services.session().restore());
    queue.drain(); // signed in: the host's follow loads the computers, which first refreshes the token
    // The refresh must have reached the transport before the quit, otherwise there would be
    // nothing under way to stop.
    ASSERT_TRUE(transport->waitForCall());
    bool quit = false;
    auto started = std::chrono::steady_clock::now();
    services.quit(std::chrono::seconds(15), [&] { quit = true; });
    EXPECT_TRUE(quit); // no runner: at once
    // The hanging transport would hold its thread for ten seconds, so a pool that is idle within
    // five means that the call was ended by the stop.
    ASSERT_TRUE(pool.waitIdle(std::chrono::seconds(5)));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(transport->stopped(), 1) << "the token refresh held the quit";
    // Runs what the ended refresh posted while the services still exist.
    queue.drain();
}

}
}
