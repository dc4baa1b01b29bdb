// The connect-this-computer screen's model: when this computer counts as connected, the button,
// the connect road in its order with its failures, the agent-tool rows and the login switch.
#include "TessarontKit/frame/ThreadPool.h"
#include "TessarontKit/computers/ConnectModel.h"
#include "TessarontRunner/loop/Pairing.h"
#include "TessarontKit/computers/LoginItem.h"
#include "TessarontRunner/loop/RunnerLog.h"
#include "tests/support/InlineWorkPool.h"
#include "tests/support/ManualMainQueue.h"
#include "tests/support/MemorySecretStore.h"
#include "tests/support/QuietLog.h"
#include "tests/support/RouteTransport.h"

#include <gtest/gtest.h>

namespace tessaront {
namespace {

using namespace std::chrono_literals;

// Runs a ConnectModel over a RunnerHost and a ComputersModel whose edges are scripted: HTTP
// routes, an in-memory secret store, a login item driven by flags, and a runner start that does
// nothing. Jobs go to a worker pool and their results come back through a main queue that the test
// drains by hand, so a result can be read only after settling, while a change made directly inside
// a call can be read at once. The pairing and start hooks leave their traces in shared fixture
// fields, which the tests compare with the recorded routes. The last test steps a pool by hand
// instead, to stop between two stages of one look.
struct IdleStart final : RunnerStart {
    void start(std::function<void(End)>) override {}
    bool stop(std::chrono::milliseconds) override { return true; }
    bool isBusy() const override { return false; }
    std::optional<std::chrono::system_clock::time_point> lastHeartbeat() const override { return std::nullopt; }
};

// A test sets the flags directly, and enable() then ends in one of three ways: it throws, it
// returns with the item still off, or it turns the item on.
struct FakeLoginItem final : LoginItem {
    bool on = false;
    bool fails = false;
    bool waitsForApproval = false;
    bool enabled() const override { return on; }
    void enable() override {
        // Checked before the approval flag, so a test may leave waitsForApproval set and still get
        // the exception. The throw leaves the item as it was.
        if (fails)
            throw std::runtime_error("The autostart folder is not writable.");
        // With approval pending this returns normally while enabled() stays false, so a caller
        // learns the outcome only by asking enabled() again.
        on = !waitsForApproval;
    }
    void disable() override { on = false; }
};


// Ids go into the JSON unescaped, so they must not contain quotes or backslashes. An empty list
// gives {"runners":[]}, and two ids give two objects with one comma between them.
std::string runnersBody(std::initializer_list<const char*> ids) {
    std::string body = R"({"runners":[)";
    bool first = true;
    for (auto id : ids) {
        // Starting with a std::string makes the whole chain string concatenation; a const char*
        // cannot be added to a literal.
        body += std::string(first ? "" : ",") + R"({"id":")" + id + R"(","machineName":"Desk","platform":"linux","pairedAt":"2026-01-01T00:00:00Z"})";
        first = false;
    }
    return body + "]}";
}

class ConnectModelTest : public ::testing::Test {
protected:
    ConnectModelTest() {
        RunnerHost::Services services{WorkContext{queue, worker}, secrets, log};
        // One agent tool is ready and the other is neither installed nor signed in.
        services.probe = [](std::stop_token) {
            return std::vector<ExecutorStatus>{{Executor::claudeCode, true, true}, {Executor::codex, false, false}};
        };
        services.machineName = [] { return std::string("desk"); };
        // The code is recorded before it is judged, so a refused code still leaves pairedWith
        // filled. FailuresEndTheAttempt relies on that to tell a refused pairing from one that was
        // not tried. Success stores r2, which takes the place of a stored r1.
        services.pair = [this](const std::string& code, const std::string&, const CredentialStore& store) {
            pairedWith = code;
            if (code != "AB2CD3")
                throw PairingError::refused();
            store.save({"http://127.0.0.1:9", "r2", "t2"});
        };
        // Counts the starts that are made, so one connect attempt that made two runners would show
        // as 2.
        services.makeStart = [this](const Credentials&) {
            ++started;
            return std::make_unique<IdleStart>();
        };
        host = RunnerHost::create(services);
        model = ConnectModel::create(WorkContext{queue, worker}, host, runners, item, [this] { ++connected; });
    }
    // The model and the host are let go first, then running jobs finish and the results they
    // posted are run. This has to happen in the destructor body, where the queue, the secrets, the
    // log and the other members still exist.
    ~ConnectModelTest() override {
        model.reset();
        host.reset();
        worker.waitIdle(10s);
        queue.drain();
    }
    // Work bounces between the two sides: a job posts a result, and running that result may submit
    // another job. The limit of 50 rounds keeps work that renews itself from hanging the test; the
    // expectations that follow then judge the state reached.
    void settle() {
        for (int round = 0; round < 50; ++round) {
            worker.waitIdle(10s);
            // Quiet means that a drain found nothing, the worker is idle and a second drain still
            // finds nothing. If the first drain ran something, the other checks are skipped and
            // the next round waits for the worker again.
            if (queue.drain() == 0 && worker.waitIdle(10s) && queue.drain() == 0)
                return;
        }
    }
    // Scripts the answer before asking for it, and returns only after settling, so the caller can
    // read the new list at once.
    void loadRunners(std::initializer_list<const char*> ids) {
        transport->answer("GET /v1/runners", 200, runnersBody(ids));
        runners->refresh();
        settle();
    }

