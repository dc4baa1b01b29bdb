// The account's computers: loading and its silences, the signed-out action, a reset dropping
// late answers, pairing codes, and removing the entry an earlier pairing left.
#include "TessarontKit/frame/ThreadPool.h"
#include "TessarontKit/computers/ComputersModel.h"
#include "TessarontKit/service/ApiError.h"
#include "tests/support/ManualMainQueue.h"
#include "tests/support/RouteTransport.h"

#include <gtest/gtest.h>

namespace tessaront {
namespace {

// The second id holds a slash, so removing it shows whether the path is encoded: "r/2" has to be
// sent as "r%2F2".
constexpr const char* twoRunners = R"({"runners":[
  {"id":"r1","machineName":"Desk","platform":"linux","pairedAt":"2026-01-01T00:00:00Z"},
  {"id":"r/2","machineName":"Laptop","platform":"linux","pairedAt":"2026-01-02T00:00:00Z"}]})";

// Calls run on real pool threads while their completions wait in the manual queue, so a test sees
// a result only after it runs the queue.
class ComputersModelTest : public ::testing::Test {
protected:
    // The client takes a copy of the transport pointer, so a test that replaces the transport has
    // to make a new model too. The signed-in flag is read anew each time a token is asked for,
    // which lets a test sign out between two calls of the same model.
    std::shared_ptr<ComputersModel> makeModel() {
        ApiClient api("http://127.0.0.1:9", transport, [this](TokenRefresh, const CancellationToken&) -> std::optional<std::string> {
            if (!signedIn)
                return std::nullopt;
            return "id-token";
        });
        return ComputersModel::create(ComputerRepository(api), WorkContext{queue, worker}, [this] { ++signedOutCalls; });
    }
    void refreshAndWait() {
        bool done = false;
        model->refresh([&](const Ended&) { done = true; });
        ASSERT_TRUE(queue.runUntil([&] { return done; }));
    }

    std::shared_ptr<test::RouteTransport> transport = std::make_shared<test::RouteTransport>();
    // Atomic because the test's thread writes it while a pool thread may read it for a token.
    std::atomic<bool> signedIn = true;
    int signedOutCalls = 0;
    test::ManualMainQueue queue;
    ThreadPool worker{2};
    // Declared last because its initializer calls makeModel(), which uses the transport, queue and
    // pool above. Members are destroyed in reverse order, so the fixture also lets go of the model
    // before those.
    std::shared_ptr<ComputersModel> model = makeModel();
};

TEST_F(ComputersModelTest, LoadingEmptinessAndSilence) {
    EXPECT_FALSE(model->state().runners.has_value());
    EXPECT_FALSE(model->isEmpty()); // not loaded is not empty: the main view shows while loading

    // Changes of the list itself (the count of running calls changes on its own).
    int notified = 0;
    // Taken before observing, so the step from no list to an empty list counts as the one change
    // expected below.
    auto last = model->state().runners;
    auto subscription = model->observe([&] {
        if (model->state().runners != last)
            ++notified;
        last = model->state().runners;
    });
    transport->answer("GET /v1/runners", 200, R"({"runners":[]})");
    refreshAndWait();
    EXPECT_TRUE(model->isEmpty());
    EXPECT_EQ(notified, 1);

    refreshAndWait(); // the same list again: silent
    EXPECT_EQ(notified, 1);

    transport->answer("GET /v1/runners", 500);
    transport->answer("GET /v1/runners", 500);
    refreshAndWait(); // a failure keeps the loaded list
    EXPECT_TRUE(model->isEmpty());
    EXPECT_EQ(signedOutCalls, 0);
}

// Without a token the refresh cannot load, yet the two computers loaded earlier stay; clearing
// them is left to reset().
TEST_F(ComputersModelTest, SignedOutRunsTheActionAndKeepsTheList) {
    transport->answer("GET /v1/runners", 200, twoRunners);
    refreshAndWait();
    ASSERT_EQ(model->state().runners->size(), 2u);
    signedIn = false;
    refreshAndWait();
    EXPECT_EQ(signedOutCalls, 1);
    EXPECT_EQ(model->state().runners->size(), 2u);
}

