// The runner host on a manual queue with stand-in runner starts: the start decision, the
// follow's reload back-off, the generation guard, the bounded stop, and the mends: a decision
// voided by a sign-out during the probes, a refusal that keeps a newer pairing's credentials,
// the latest status refresh winning, and a failing keyring that is logged and shown.
#include "TessarontKit/frame/ThreadPool.h"
#include "TessarontKit/hosting/RunnerHost.h"
#include "TessarontKit/service/Timestamps.h"
#include "TessarontKit/computers/ComputersModel.h"
#include "TessarontRunner/loop/RunnerLog.h"
#include "tests/support/ManualMainQueue.h"
#include "tests/support/MemorySecretStore.h"
#include "tests/support/RouteTransport.h"

#include <gtest/gtest.h>

#include <condition_variable>

namespace tessaront {
namespace {

using namespace std::chrono_literals;

// Keeps each logged line for the tests to search. The mutex is there because the host may log from
// a worker thread while the test thread reads.
class LinesLog final : public RunnerLog {
public:
    void write(std::string_view message) noexcept override {
        std::lock_guard lock(m_mutex);
        m_lines.emplace_back(message);
    }
    // Hands out a copy made under the lock, so a caller can walk the lines while others are still
    // being written.
    std::vector<std::string> lines() const {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    // True if the text occurs anywhere within one line, so a test can look for just "abandoned".
    // It searches the copy from lines() and holds no lock during the search.
    bool has(std::string_view text) const {
        for (const auto& line : lines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};


// A runner start that ends when told to, records its stop's limit, and can report work left.
struct FakeStart final : RunnerStart {
    // Shared by the start and the fixture's starts list, so a test can still read what happened
    // after the host has let go of the start itself.
    struct Record {
        int started = 0;
        // -1 means stop has not been called; any value from 0 up is the limit it was given. Atomic
        // because tests also read it without taking the mutex.
        std::atomic<long long> stopLimitMs = -1; // set by the host's stopping thread
        std::function<void(End)> onEnd;
        // What stop returns; false plays a runner that still had work left when its limit ran out.
        bool finishesWithin = true;
        std::optional<std::chrono::system_clock::time_point> heartbeat; // the last one answered
        std::mutex mutex;
        std::condition_variable stopped;

        // Waits up to ten seconds of real time and returns false if no stop came. The predicate
        // looks at the stored limit, so a stop that happened before the call is seen at once.
        bool waitStopped() {
            std::unique_lock lock(mutex);
            return stopped.wait_until(lock, std::chrono::steady_clock::now() + 10s, [&] { return stopLimitMs.load() >= 0; });
        }
    };
    explicit FakeStart(std::shared_ptr<Record> record) : m_record(std::move(record)) {}
    void start(std::function<void(End)> onEnd) override {
        ++m_record->started;
        m_record->onEnd = std::move(onEnd);
    }
    // Reports the end on the calling thread before it returns, so the host hears End::stopped
    // while its own stop call is still under way.
    bool stop(std::chrono::milliseconds limit) override {
        {
            // The limit is stored under the mutex so that waitStopped cannot check it, miss the
            // change and then sleep through the notification. The block ends before onEnd runs, so
            // a callback that asks for lastHeartbeat does not lock the same mutex twice.
            std::lock_guard lock(m_record->mutex);
            m_record->stopLimitMs = limit.count();
        }
        m_record->stopped.notify_all();
        if (m_record->onEnd)
            m_record->onEnd(End::stopped);
        return m_record->finishesWithin;
    }
    bool isBusy() const override { return false; }
    std::optional<std::chrono::system_clock::time_point> lastHeartbeat() const override {
        std::lock_guard lock(m_record->mutex);
        return m_record->heartbeat;
    }
    std::shared_ptr<Record> m_record;
};

// An account that holds the single runner r1. Credentials saved for any other id are therefore not
// in this account.
constexpr const char* accountWithR1 = R"({"runners":[{"id":"r1","machineName":"Desk","platform":"linux","pairedAt":"2026-01-01T00:00:00Z"}]})";

class RunnerHostTest : public ::testing::Test {
protected:
    // The members, the host among them, are already built when this body runs; the route is
    // answered before a test body can call follow.
    RunnerHostTest() { transport->answer("GET /v1/runners", 200, accountWithR1); }
    // The order matters. A held probe could occupy a worker for 30 seconds, longer than the wait
    // below, so it is released first. Then the host goes, the worker finishes, and the last drain
    // runs what the worker posted while the members those tasks use still exist.
    ~RunnerHostTest() override {
        releaseProbe();
        host.reset();
        worker.waitIdle(10s);
        queue.drain();
    }

    std::shared_ptr<RunnerHost> makeHost(SecretStore& store) {
        RunnerHost::Services services{WorkContext{queue, worker}, store, log};
        services.apiURL = "http://127.0.0.1:9";
        services.installPath = [this] { ++pathInstalls; };
        // Numbers each probe from 1 and holds the one whose number equals heldProbe. The wait
        // gives up the mutex, so probe 3 can pass while probe 2 is held.
        services.probe = [this](std::stop_token stop) {
            std::unique_lock lock(probeMutex);
            int number = ++probes;
            probeChanged.notify_all();
            if (number == heldProbe) {
                // Ends on a release, on a stop request or after 30 seconds, so a failed test
                // cannot hang for good. Only a stop request seen after this wait adds to
                // probesStopped.
                probeChanged.wait_until(lock, stop, std::chrono::steady_clock::now() + 30s, [&] { return heldProbe == 0; });
                if (stop.stop_requested())
                    ++probesStopped;
            }
            return std::vector<ExecutorStatus>{};
        };
        services.machineName = [] { return std::string("desk"); };
        // Accepts one code and saves r2 with it. Any other code throws before the save, which
        // leaves the stored credentials as they were.
        services.pair = [](const std::string& code, const std::string&, const CredentialStore& credentials) {
            if (code != "AB2CD3")
                throw std::runtime_error("refused");
            credentials.save({"http://127.0.0.1:9", "r2", "t2"});
        };
        // Adds a record for each start the host makes, so the size of starts is the number of
        // runners made and the last entry is the newest.
        services.makeStart = [this](const Credentials&) {
            starts.push_back(std::make_shared<FakeStart::Record>());
            return std::make_unique<FakeStart>(starts.back());
        };
        return RunnerHost::create(services);
    }
    // The probe of that number (counting from 1) waits until released.
    void holdProbe(int number) {
        std::lock_guard lock(probeMutex);
        heldProbe = number;
    }
    void releaseProbe() {
        {
            std::lock_guard lock(probeMutex);
            heldProbe = 0;
        }
        probeChanged.notify_all();
    }
    // Runs the queue until count probes have started (the steps before a probe hop between the
    // queue and the worker); at most about ten seconds.
    bool waitForProbes(int count) {
        for (int round = 0; round < 200; ++round) {
            queue.drain();
            std::unique_lock lock(probeMutex);
            if (probeChanged.wait_until(lock, std::chrono::steady_clock::now() + 50ms, [&] { return probes >= count; }))
                return true;
        }
        return false;
    }
    // Writes to the store directly, without telling the host, which makes it usable for a pairing
    // that happens behind the host's back.
    void pairAs(std::string runnerId) { CredentialStore(secrets).save({"http://127.0.0.1:9", runnerId, "token"}); }
    // Drains until the host's work has settled (its worker idle, nothing left to run now).
    void settle() {
        for (int round = 0; round < 50; ++round) {
            worker.waitIdle(10s);
            if (queue.drain() == 0 && worker.waitIdle(10s) && queue.drain() == 0)
                return;
        }
    }

    std::shared_ptr<test::RouteTransport> transport = std::make_shared<test::RouteTransport>();
    test::ManualMainQueue queue;
    // More than one thread is needed: a held probe blocks one of them while a later refresh or a
    // pairing must still get through.
    ThreadPool worker{3};
    MemorySecretStore secrets;
    LinesLog log;
    std::vector<std::shared_ptr<FakeStart::Record>> starts;
    int pathInstalls = 0;
    std::mutex probeMutex;
    // The _any variant is used because its waits accept a stop token, which
    // std::condition_variable does not offer.
    std::condition_variable_any probeChanged;
    int heldProbe = 0;
    int probes = 0;
    int probesStopped = 0;
    // Bound to the transport that exists at this point. Tests that replace transport create a new
    // model along with it.
    std::shared_ptr<ComputersModel> runners = ComputersModel::create(
        ComputerRepository(ApiClient("http://127.0.0.1:9", transport, [](TokenRefresh, const CancellationToken&) { return std::optional<std::string>("id"); })),
        WorkContext{queue, worker}, [] {});
    // Stays the last member: its initializer uses the queue, worker, log and secrets declared
    // above, and members are built in the order of declaration.
    std::shared_ptr<RunnerHost> host = makeHost(secrets);
};

TEST_F(RunnerHostTest, StartDecision) {
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        bool starts;
        const char* line;
    } cases[] = {
        {"paired to this account", "r1", true, "runner started for r1"},
        {"paired to another account", "r9", false,
         "runner not started: runner r9 on this computer is not in the signed-in account; Settings → Connect a computer"},
        {"not paired", std::nullopt, false, "runner not started: this computer is not connected; Settings → Connect a computer"},
    };
    // All cases share one host and one log. Stopping the host and clearing starts makes the counts
    // belong to a single case; the log is not cleared, but the three expected lines differ, so an
    // earlier case cannot satisfy a later one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CredentialStore(secrets).clear();
        if (c.stored)
            pairAs(*c.stored);
        host->stop();
        starts.clear();
        host->follow(true, runners);
        settle();
        EXPECT_EQ(host->running().get(), c.starts);
        EXPECT_EQ(starts.size(), c.starts ? 1u : 0u);
        if (c.starts) {
            EXPECT_EQ(starts[0]->started, 1);
        }
        EXPECT_TRUE(log.has(c.line)) << c.line;
    }
    EXPECT_EQ(pathInstalls, 1); // once per host, before the first probe
}

// What the sidebar trusts about this computer: the running start's own answered heartbeat, under
// the paired runner's id; nothing while no heartbeat was answered or once the runner stopped.
TEST_F(RunnerHostTest, TheHeartbeatIsTheRunningStartsOwn) {
    pairAs("r1");
    host->follow(true, runners);
    settle();
    ASSERT_TRUE(host->running().get());
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(host->heartbeat(), std::nullopt);
    auto at = *parseTimestamp("2026-03-01T14:30:00Z");
    {
        // The host reads this field through lastHeartbeat, which takes the same mutex.
        std::lock_guard lock(starts.back()->mutex);
        starts.back()->heartbeat = at;
    }
    // No settle in between: the host asks the running start when it is called and does not wait
    // for the queue.
    EXPECT_EQ(host->heartbeat(), (RunnerHeartbeat{"r1", at}));
    host->stop();
    // The record still holds its time, so the empty result comes from the runner being stopped.
    EXPECT_EQ(host->heartbeat(), std::nullopt);
}

TEST_F(RunnerHostTest, SignOutStopsAndAnotherAccountNeverStartsTheFirstOnesRunner) {
    pairAs("r1");
    host->follow(true, runners);
    settle();
    ASSERT_TRUE(host->running().get());
    host->follow(false, runners);
    // The flag falls within the follow call itself, before the queue runs. The stop happens on
    // another thread, which is why the next line waits for it.
    EXPECT_FALSE(host->running().get());
    ASSERT_TRUE(starts[0]->waitStopped());
    EXPECT_EQ(starts[0]->stopLimitMs.load(), 15000);

    // The second account has no runners, and the test leaves r1's credentials alone, so starting
    // r1 here would be the mistake to catch. The count staying at 1 proves that nothing was even
    // created.
    transport = std::make_shared<test::RouteTransport>();
    transport->answer("GET /v1/runners", 200, R"({"runners":[]})");
    auto otherAccount = ComputersModel::create(
        ComputerRepository(ApiClient("http://127.0.0.1:9", transport, [](TokenRefresh, const CancellationToken&) { return std::optional<std::string>("id"); })),
        WorkContext{queue, worker}, [] {});
    host->follow(true, otherAccount);
    settle();
    EXPECT_FALSE(host->running().get());
    EXPECT_EQ(starts.size(), 1u);
}

TEST_F(RunnerHostTest, ReloadBackOffOnTheQueueClock) {
    transport = std::make_shared<test::RouteTransport>();
    transport->answer("GET /v1/runners", 500);
    runners = ComputersModel::create(
        ComputerRepository(ApiClient("http://127.0.0.1:9", transport, [](TokenRefresh, const CancellationToken&) { return std::optional<std::string>("id"); })),
        WorkContext{queue, worker}, [] {});
    host->follow(true, runners);
    settle();
    ASSERT_EQ(transport->routes().size(), 1u);
    // The wait doubles from 5 seconds and is capped at 300, since 160 doubled would be 320. Each
    // round checks both sides of the edge: for 5, nothing is asked after 4 seconds and exactly one
    // call follows after the fifth. The clock is the queue's, so no real time passes.
    for (auto seconds : {5, 10, 20, 40, 80, 160, 300, 300}) {
        SCOPED_TRACE(seconds);
        auto before = transport->routes().size();
        queue.advance(std::chrono::seconds(seconds) - 1s);
        settle();
        EXPECT_EQ(transport->routes().size(), before);
        queue.advance(1s);
        settle();
        EXPECT_EQ(transport->routes().size(), before + 1);
    }
    // A new follow ends the old one's waits.
    host->follow(false, runners);
    auto before = transport->routes().size();
    // Twice the longest wait, so a retry left over from the old follow would have come due.
    queue.advance(600s);
    settle();
    EXPECT_EQ(transport->routes().size(), before);
}

TEST_F(RunnerHostTest, GenerationGuardAndOneStartAtATime) {
    pairAs("r1");
    // Two starts before the queue runs must still lead to a single runner.
    host->start();
    host->start();
    settle();
    ASSERT_EQ(starts.size(), 1u);
    auto first = host->generation();
    host->stop();
    host->start();
    settle();
    // The first loop's end (from its stop) came after the second start and changed nothing.
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_TRUE(host->running().get());
    // The stop and the start after it move the generation by two, so an end that carries the first
    // generation no longer matches.
    EXPECT_EQ(host->generation(), first + 2);

    // The current loop ending on its own marks the runner stopped.
    starts[1]->onEnd(RunnerStart::End::stopped);
    settle();
    EXPECT_FALSE(host->running().get());
}

TEST_F(RunnerHostTest, StopAndWaitIsBoundedAndLogsWhatItAbandoned) {
    bool done = false;
    host->stopAndWait(15s, [&] { done = true; });
    EXPECT_TRUE(done); // nothing runs: at once

    host = makeHost(secrets); // a quit is for good: the rest is another run of the application
    pairAs("r1");
    host->start();
    settle();
    ASSERT_TRUE(host->running().get());
    // Set before the quit so that the stop reports unfinished work, which is what brings the
    // "abandoned" line.
    starts[0]->finishesWithin = false;
    done = false;
    host->stopAndWait(15s, [&] { done = true; });
    // The runner counts as stopped at once, while done has to wait for the stop to return on its
    // thread and for the queue to deliver it.
    EXPECT_FALSE(host->running().get());
    ASSERT_TRUE(queue.runUntil([&] { return done; }));
    EXPECT_EQ(starts[0]->stopLimitMs.load(), 15000);
    EXPECT_TRUE(log.has("abandoned"));
}

TEST_F(RunnerHostTest, SignOutDuringTheProbesVoidsTheDecision) {
    pairAs("r1");
    holdProbe(1);
    host->follow(true, runners);
    ASSERT_TRUE(waitForProbes(1));
    // The sign-out must come while the probe is held; released earlier, the decision could finish
    // first and start r1, which is in the account.
    host->follow(false, runners);
    releaseProbe();
    settle();
    EXPECT_FALSE(host->running().get());
    EXPECT_TRUE(starts.empty());
}

TEST_F(RunnerHostTest, AStartDuringTheProbesOvertakesTheDecision) {
    // This computer's old runner is not in the account; the decision waits on its probe while
    // the connect screen pairs this computer again and starts its runner.
    pairAs("r1");
    // Replaces the fixture's answer, so the list loaded by the follow lacks r1 and the held
    // decision is heading for "not in the signed-in account".
    transport->answer("GET /v1/runners", 200,
                      R"({"runners":[{"id":"r9","machineName":"Other","platform":"linux","pairedAt":"2026-01-01T00:00:00Z"}]})");
    holdProbe(1);
    host->follow(true, runners);
    ASSERT_TRUE(waitForProbes(1));
    bool paired = false;
    host->pair("AB2CD3", [&](Outcome<void> outcome) {
        paired = outcome.succeeded();
        host->start();
    });
    // Only probe 1 is held, so the pairing and the start get through while the decision is still
    // waiting.
    ASSERT_TRUE(queue.runUntil([&] { return paired && !starts.empty(); }));
    releaseProbe();
    settle();
    EXPECT_TRUE(host->running().get()) << "a decision made against the list before the pairing stopped the new runner";
    EXPECT_EQ(starts.size(), 1u);
    EXPECT_FALSE(log.has("not in the signed-in account"));
}

TEST_F(RunnerHostTest, OnceTheQuitBeganNothingStartsARunnerAndTheProbeIsStopped) {
    {
        SCOPED_TRACE("a follow waiting to load the list again");
        auto failing = std::make_shared<test::RouteTransport>();
        failing->answer("GET /v1/runners", 500);
        auto unloaded = ComputersModel::create(
            ComputerRepository(ApiClient("http://127.0.0.1:9", failing,
                                       [](TokenRefresh, const CancellationToken&) { return std::optional<std::string>("id"); })),
            WorkContext{queue, worker}, [] {});
        pairAs("r1");
        host->follow(true, unloaded);
        settle();
        ASSERT_FALSE(host->running().get());
        auto asked = failing->routes().size();
        bool done = false;
        host->stopAndWait(15s, [&] { done = true; });
        EXPECT_TRUE(done);
        // From here on the list would load and r1 would be found, so a retry that survived the
        // quit would show up both as a request and as a start.
        failing->answer("GET /v1/runners", 200, accountWithR1);
        queue.advance(RunnerHost::longestRetry);
        settle();
        EXPECT_EQ(failing->routes().size(), asked);
        EXPECT_TRUE(starts.empty());
    }
    {
        SCOPED_TRACE("a decision waiting on its probe");
        host = makeHost(secrets);
        // Counted from the probes so far, because the block above shares the counter.
        holdProbe(probes + 1);
        host->follow(true, runners);
        ASSERT_TRUE(waitForProbes(probes + 1));
        bool done = false;
        host->stopAndWait(15s, [&] { done = true; });
        EXPECT_TRUE(done);
        // This can settle with the probe still held only because the quit's stop request wakes it;
        // the release comes later, so it cannot be what ended the wait.
        settle();
        EXPECT_EQ(probesStopped, 1) << "the quit did not stop the probe";
        releaseProbe();
        // The credentials for r1 are still stored and no probe is held, so only the quit keeps
        // this from starting a runner.
        host->start();
        settle();
        EXPECT_TRUE(starts.empty());
        EXPECT_FALSE(host->running().get());
    }
}

TEST_F(RunnerHostTest, RefusalKeepsTheCredentialsOfANewerPairing) {
    pairAs("r1");
    host->start();
    settle();
    ASSERT_EQ(starts.size(), 1u);
    // The refusal below belongs to the start made for r1. As the store now holds r2, the ids
    // differ and nothing may be cleared.
    pairAs("r2"); // paired again meanwhile
    starts[0]->onEnd(RunnerStart::End::refused);
    settle();
    EXPECT_TRUE(log.has("the cloud refused this runner; forgetting its token"));
    EXPECT_EQ(CredentialStore(secrets).load()->runnerId, "r2");
    EXPECT_FALSE(host->running().get());

    // The other half of the rule: the stored id is still the refused one, so the credentials go
    // and the status turns to unpaired without the test asking for a refresh.
    pairAs("r1");
    host->start();
    settle();
    ASSERT_EQ(starts.size(), 2u);
    starts[1]->onEnd(RunnerStart::End::refused);
    settle();
    EXPECT_FALSE(CredentialStore(secrets).load().has_value());
    EXPECT_EQ(host->status().get()->paired, false);
}

TEST_F(RunnerHostTest, TheLatestStatusRefreshWins) {
    // Uses up probe 1, so that the older of the two competing refreshes gets number 2.
    host->refreshStatus();
    settle();
    holdProbe(2);
    bool older = false, newer = false;
    host->refreshStatus({}, [&] { older = true; }); // reads "not paired", then waits in the probe
    ASSERT_TRUE(waitForProbes(2));
    pairAs("r2");
    host->refreshStatus({}, [&] { newer = true; }); // started later, ends first
    ASSERT_TRUE(queue.runUntil([&] { return newer; }));
    ASSERT_TRUE(host->status().get()->paired);
    releaseProbe();
    // The older refresh still calls its completion although its result is dropped. Waiting for it
    // ensures that the checks below come after its late end.
    ASSERT_TRUE(queue.runUntil([&] { return older; }));
    ASSERT_TRUE(host->status().get().has_value());
    EXPECT_TRUE(host->status().get()->paired);
    EXPECT_EQ(host->status().get()->runnerId, "r2");
}

TEST_F(RunnerHostTest, StatusNotifiesOnlyOnChange) {
    int notified = 0;
    auto subscription = host->status().observe([&] { ++notified; });
    host->refreshStatus();
    settle();
    host->refreshStatus();
    settle();
    // The first refresh goes from no status to one and notifies; the second finds the same values
    // and stays silent.
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(host->status().get()->machineName, "desk");
    EXPECT_FALSE(host->status().get()->paired);
}

TEST_F(RunnerHostTest, LockedKeyringIsLoggedAndShown) {
    // Declared before the host that uses it, and so destroyed after it.
    LockedSecretStore locked;
    auto lockedHost = makeHost(locked);
    lockedHost->refreshStatus();
    lockedHost->start();
    settle();
    EXPECT_EQ(lockedHost->keyringProblem().get(), "The keyring is locked.");
    EXPECT_TRUE(log.has("the keyring could not be read: The keyring is locked."));
    EXPECT_FALSE(lockedHost->running().get());
    // A status is still published when the keyring cannot be read, and it says not paired.
    EXPECT_FALSE(lockedHost->status().get()->paired);
}

TEST_F(RunnerHostTest, PairingStopsTheRunnerAndDoesNotStartIt) {
    pairAs("r1");
    host->start();
    settle();
    ASSERT_TRUE(host->running().get());
    std::optional<Outcome<void>> result;
    host->pair("wrong", [&](Outcome<void> outcome) { result = std::move(outcome); });
    // Pairing stops the runner at once, before it is known whether the code is accepted; a refused
    // code does not bring it back.
    EXPECT_FALSE(host->running().get());
    ASSERT_TRUE(queue.runUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(result->succeeded());
    EXPECT_EQ(CredentialStore(secrets).load()->runnerId, "r1");

    result.reset();
    host->pair("AB2CD3", [&](Outcome<void> outcome) { result = std::move(outcome); });
    ASSERT_TRUE(queue.runUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(result->succeeded());
    // Read without another settle: by the time the completion runs, the status already names the
    // new runner.
    EXPECT_EQ(host->status().get()->runnerId, "r2");
    EXPECT_FALSE(host->running().get());
}

}
}

namespace tessaront {
namespace {

// A deleted account leaves nothing in the keyring that could be used again: the running runner
// stops, its credentials go, and so does every connection secret the keyring holds (also of a
// project the loaded list did not show); another service's items stay.
TEST_F(RunnerHostTest, ForgettingADeletedAccountEmptiesItsKeyringItems) {
    pairAs("r1");
    host->follow(true, runners);
    settle();
    ASSERT_TRUE(host->running().get());
    secrets.write("org.valdimor.tessaront.connector", "c1", "{}");
    secrets.write("org.valdimor.tessaront.connector", "c2", "{}");
    // Nothing in this test loads a project that would name this key, so it can be removed only by
    // going through the service's items in the keyring.
    secrets.write("org.valdimor.tessaront.connector", "of-a-project-not-loaded", "{}");
    secrets.write("org.valdimor.tessaront.account", "project", "refresh");
    bool done = false;
    host->forgetAccount([&] { done = true; });
    EXPECT_FALSE(host->running().get());
    settle();
    EXPECT_TRUE(done);
    EXPECT_FALSE(CredentialStore(secrets).load());
    EXPECT_FALSE(secrets.read("org.valdimor.tessaront.connector", "c1"));
    EXPECT_FALSE(secrets.read("org.valdimor.tessaront.connector", "c2"));
    EXPECT_FALSE(secrets.read("org.valdimor.tessaront.connector", "of-a-project-not-loaded"));
    EXPECT_TRUE(secrets.read("org.valdimor.tessaront.account", "project"));
    ASSERT_TRUE(host->status().get());
    EXPECT_FALSE(host->status().get()->paired);
}

}
}