    std::shared_ptr<test::RouteTransport> transport = std::make_shared<test::RouteTransport>();
    test::ManualMainQueue queue;
    ThreadPool worker{3};
    MemorySecretStore secrets;
    test::QuietLog log;
    FakeLoginItem item;
    // Members are initialised in the order they are declared, so transport, queue and worker have
    // to stay above this one.
    std::shared_ptr<ComputersModel> runners = ComputersModel::create(
        ComputerRepository(ApiClient("http://127.0.0.1:9", transport, [](TokenRefresh, const CancellationToken&) { return std::optional<std::string>("id"); })),
        WorkContext{queue, worker}, [] {});
    std::shared_ptr<RunnerHost> host;
    // Declared after what it is created from. The constructor body fills it last and the
    // destructor releases it first.
    std::shared_ptr<ConnectModel> model;
    std::string pairedWith;
    int started = 0;
    int connected = 0;
};

// Being connected takes two facts: a runner id stored here and the same id in the account's loaded
// list. With r1 stored, an unloaded list and a list of r7 alone both give false, and r7 with r1
// gives true.
TEST_F(ConnectModelTest, ConnectedOnlyWhenTheStoredRunnerIsTheAccounts) {
    EXPECT_FALSE(model->isConnected()); // nothing known yet
    EXPECT_EQ(model->buttonLabel(), "Connect this computer");
    EXPECT_TRUE(model->buttonEnabled());

    // Written through the same secrets object that the host was given, which is how the host comes
    // to know of r1.
    CredentialStore(secrets).save({"http://127.0.0.1:9", "r1", "t1"});
    // Stands for the time the screen is visible; it has to outlive the work started by appeared().
    WorkScope showing(queue, worker);
    model->appeared(showing);
    settle();
    EXPECT_FALSE(model->isConnected()); // the list is not loaded
    loadRunners({"r7"});
    EXPECT_FALSE(model->isConnected()); // removed in the cloud
    loadRunners({"r7", "r1"});
    EXPECT_TRUE(model->isConnected());
    EXPECT_EQ(model->buttonLabel(), "Connected");
    EXPECT_FALSE(model->buttonEnabled());
}

// Covers a computer paired earlier as r1 that connects again and becomes r2. The new pairing makes
// r1 a leftover entry, so the list is read, r1 is deleted and the list is read once more. Pairing
// and starting use no HTTP here and show up in pairedWith and started instead.
TEST_F(ConnectModelTest, ConnectRoadInOrder) {
    // Paired before; the list is not loaded yet, so the button is offered.
    CredentialStore(secrets).save({"http://127.0.0.1:9", "r1", "t1"});
    WorkScope showing(queue, worker);
    model->appeared(showing);
    settle();
    transport->answer("POST /v1/runner/pairing-codes", 200, R"({"code":"AB2CD3","expiresAt":"2026-01-01T00:10:00Z","status":"open"})");
    transport->answer("DELETE /v1/runners/r1", 204);
    // The account lists the old and the new entry until the old one is removed.
    transport->answer("GET /v1/runners", 200, runnersBody({"r1", "r2"}));
    transport->answer("GET /v1/runners", 200, runnersBody({"r2"}));

    model->connect();
    // Read before settling on purpose: connect() marks the model busy itself, and no result can
    // end the attempt while the queue is not drained.
    EXPECT_TRUE(model->state().busy);
    EXPECT_EQ(model->buttonLabel(), "Connecting…");
    // If this press got through, the counters below would read 2 and a second pairing-code request
    // would appear among the routes.
    model->connect(); // a second press does nothing
    settle();

    EXPECT_EQ(pairedWith, "AB2CD3");
    EXPECT_EQ(started, 1);
    EXPECT_EQ(connected, 1);
    EXPECT_FALSE(model->state().busy);
    EXPECT_EQ(model->state().error, std::nullopt);
    // The whole list is compared, so an additional request fails the test just as a missing or
    // misplaced one does.
    auto routes = transport->routes();
    EXPECT_EQ(routes,
              (std::vector<std::string>{"POST /v1/runner/pairing-codes", "GET /v1/runners", "DELETE /v1/runners/r1",
                                        "GET /v1/runners"}));
    EXPECT_TRUE(model->isConnected());
}

// An attempt can stop when the code is requested or when the code is used. The first case sends a
// code that pairing would accept, together with status 500, so the untouched pairedWith shows that
// the status alone ended the attempt.
TEST_F(ConnectModelTest, FailuresEndTheAttempt) {
    struct Case {
        const char* name;
        const char* code;
        long status;
        bool pairingCalled;
        const char* message;
    } cases[] = {
        // The service's failure in words for a person, not its status code.
        {"pairing code refused by the service", "AB2CD3", 500, false, "Tessaront is not answering. Try again."},
        {"pairing refused", "ZZZZZZ", 200, true, "The code is wrong, used or expired. Get a new one in the app."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pairedWith.clear();
        // A new transport, list and model for each case keep scripted answers and error text from
        // carrying over. The list has to be rebuilt along with the transport, because it was
        // created with the previous one.
        transport = std::make_shared<test::RouteTransport>();
        runners = ComputersModel::create(
            ComputerRepository(ApiClient("http://127.0.0.1:9", transport, [](TokenRefresh, const CancellationToken&) { return std::optional<std::string>("id"); })),
            WorkContext{queue, worker}, [] {});
        model = ConnectModel::create(WorkContext{queue, worker}, host, runners, item, [this] { ++connected; });
        transport->answer("POST /v1/runner/pairing-codes", c.status,
                          std::string(R"({"code":")") + c.code + R"(","expiresAt":"x","status":"open"})");
        model->connect();
        settle();
        EXPECT_FALSE(model->state().busy);
        ASSERT_TRUE(model->state().error.has_value());
        if (c.message) {
            EXPECT_EQ(*model->state().error, c.message);
        }
        EXPECT_TRUE(model->messageIsError());
        EXPECT_EQ(!pairedWith.empty(), c.pairingCalled);
        // The two counters are not reset between cases, so a start in the first case would still
        // be seen in the second.
        EXPECT_EQ(started, 0);
        EXPECT_EQ(connected, 0);
        // A failed attempt offers the button again, so the person can retry.
        EXPECT_EQ(model->buttonLabel(), "Connect this computer");
    }
}

// The note is shown until the look at this computer fails; after that the failure takes its place
// in message() and messageIsError() turns true.
TEST_F(ConnectModelTest, AKeyringThatCannotBeReadIsShown) {
    LockedSecretStore locked;
    // Only the context, the store and the log are given, since this test neither pairs nor starts
    // a runner.
    auto lockedHost = RunnerHost::create(RunnerHost::Services{WorkContext{queue, worker}, locked, log});
    auto screen = ConnectModel::create(WorkContext{queue, worker}, lockedHost, runners, item, [] {});
    EXPECT_FALSE(screen->messageIsError());
    // The note promises no control that does not exist: it says what stops the agents here.
    EXPECT_EQ(screen->message(), "The cloud gives this computer a token for your account only. Agents run here only "
                                 "while you are signed in; signing out stops them.");
    WorkScope showing(queue, worker);
    screen->appeared(showing);
    settle();
    EXPECT_TRUE(screen->messageIsError());
    EXPECT_EQ(screen->message(), "The keyring could not be read: The keyring is locked.");
    // The screen and its host are released and settled here, while the local locked store still
    // exists. The fixture's destructor would come too late, because locals are gone by then.
    screen.reset();
    lockedHost.reset();
    settle();
}

// Being signed in decides first: codex with installed false and signedIn true reads as Ready.
// Whether the tool is installed matters only when it is not signed in. An executor the function
// does not know, gemini here, gets the Claude Code wording.
TEST_F(ConnectModelTest, ExecutorRows) {
    struct Case {
        const char* executor;
        bool installed, signedIn;
        ConnectModel::ExecutorRow row;
    } cases[] = {
        {"claude_code", true, true, {"Claude Code", "Installed and signed in", "Ready", ConnectModel::ExecutorRow::Tone::success}},
        {"codex", false, true, {"Codex", "Installed and signed in", "Ready", ConnectModel::ExecutorRow::Tone::success}},
        {"codex", true, false,
         {"Codex", "Not signed in. Run codex login in a terminal.", "Not signed in", ConnectModel::ExecutorRow::Tone::warning}},
        {"gemini", true, false,
         {"Claude Code", "Not signed in. Run claude auth login in a terminal.", "Not signed in", ConnectModel::ExecutorRow::Tone::warning}},
        {"claude_code", false, false,
         {"Claude Code", "Not installed. Agents can use it once you install it.", "Not found", ConnectModel::ExecutorRow::Tone::secondary}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.executor) + (c.installed ? " installed" : "") + (c.signedIn ? " signed in" : ""));
        EXPECT_EQ(ConnectModel::executorRow({Executor(c.executor), c.installed, c.signedIn}), c.row);
    }
}

// The switch follows what the login item reports after the request, not what was asked for.
TEST_F(ConnectModelTest, LoginSwitchShowsTheRealState) {
    EXPECT_FALSE(model->state().openAtLogin);
    model->setOpenAtLogin(true);
    EXPECT_TRUE(model->state().openAtLogin);
    EXPECT_FALSE(model->messageIsError());
    model->setOpenAtLogin(false);
    EXPECT_FALSE(model->state().openAtLogin);

    // A pending approval is no failure: the switch stays off and no error is shown.
    item.waitsForApproval = true;
    model->setOpenAtLogin(true);
    EXPECT_FALSE(model->state().openAtLogin);
    EXPECT_FALSE(model->messageIsError());

    // The approval flag is still set, but enable() throws before reading it. The exception's text
    // becomes the message unchanged.
    item.fails = true;
    model->setOpenAtLogin(true);
    EXPECT_FALSE(model->state().openAtLogin);
    EXPECT_EQ(model->message(), "The autostart folder is not writable.");
}

}
}

namespace tessaront {
namespace {

// The pool runs jobs only when told to, so the test can call the scope off after the first step
// has finished and before the look itself runs.
TEST(ConnectModel, AScreenHiddenDuringItsLookStartsNothingMore) {
    test::ManualMainQueue queue;
    test::InlineWorkPool pool;
    MemorySecretStore secrets;
    test::QuietLog log;
    FakeLoginItem item;
    int probes = 0;
    RunnerHost::Services services{WorkContext{queue, pool}, secrets, log};
    services.probe = [&](std::stop_token) {
        ++probes;
        return std::vector<ExecutorStatus>{};
    };
    auto host = RunnerHost::create(services);
    auto transport = std::make_shared<test::RouteTransport>();
    auto runners = ComputersModel::create(
        ComputerRepository(ApiClient("http://127.0.0.1:9", transport,
                                   [](TokenRefresh, const CancellationToken&) { return std::optional<std::string>("id"); })),
        WorkContext{queue, pool}, [] {});
    auto model = ConnectModel::create(WorkContext{queue, pool}, host, runners, item, [] {});

    WorkScope showing(queue, pool);
    model->appeared(showing);
    pool.runNext(); // the login shell's PATH
    queue.drain();  // the look at this computer is queued now
    showing.callOff(); // the screen went away
    // Repeats until one pass finds nothing on either side. A count of zero probes then means that
    // the look was dropped, not that it is still waiting.
    while (pool.runAll() + queue.drain() > 0) {
    }
    EXPECT_EQ(probes, 0);
    EXPECT_EQ(model->status(), std::nullopt);

    // The same scope was called off above, so it is renewed before the screen uses it again.
    showing.renew();
    model->appeared(showing); // shown again: a new look
    while (pool.runAll() + queue.drain() > 0) {
    }
    // Exactly one: had the first look been kept back instead of dropped, it would have run now as
    // a second probe.
    EXPECT_EQ(probes, 1);
    EXPECT_TRUE(model->status().has_value());
    EXPECT_GE(pool.longSubmitted(), 1u) << "the probe waits on a thread of its own";
}

}
}