TEST_F(ComputersModelTest, ResetDropsAnswersOfEarlierCalls) {
    transport->answer("GET /v1/runners", 200, twoRunners);
    transport->hold();
    bool done = false;
    model->refresh([&](const Ended&) { done = true; });
    // The reset has to fall between request and answer. The held transport keeps the answer back,
    // and this wait makes sure the request has gone out; otherwise the reset could come before the
    // call and the test would show nothing.
    ASSERT_TRUE(transport->waitForRequests(1));
    model->reset(); // the user signed out while the list was on its way
    transport->release();
    // The completion still runs after a reset; only the late list is dropped. A caller waiting for
    // the end is therefore not left hanging.
    ASSERT_TRUE(queue.runUntil([&] { return done; }));
    EXPECT_FALSE(model->state().runners.has_value());
}

TEST_F(ComputersModelTest, PairingCodes) {
    transport->answer("POST /v1/runner/pairing-codes", 200,
                      R"({"code":"AB2CD3","expiresAt":"2026-01-01T00:10:00Z","status":"open"})");
    std::optional<EndedWith<PairingCode>> result;
    model->createPairingCode([&](const EndedWith<PairingCode>& made) { result = made; });
    ASSERT_TRUE(queue.runUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(result->value);
    EXPECT_EQ(result->value->code, "AB2CD3");

    signedIn = false;
    // Needed before the second call: with the first result still in place the wait below would end
    // at once and the checks would read the old code.
    result.reset();
    model->createPairingCode([&](const EndedWith<PairingCode>& made) { result = made; });
    ASSERT_TRUE(queue.runUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(result->succeeded);
    EXPECT_FALSE(result->value);
    EXPECT_EQ(signedOutCalls, 1);
    EXPECT_FALSE(result->message) << "the sign-out says nothing of its own";
}

// A delete is sent only when there is a previous id, it differs from the current one and the
// loaded list holds it; "r7" fails the last condition. Having no current id does not stop it. The
// list is loaded again after the delete even when that failed with 500.
TEST_F(ComputersModelTest, RemoveStale) {
    struct Case {
        const char* name;
        std::optional<std::string> previous;
        std::optional<std::string> current;
        bool loaded;
        long deleteStatus;
        std::vector<std::string> calls;
    } cases[] = {
        {"no previous id", std::nullopt, "r9", true, 204, {}},
        {"the same id", "r1", "r1", true, 204, {}},
        {"list not loaded", "r1", "r9", false, 204, {}},
        {"previous id not listed", "r7", "r9", true, 204, {}},
        {"listed", "r1", "r9", true, 204, {"DELETE /v1/runners/r1", "GET /v1/runners"}},
        {"listed, delete fails", "r1", "r9", true, 500, {"DELETE /v1/runners/r1", "GET /v1/runners"}},
        {"a slash is encoded", "r/2", std::nullopt, true, 204, {"DELETE /v1/runners/r%2F2", "GET /v1/runners"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new transport for each case keeps recorded routes and prepared answers from carrying
        // over. The model is made after it, since it holds on to the transport it was created
        // with.
        transport = std::make_shared<test::RouteTransport>();
        model = makeModel();
        transport->answer("GET /v1/runners", 200, twoRunners);
        transport->answer("DELETE /v1/runners/r1", c.deleteStatus);
        transport->answer("DELETE /v1/runners/r%2F2", c.deleteStatus);
        if (c.loaded)
            refreshAndWait();
        // Leaves the loading request out of the comparison: in a loaded case one GET is already
        // recorded, so the expected calls are matched from the second route on.
        auto before = transport->routes().size();
        bool done = false;
        model->removeStale(c.previous, c.current, [&](const Ended&) { done = true; });
        // The completion is awaited in the cases that send nothing as well, so it has to run even
        // when there is nothing to remove.
        ASSERT_TRUE(queue.runUntil([&] { return done; }));
        auto routes = transport->routes();
        EXPECT_EQ(std::vector<std::string>(routes.begin() + long(before), routes.end()), c.calls);
    }
}

TEST(ComputerRepository, RefusesIdsThatAreNoSegment) {
    auto transport = std::make_shared<test::RouteTransport>();
    ComputerRepository repository(ApiClient("http://127.0.0.1:9", transport, [](TokenRefresh, const CancellationToken&) { return std::optional<std::string>("t"); }));
    // Encoding cannot rescue these ids: an empty one would leave the path of the whole collection,
    // and "." and ".." are dot segments that URL handling may resolve, turning "/v1/runners/.."
    // into "/v1/". They are refused before any request goes out, as the empty route list shows.
    for (auto id : {"", ".", ".."}) {
        SCOPED_TRACE(id);
        EXPECT_THROW(repository.remove(id), ApiError);
    }
    EXPECT_TRUE(transport->routes().empty());
}

}
}
