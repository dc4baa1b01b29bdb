// The push source of a desktop without a push service, on a manual queue and an inline pool: the
// first look after a sign-in only records, an urgent escalation that is newly open is handed over
// once while "Urgent escalations" is on and never otherwise, one that closed never, a failed load
// is no look, and the inbox is loaded every minute only while someone is signed in; the switches
// are read at each look and a save on this computer counts at once; while "Runner is silent" is on
// a computer 30 minutes without a heartbeat is handed over once, and again only after it was seen.
#include "TessarontKit/settings/SettingsModel.h"
#include "TessarontKit/inbox/InboxModel.h"
#include "TessarontKit/inbox/LocalPushSource.h"
#include "contracts/JobResultRecords.h"
#include "contracts/RecordCoding.h"
#include "foundation/time/ISO8601.h"
#include "tests/support/InboxSamples.h"
#include "tests/support/ModelHarness.h"
#include "tests/support/RouteTransport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace tessaront {
namespace {

using namespace std::chrono_literals;
using test::escalation;

std::string switches(bool urgent, bool runnerSilent) {
    return encode(AccountSettings{"Ada", "Europe/Berlin", NotificationSettings{urgent, false, runnerSilent}});
}

class LocalPushSourceTest : public ::testing::Test, protected test::ModelHarness {
protected:
    void SetUp() override {
        transport->answer("GET /v1/projects", 200, R"({"projects":[]})");
        source.setHandler([this](const PushPayload& payload) {
            auto target = PushTarget::from(payload);
            ASSERT_TRUE(target);
            (target->kind == PushTarget::Kind::runners ? silent : handed).push_back(target->id);
        });
    }
    // The cloud's escalations from now on, as "id:status", urgent unless told otherwise.
    void cloudHolds(std::vector<std::pair<const char*, const char*>> listed, std::set<std::string> notUrgent = {}) {
        std::vector<Escalation> escalations;
        for (auto [id, status] : listed) {
            escalations.push_back(escalation(id, status));
            escalations.back().urgent = !notUrgent.contains(id);
        }
        transport->answer("GET /v1/escalations", 200, encode(ListEscalationsResponse{escalations}));
    }
    // The account's switches as the settings screen loaded them.
    void switchesLoaded(bool urgent, bool runnerSilent) {
        settings->seed(SettingsState{AccountSettings{"Ada", "Europe/Berlin", NotificationSettings{urgent, false, runnerSilent}}, {}});
    }
    void look() {
        inbox->load();
        settle();
    }
    // One of the source's own minutes; the wall clock moves on after it.
    void minute() {
        queue.advance(LocalPushSource::period);
        settle();
        now += 1min;
    }
    long calls(const char* route) const {
        auto routes = transport->routes();
        return std::count(routes.begin(), routes.end(), route);
    }
    // The account's computers from now on: each id with the minutes since its last heartbeat.
    void computersSeen(std::vector<std::pair<const char*, int>> seen) {
        std::vector<Runner> computers;
        for (auto [id, minutesAgo] : seen) {
            Runner computer;
            computer.id = id;
            computer.machineName = id;
            computer.platform = RunnerPlatform::linux;
            computer.pairedAt = "2026-01-01T00:00:00Z";
            computer.lastSeenAt = ISO8601::format(now - std::chrono::minutes(minutesAgo));
            computers.push_back(computer);
        }
        transport->answer("GET /v1/runners", 200, encode(ListRunnersResponse{computers}));
    }

