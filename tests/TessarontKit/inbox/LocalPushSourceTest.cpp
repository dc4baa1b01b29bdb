// Test label: inbox
// The push source of a desktop without a push service, on a manual queue and an inline pool: the
// first look after a sign-in only records, an escalation that is newly open is handed over once,
// one that closed never, a failed load is no look, and the inbox is loaded every minute only
// while someone is signed in.
#include "TessarontKit/inbox/InboxModel.h"
#include "TessarontKit/inbox/LocalPushSource.h"
#include "contracts/JobResultRecords.h"
#include "contracts/RecordCoding.h"
#include "tests/support/InboxSamples.h"
#include "tests/support/InlineWorkPool.h"
#include "tests/support/ManualMainQueue.h"
#include "tests/support/RouteTransport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tessaront {
namespace {

using namespace std::chrono_literals;
using test::escalation;

class LocalPushSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        transport->answer("GET /v1/projects", 200, R"({"projects":[]})");
        source.setHandler([this](const PushPayload& payload) {
            auto target = PushTarget::from(payload);
            ASSERT_TRUE(target);
            handed.push_back(target->id);
        });
    }
    void settle() {
        while (pool.runAll() + queue.drain() > 0) {
        }
    }
    // The cloud's escalations from now on, as "id:status".
    void cloudHolds(std::vector<std::pair<const char*, const char*>> listed) {
        std::vector<Escalation> escalations;
        for (auto [id, status] : listed)
            escalations.push_back(escalation(id, status));
        transport->answer("GET /v1/escalations", 200, encode(ListEscalationsResponse{escalations}));
    }
    void look() {
        inbox->load();
        settle();
    }
    long loads() const {
        auto routes = transport->routes();
        return std::count(routes.begin(), routes.end(), "GET /v1/escalations");
    }

    test::ManualMainQueue queue;
    test::InlineWorkPool pool;
    std::shared_ptr<test::RouteTransport> transport = std::make_shared<test::RouteTransport>();
    std::shared_ptr<InboxModel> inbox = InboxModel::create(
        InboxRepository(ApiClient("http://127.0.0.1:9", transport,
                                  [](TokenRefresh, const CancellationToken&) { return std::optional<std::string>("t"); })),
        {queue, pool}, [] {});
    LocalPushSource source{{queue, pool}, inbox};
    std::vector<std::string> handed;
};

TEST_F(LocalPushSourceTest, EachNewlyOpenEscalationIsHandedOverOnce) {
    struct Look {
        const char* name;
        std::vector<std::pair<const char*, const char*>> cloud;
        std::vector<std::string> handed;
    } looks[] = {
        {"the first look only records", {{"a", "open"}, {"b", "open"}, {"c", "answered"}}, {}},
        {"nothing new", {{"a", "open"}, {"b", "open"}, {"c", "answered"}}, {}},
        {"two new ones, in list order", {{"e", "open"}, {"a", "open"}, {"d", "open"}, {"b", "open"}}, {"e", "d"}},
        {"one closed, none new", {{"e", "answered"}, {"a", "open"}, {"d", "open"}, {"b", "open"}}, {}},
        {"an answered one that was never open", {{"f", "answered"}, {"g", "expired"}, {"a", "open"}}, {}},
        {"open again after it closed", {{"e", "open"}, {"a", "open"}}, {"e"}},
        {"listed twice in one look", {{"h", "open"}, {"h", "open"}, {"a", "open"}}, {"h"}},
    };
    source.follow("u1");
    for (const auto& step : looks) {
        SCOPED_TRACE(step.name);
        handed.clear();
        cloudHolds(step.cloud);
        look();
        EXPECT_EQ(handed, step.handed);
    }
}

TEST_F(LocalPushSourceTest, AFailedLoadIsNoLook) {
    source.follow("u1");
    cloudHolds({{"a", "open"}});
    look();
    transport->answer("GET /v1/escalations", 500);
    look();
    cloudHolds({{"a", "open"}, {"b", "open"}});
    look();
    EXPECT_EQ(handed, std::vector<std::string>{"b"});
}

TEST_F(LocalPushSourceTest, EverySignInStartsAfreshAndNothingCountsSignedOut) {
    cloudHolds({{"a", "open"}});
    look(); // nobody signed in yet: no look
    source.follow("u1");
    cloudHolds({{"a", "open"}, {"b", "open"}});
    look(); // the first look after the sign-in
    EXPECT_TRUE(handed.empty());

    source.follow(std::nullopt);
    cloudHolds({{"a", "open"}, {"b", "open"}, {"c", "open"}});
    look();
    source.follow("u2");
    look(); // a new account's old questions are not news
    cloudHolds({{"a", "open"}, {"b", "open"}, {"c", "open"}, {"d", "open"}});
    source.follow("u2"); // the same user again changes nothing
    look();
    EXPECT_EQ(handed, std::vector<std::string>{"d"});
}

TEST_F(LocalPushSourceTest, TheInboxIsLoadedEveryMinuteWhileSomeoneIsSignedIn) {
    cloudHolds({{"a", "open"}});
    queue.advance(5min);
    settle();
    EXPECT_EQ(loads(), 0);

    source.follow("u1");
    queue.advance(59s);
    settle();
    EXPECT_EQ(loads(), 0);
    queue.advance(1s);
    settle();
    EXPECT_EQ(loads(), 1);
    cloudHolds({{"a", "open"}, {"b", "open"}});
    queue.advance(60s);
    settle();
    EXPECT_EQ(loads(), 2);
    EXPECT_EQ(handed, std::vector<std::string>{"b"});

    source.follow(std::nullopt);
    queue.advance(10min);
    settle();
    EXPECT_EQ(loads(), 2);
}

}
}
