// The settings model over the loopback fake cloud: loading, saving, the export and deletion,
// the three messages, the signed-out action, and a stale load dropped after a reset.
#include "TessarontKit/account/AccountText.h"
#include "TessarontKit/settings/SettingsModel.h"
#include "tests/support/FakeCloud.h"
#include "tests/support/InlineWorkPool.h"
#include "tests/support/ManualMainQueue.h"

#include "TessarontKit/frame/ThreadPool.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace tessaront {
namespace {

using namespace std::chrono_literals;
using test::FakeCloud;

// Serves both as what the cloud hands out and as what the tests expect back, so two calls with the
// same name must give equal settings.
AccountSettings sample(std::optional<std::string> name = "Ada") {
    return AccountSettings{std::move(name), "Europe/Berlin", NotificationSettings{true, false, true}};
}

// Members are destroyed in reverse order: the model goes before the worker and the queue it was
// given, the worker before the queue, and the cloud last. Keep that order when adding members, as
// work in flight uses those declared above it.
class SettingsModelTest : public testing::Test {
protected:
    SettingsModelTest() {
        // Both token strings are read at call time, so a test signs the user out by changing
        // `token` alone, without building a new model.
        cloud.setUserTokenCheck([this](const std::string& token) { return token == validToken; });
        cloud.setAccountSettings(sample());
        model = SettingsModel::create(AccountRepository(api()), WorkContext{queue, worker}, [this] { ++signedOut; });
    }

    // The callback ignores the kind of refresh asked for and returns the same string, so a forced
    // refresh cannot cure a stale token.
    ApiClient api() {
        return ApiClient(cloud.url(), std::make_shared<HTTPClientTransport>(),
                         [this](TokenRefresh, const CancellationToken&) { return std::optional<std::string>(token); });
    }

    // Runs an operation to its end on the manual queue.
    template <typename Start>
    void finish(Start start) {
        bool done = false;
        start([&](const Ended&) { done = true; });
        // The assertion returns from this helper only; the test goes on after a timeout and fails
        // at its next expectations as well.
        ASSERT_TRUE(queue.runUntil([&] { return done; }));
    }

    void load() { finish([&](auto done) { model->load(done); }); }