    std::shared_ptr<test::RouteTransport> transport = std::make_shared<test::RouteTransport>();
    ApiClient api{"http://127.0.0.1:9", transport,
                  [](TokenRefresh, const CancellationToken&) { return std::optional<std::string>("t"); }};
    std::shared_ptr<InboxModel> inbox = InboxModel::create(InboxRepository(api), {queue, pool}, [] {});
    std::shared_ptr<SettingsModel> settings = SettingsModel::create(AccountRepository(api), {queue, pool}, [] {});
    Instant now = *parseTimestamp("2026-03-02T09:00:00Z");
    LocalPushSource source{{{queue, pool}, inbox, settings, AccountRepository(api), ComputerRepository(api),
                            WallClock([this] { return now; }, *date::locate_zone("UTC"))}};
    std::vector<std::string> handed;
    std::vector<std::string> silent;
};

TEST_F(LocalPushSourceTest, EachNewlyOpenUrgentEscalationIsHandedOverOnce) {
    struct Look {
        const char* name;
        std::vector<std::pair<const char*, const char*>> cloud;
        std::vector<std::string> handed;
        std::set<std::string> notUrgent = {};
    } looks[] = {
        {"the first look only records", {{"a", "open"}, {"b", "open"}, {"c", "answered"}}, {}},
        {"nothing new", {{"a", "open"}, {"b", "open"}, {"c", "answered"}}, {}},
        {"two new ones, in list order", {{"e", "open"}, {"a", "open"}, {"d", "open"}, {"b", "open"}}, {"e", "d"}},
        {"one closed, none new", {{"e", "answered"}, {"a", "open"}, {"d", "open"}, {"b", "open"}}, {}},
        {"an answered one that was never open", {{"f", "answered"}, {"g", "expired"}, {"a", "open"}}, {}},
        {"open again after it closed", {{"e", "open"}, {"a", "open"}}, {"e"}},
        {"listed twice in one look", {{"h", "open"}, {"h", "open"}, {"a", "open"}}, {"h"}},
        {"a new one that is not urgent", {{"i", "open"}, {"j", "open"}, {"a", "open"}}, {"j"}, {"i"}},
    };
    source.follow("u1");
    switchesLoaded(true, false);
    for (const auto& step : looks) {
        SCOPED_TRACE(step.name);
        handed.clear();
        cloudHolds(step.cloud, step.notUrgent);
        look();
        EXPECT_EQ(handed, step.handed);
    }
}

TEST_F(LocalPushSourceTest, NothingIsHandedOverWhileUrgentEscalationsIsOffOrNotKnown) {
    source.follow("u1");
    cloudHolds({{"a", "open"}});
    look(); // the first look only records
    cloudHolds({{"a", "open"}, {"b", "open"}});
    look();
    EXPECT_TRUE(handed.empty()) << "the switches are not known yet";

    switchesLoaded(false, false);
    cloudHolds({{"a", "open"}, {"b", "open"}, {"c", "open"}});
    look();
    EXPECT_TRUE(handed.empty()) << "the switch is off";

    switchesLoaded(true, false); // saved on this computer: counts at once
    cloudHolds({{"a", "open"}, {"b", "open"}, {"c", "open"}, {"d", "open"}});
    look();
    EXPECT_EQ(handed, std::vector<std::string>{"d"}) << "c came while the switch was off: it is no news now";
}

TEST_F(LocalPushSourceTest, TheSwitchesAreReadAtEachLook) {
    transport->answer("GET /v1/account", 200, switches(false, false));
    source.follow("u1");
    cloudHolds({{"a", "open"}});
    minute();
    cloudHolds({{"a", "open"}, {"b", "open"}});
    minute();
    EXPECT_TRUE(handed.empty()) << "turned off on another device";
    transport->answer("GET /v1/account", 200, switches(true, false));
    cloudHolds({{"a", "open"}, {"b", "open"}, {"c", "open"}});
    minute();
    EXPECT_EQ(handed, std::vector<std::string>{"c"});
    transport->answer("GET /v1/account", 503);
    cloudHolds({{"a", "open"}, {"b", "open"}, {"c", "open"}, {"d", "open"}});
    minute();
    EXPECT_EQ(handed, (std::vector<std::string>{"c", "d"})) << "a failed read keeps the switches last read";
}

TEST_F(LocalPushSourceTest, AFailedLoadIsNoLook) {
    source.follow("u1");
    switchesLoaded(true, false);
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
    switchesLoaded(true, false);
    cloudHolds({{"a", "open"}, {"b", "open"}});
    look(); // the first look after the sign-in
    EXPECT_TRUE(handed.empty());

    source.follow(std::nullopt); // signed out: the settings are forgotten too
    settings->reset();
    cloudHolds({{"a", "open"}, {"b", "open"}, {"c", "open"}});
    look();
    source.follow("u2");
    look(); // a new account's old questions are not news
    cloudHolds({{"a", "open"}, {"b", "open"}, {"c", "open"}, {"d", "open"}});
    source.follow("u2"); // the same user again changes nothing
    look();
    EXPECT_TRUE(handed.empty()) << "the new account's switches are not known yet";
    switchesLoaded(true, false);
    cloudHolds({{"a", "open"}, {"b", "open"}, {"c", "open"}, {"d", "open"}, {"e", "open"}});
    look();
    EXPECT_EQ(handed, std::vector<std::string>{"e"});
}

TEST_F(LocalPushSourceTest, TheInboxIsLoadedEveryMinuteWhileSomeoneIsSignedIn) {
    transport->answer("GET /v1/account", 200, switches(true, false));
    cloudHolds({{"a", "open"}});
    queue.advance(5min);
    settle();
    EXPECT_EQ(calls("GET /v1/escalations"), 0);

    source.follow("u1");
    queue.advance(59s);
    settle();
    EXPECT_EQ(calls("GET /v1/escalations"), 0);
    queue.advance(1s);
    settle();
    EXPECT_EQ(calls("GET /v1/escalations"), 1);
    EXPECT_EQ(calls("GET /v1/account"), 1) << "the switches are read before the inbox";
    EXPECT_EQ(calls("GET /v1/runners"), 0) << "nobody asked to hear of silent computers";
    cloudHolds({{"a", "open"}, {"b", "open"}});
    queue.advance(60s);
    settle();
    EXPECT_EQ(calls("GET /v1/escalations"), 2);
    EXPECT_EQ(handed, std::vector<std::string>{"b"});

    source.follow(std::nullopt);
    queue.advance(10min);
    settle();
    EXPECT_EQ(calls("GET /v1/escalations"), 2);
}

TEST_F(LocalPushSourceTest, ASilentComputerIsHandedOverOnceUntilItIsSeenAgain) {
    transport->answer("GET /v1/account", 200, switches(false, true));
    cloudHolds({});
    struct Minute {
        const char* name;
        std::vector<std::pair<const char*, int>> seen; // minutes since each one's last heartbeat
        std::vector<std::string> handed;
    } minutes[] = {
        {"the first look only records, the long-silent one too", {{"desk", 1}, {"laptop", 600}}, {}},
        {"not yet 30 minutes", {{"desk", 29}, {"laptop", 601}}, {}},
        {"30 minutes without a heartbeat", {{"desk", 30}, {"laptop", 602}}, {"desk"}},
        {"still silent: once is enough", {{"desk", 31}, {"laptop", 603}}, {}},
        {"seen again", {{"desk", 0}, {"laptop", 604}}, {}},
        {"silent again after it was seen", {{"desk", 45}, {"laptop", 605}}, {"desk"}},
        {"a new computer silent at once, and the other one back", {{"desk", 2}, {"laptop", 0}, {"box", 40}}, {"box"}},
    };
    source.follow("u1");
    for (const auto& step : minutes) {
        SCOPED_TRACE(step.name);
        silent.clear();
        computersSeen(step.seen);
        minute();
        EXPECT_EQ(silent, step.handed);
    }
    silent.clear();
    transport->answer("GET /v1/runners", 503);
    now += 1h; // were the last list read as it is now, every computer would look silent
    minute();
    EXPECT_TRUE(silent.empty()) << "a failed read says nothing";
}

TEST_F(LocalPushSourceTest, SilentComputersAreLookedAtOnlyWhileTheSwitchIsOn) {
    transport->answer("GET /v1/account", 200, switches(true, false));
    cloudHolds({});
    source.follow("u1");
    minute();
    minute();
    EXPECT_EQ(calls("GET /v1/runners"), 0);

    // Turned on: what is silent then is recorded, not told; what goes silent afterwards is told.
    transport->answer("GET /v1/account", 200, switches(true, true));
    computersSeen({{"desk", 40}});
    minute();
    EXPECT_TRUE(silent.empty());
    computersSeen({{"desk", 41}, {"laptop", 30}});
    minute();
    EXPECT_EQ(silent, std::vector<std::string>{"laptop"});
}

}
}