    // Until the fake cloud holds one request unanswered (real time, bounded).
    bool waitForStall() {
        // The deadline turns a request that never arrives into a false result instead of a hang.
        // Exactly one held request counts as success, so a second, unexpected one is reported too.
        auto deadline = std::chrono::steady_clock::now() + 20s;
        while (cloud.server().stalledCount() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        return cloud.server().stalledCount() == 1;
    }

    // Gives back whether the change was stored. The queue runs until the completion has been
    // called, because that completion writes to locals of this function.
    bool update(std::function<void(AccountSettings&)> change) {
        bool stored = false, done = false;
        model->update(std::move(change), [&](const Ended& result) {
            stored = result.succeeded;
            done = true;
        });
        // An expectation and not an assertion, since ASSERT_TRUE expands to a plain return and
        // cannot be used in a function that returns bool.
        EXPECT_TRUE(queue.runUntil([&] { return done; }));
        return stored;
    }

    FakeCloud cloud;
    std::string validToken = "current-id-token";
    std::string token = "current-id-token";
    test::ManualMainQueue queue;
    ThreadPool worker;
    std::shared_ptr<SettingsModel> model;
    int signedOut = 0;
};

TEST_F(SettingsModelTest, LoadsAndSavesWithSortedKeys) {
    // Changes of the settings themselves (the count of running calls changes on its own).
    int changes = 0;
    auto last = model->state().settings;
    auto subscription = model->observe([&] {
        // The observer also fires when only the work state moves; comparing with the last settings
        // filters those calls out.
        if (model->state().settings != last)
            ++changes;
        last = model->state().settings;
    });
    EXPECT_FALSE(update([](AccountSettings& s) { s.timeZone = "UTC"; })); // nothing loaded: nothing sent
    EXPECT_TRUE(cloud.requests(FakeCloud::Call::account).empty());
    load();
    EXPECT_EQ(model->state().settings, sample());
    EXPECT_FALSE(model->state().work.busy());
    // The refused update added nothing; the one change is the load going from no settings to the
    // sample.
    EXPECT_EQ(changes, 1);

    // The name is trimmed before it is sent: " Grace\n" leaves as "Grace".
    EXPECT_TRUE(update([](AccountSettings& s) { s.name = " Grace\n"; }));
    auto put = cloud.requests(FakeCloud::Call::account).back();
    EXPECT_EQ(put.method, "PUT");
    // The whole settings object is sent, not just the changed field, with keys in alphabetical
    // order on both levels. The comparison is on text, so another key order fails.
    EXPECT_EQ(put.body, R"({"name":"Grace","notifications":{"runnerSilent":true,"urgent":true,"weeklySummary":false},)"
                        R"("timeZone":"Europe/Berlin"})");
    EXPECT_TRUE(update([](AccountSettings& s) { s.name = "   "; }));
    // A name of blanks trims to nothing, and then the key is left out of the body and the model
    // holds no name.
    EXPECT_EQ(cloud.requests(FakeCloud::Call::account).back().body.find("name"), std::string::npos);
    EXPECT_EQ(model->state().settings->name, std::nullopt);

    int before = changes;
    EXPECT_TRUE(update([](AccountSettings&) {})); // the same settings again
    // Saving equal settings succeeds but must not look like a change to observers.
    EXPECT_EQ(changes, before);
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(cloud.snapshot().refusals.empty()) << cloud.snapshot().refusals.front();
}

TEST_F(SettingsModelTest, FailuresBecomeTheirMessages) {
    struct Case {
        const char* name;
        FakeCloud::Fault fault;
        std::optional<std::string> message;
    } cases[] = {
        {"400", {400}, std::string(AccountText::notAccepted)},
        {"503", {503}, std::string(AccountText::notAnswering)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fault is spent on the one request that follows, which is why the load after this
        // loop succeeds without any clean-up.
        cloud.failNext(FakeCloud::Call::account, c.fault);
        load();
        EXPECT_EQ(model->state().work.error, c.message);
        // Holds because no load has succeeded yet in this test; it says nothing about settings
        // loaded before a failure.
        EXPECT_EQ(model->state().settings, std::nullopt);
    }
    {
        SCOPED_TRACE("no connection");
        // A model of its own, pointed at a loopback port where no server is expected, so the
        // connection itself fails and there is no status to translate.
        auto offline = SettingsModel::create(
            AccountRepository(ApiClient("http://127.0.0.1:1", std::make_shared<HTTPClientTransport>(),
                                        [](TokenRefresh, const CancellationToken&) { return std::optional<std::string>("t"); })),
            WorkContext{queue, worker}, [] {});
        bool done = false;
        offline->load([&](const Ended&) { done = true; });
        ASSERT_TRUE(queue.runUntil([&] { return done; }));
        EXPECT_EQ(offline->state().work.error, std::string(AccountText::noConnection));
    }
    load();
    // A successful load clears the message that the 503 left behind.
    EXPECT_EQ(model->state().work.error, std::nullopt);
    cloud.setAccountSettings(AccountSettings{});
    cloud.setAccountExport("{not json at all");
    std::optional<std::string> exported;
    // exportData ends with a value, which finish() does not take, so the inner lambda stores the
    // bytes and then calls done with an empty result. The text is deliberately not JSON: the
    // export has to pass through unparsed.
    finish([&](auto done) { model->exportData([&, done](const EndedWith<std::string>& bytes) { exported = bytes.value; done({}); }); });
    EXPECT_EQ(exported, "{not json at all");
    cloud.failNext(FakeCloud::Call::accountExport, 500);
    finish([&](auto done) { model->exportData([&, done](const EndedWith<std::string>& bytes) { exported = bytes.value; done({}); }); });
    // The failed call overwrites the earlier bytes with an empty optional, so the first export
    // cannot pass for the result of the second.
    EXPECT_EQ(exported, std::nullopt);
    EXPECT_EQ(model->state().work.error, std::string(AccountText::notAnswering));
    bool deleted = false;
    finish([&](auto done) { model->deleteAccount([&, done](const Ended& result) { deleted = result.succeeded; done({}); }); });
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(cloud.snapshot().accountDeleted);
    // The deletion succeeded, so the message of the failed export is gone.
    EXPECT_EQ(model->state().work.error, std::nullopt);
    EXPECT_TRUE(model->state().settings); // deletion keeps them; the page signs out
}

TEST_F(SettingsModelTest, ASignedOutAnswerCallsTheActionAndKeepsTheMessage) {
    // Leaves a message in the model first; otherwise the check that it is kept would have nothing
    // to look at.
    cloud.failNext(FakeCloud::Call::account, 503);
    load();
    token = "stale-token"; // refused, and refused again after the forced refresh
    load();
    // One call for one load, although the token was refused twice on the way.
    EXPECT_EQ(signedOut, 1);
    EXPECT_EQ(model->state().work.error, std::string(AccountText::notAnswering));
    EXPECT_FALSE(model->state().work.busy());
    // One request for the 503 and two for the stale token: the first attempt and the one after the
    // forced refresh.
    EXPECT_EQ(cloud.requests(FakeCloud::Call::account).size(), 3u);
}

TEST_F(SettingsModelTest, ALoadThatEndsAfterAResetIsDropped) {
    load();
    // The second field makes the cloud hold its answer until releaseStalled(), which gives the
    // test time to reset the model while the call is under way.
    cloud.failNext(FakeCloud::Call::account, FakeCloud::Fault{200, true});
    bool done = false;
    model->load([&](const Ended&) { done = true; });
    EXPECT_TRUE(model->state().work.busy());
    // The reset has to come after the request has reached the cloud; earlier, the test would cover
    // a call that had not been sent.
    ASSERT_TRUE(waitForStall());
    model->reset(); // signed out: another account may sign in now
    EXPECT_EQ(model->state().settings, std::nullopt);
    // A reset forgets the settings but not the running call, which counts as busy until its end
    // arrives on the queue.
    EXPECT_TRUE(model->state().work.busy());
    cloud.server().releaseStalled();
    // The completion still runs for a dropped result, so a caller waiting on it is not left
    // hanging.
    ASSERT_TRUE(queue.runUntil([&] { return done; }));
    EXPECT_EQ(model->state().settings, std::nullopt);
    EXPECT_EQ(model->state().work.error, std::nullopt); // the stale failure is dropped too
    EXPECT_FALSE(model->state().work.busy());

}

// Answers after the test opens the gate.
class GatedTransport final : public Transport {
public:
    // Runs on the worker while the test thread works the gate. One condition variable serves both
    // directions, so each side notifies all and waits on its own flag. The wait is bounded: if
    // open() is never called, the answer goes out after 20 s and the worker is released.
    HTTPResponse send(const HTTPRequest&, std::stop_token) override {
        std::unique_lock lock(m_mutex);
        m_waiting = true;
        m_changed.notify_all();
        m_changed.wait_for(lock, 20s, [this] { return m_open; });
        HTTPResponse answer;
        answer.status = 200;
        answer.body = encode(sample("Other account"));
        return answer;
    }
    // The flag is never cleared, so this returns at once if send() got there first.
    bool waitUntilAsked() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 20s, [this] { return m_waiting; });
    }
    void open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_waiting = false, m_open = false;
};

// The answer is a valid set of settings under another name, so if it were not dropped it would
// show up in the state. The URL is never contacted, because the gated transport answers without
// looking at the request.
TEST(SettingsModel, AStaleSuccessAfterAResetIsDroppedToo) {
    test::ManualMainQueue queue;
    ThreadPool worker;
    auto transport = std::make_shared<GatedTransport>();
    auto model = SettingsModel::create(
        AccountRepository(ApiClient("http://127.0.0.1:1", transport, [](TokenRefresh, const CancellationToken&) { return std::optional<std::string>("t"); })),
        WorkContext{queue, worker}, [] {});
    bool done = false;
    model->load([&](const Ended&) { done = true; });
    // Without this wait the reset could run before the worker had entered send(), and the answer
    // would not be a late one.
    ASSERT_TRUE(transport->waitUntilAsked());
    model->reset();
    transport->open();
    ASSERT_TRUE(queue.runUntil([&] { return done; }));
    EXPECT_EQ(model->state().settings, std::nullopt);
    EXPECT_FALSE(model->state().work.busy());
}

TEST_F(SettingsModelTest, AResultForAModelThatIsGoneIsDropped) {
    cloud.failNext(FakeCloud::Call::account, FakeCloud::Fault{200, true});
    model->load();
    ASSERT_TRUE(waitForStall());
    // Watches the model without keeping it alive; a second shared_ptr here would defeat the test.
    std::weak_ptr<SettingsModel> weak = model;
    // This is the reset of the shared_ptr, which destroys the model, and not
    // SettingsModel::reset() as used above. The expiry check that follows also shows that the
    // request still in flight holds no owning reference.
    model.reset();
    EXPECT_TRUE(weak.expired());
    cloud.server().releaseStalled();
    // The worker has to be done before the queue is drained, or the late result could be posted
    // after the drain and go untested.
    ASSERT_TRUE(worker.waitIdle(20s));
    queue.drain(); // nothing to run it on; must not crash
}

}
}

namespace tessaront {
namespace {

TEST_F(SettingsModelTest, WorkQueuedByAModelWhoseWorkWasCalledOffIsNeverSent) {
    // This pool holds its tasks until runAll(), which makes it possible to place endWork() exactly
    // between queuing the call and sending it.
    test::InlineWorkPool pool;
    auto quiet = SettingsModel::create(AccountRepository(api()), WorkContext{queue, pool}, [] {});
    bool done = false;
    quiet->load([&](const Ended&) { done = true; });
    quiet->endWork(); // the quit, or the model's owner gone, before the call left
    pool.runAll();
    queue.drain();
    EXPECT_TRUE(cloud.requests(FakeCloud::Call::account).empty());
    // Unlike after a reset, the completion is not called once the work has been called off;
    // whoever calls endWork() must not wait for it.
    EXPECT_FALSE(done);
    quiet->load(); // and nothing more is taken
    EXPECT_EQ(pool.pending(), 0u);
}

}
}
