// The main window's model without Qt: what it shows as the user and the computers list change,
// the badge on the open count (the count already there when the main view appears included),
// the main view's first loads (the computers, then the inbox), the activity watch while it shows,
// ended by the quit and by a reset, and the inbox and the computers reloaded when the window
// becomes active again, never for the state it had.
#include "TessarontKit/account/SignedInUser.h"
#include "TessarontKit/computers/ComputersModel.h"
#include "TessarontKit/inbox/InboxModel.h"
#include "TessarontKit/mainview/MainWindowModel.h"
#include "tests/support/ModelHarness.h"
#include "tests/support/RouteTransport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tessaront {
namespace {

constexpr const char* oneRunner =
    R"({"runners":[{"id":"r1","machineName":"desk","platform":"linux","pairedAt":"2026-01-01T00:00:00Z"}]})";

class MainWindowModelTest : public ::testing::Test, protected test::ModelHarness {
protected:
    long loads(const char* route = "GET /v1/runners") const {
        auto routes = transport->routes();
        return std::count(routes.begin(), routes.end(), route);
    }
    // The routes asked for since the first index.
    std::vector<std::string> routesFrom(std::size_t first) const {
        auto routes = transport->routes();
        return std::vector<std::string>(routes.begin() + long(first), routes.end());
    }

    std::shared_ptr<test::RouteTransport> transport = std::make_shared<test::RouteTransport>();
    std::shared_ptr<ComputersModel> runners = ComputersModel::create(
        ComputerRepository(ApiClient("http://127.0.0.1:9", transport,
                                   [](TokenRefresh, const CancellationToken&) { return std::optional<std::string>("id"); })),
        {queue, pool}, [] {});
    std::shared_ptr<InboxModel> inbox = InboxModel::create(
        InboxRepository(ApiClient("http://127.0.0.1:9", transport,
                                  [](TokenRefresh, const CancellationToken&) { return std::optional<std::string>("id"); })),
        {queue, pool}, [] {});
    Observable<std::optional<SignedInUser>> user;
    Observable<bool> restoring{false};
    Observable<std::int64_t> count{3};
    std::vector<std::int64_t> badges;
    std::shared_ptr<MainWindowModel> model = MainWindowModel::create(
        {queue, pool}, {user, restoring, runners, inbox, count, [this](std::int64_t value) { badges.push_back(value); }});
};

TEST_F(MainWindowModelTest, ContentFollowsTheUserAndTheComputers) {
    EXPECT_EQ(model->state().content, WindowContent::signIn);
    std::vector<WindowContent> shown;
    auto subscription = model->observe([&] { shown.push_back(model->state().content); });
    user.set(SignedInUser{"u1", std::nullopt, {}});
    EXPECT_EQ(model->state().content, WindowContent::mainView); // while the list loads
    transport->answer("GET /v1/runners", 200, R"({"runners":[]})");
    settle();
    EXPECT_EQ(model->state().content, WindowContent::connectThisComputer);
    transport->answer("GET /v1/runners", 200, oneRunner);
    runners->refresh();
    settle();
    user.set(std::nullopt);
    EXPECT_EQ(shown, (std::vector<WindowContent>{WindowContent::mainView, WindowContent::connectThisComputer,
                                                 WindowContent::mainView, WindowContent::signIn}));
}

TEST_F(MainWindowModelTest, AKeptSessionBeingReadShowsNoSignInScreen) {
    std::vector<WindowContent> shown;
    auto subscription = model->observe([&] { shown.push_back(model->state().content); });
    restoring.set(true);
    user.set(SignedInUser{"u1", std::nullopt, {}}); // the keyring held a session
    restoring.set(false);
    EXPECT_EQ(shown, (std::vector<WindowContent>{WindowContent::restoring, WindowContent::mainView}));
    settle();
}

TEST_F(MainWindowModelTest, TheBadgeShowsTheCountPresentWhenTheMainViewAppearsAndEveryChange) {
    transport->answer("GET /v1/runners", 200, oneRunner);
    EXPECT_TRUE(badges.empty()) << "the sign-in screen touched the badge";
    user.set(SignedInUser{"u1", std::nullopt, {}});
    EXPECT_EQ(badges, std::vector<std::int64_t>{3});
    count.set(0);
    EXPECT_EQ(badges, (std::vector<std::int64_t>{3, 0}));
    settle();
}

TEST_F(MainWindowModelTest, AMainViewGoneBeforeItsFirstLoadSendsNothing) {
    user.set(SignedInUser{"u1", std::nullopt, {}});
    user.set(std::nullopt); // signed out at once
    settle();
    EXPECT_TRUE(transport->routes().empty());
}

TEST_F(MainWindowModelTest, TheMainViewLoadsTheComputersThenTheInbox) {
    transport->answer("GET /v1/runners", 200, oneRunner);
    user.set(SignedInUser{"u1", std::nullopt, {}});
    EXPECT_EQ(pool.pending(), 1u) << "the inbox waits for the computers";
    settle();
    EXPECT_EQ(routesFrom(0), (std::vector<std::string>{"GET /v1/runners", "GET /v1/escalations", "GET /v1/projects"}));

    // Gone between the two: the inbox is never asked.
    user.set(std::nullopt);
    settle();
    user.set(SignedInUser{"u1", std::nullopt, {}});
    auto before = transport->routes().size();
    pool.runAll();
    user.set(std::nullopt);
    settle();
    EXPECT_EQ(routesFrom(before), std::vector<std::string>{"GET /v1/runners"});
}

TEST_F(MainWindowModelTest, TheActivityIsWatchedWhileTheMainViewShows) {
    using namespace std::chrono_literals;
    transport->answer("GET /v1/runners", 200, oneRunner);
    transport->answer("GET /v1/activity", 200, R"({"roles":[]})");
    user.set(SignedInUser{"u1", std::nullopt, {}});
    settle();
    auto first = loads("GET /v1/activity"); // none: the first load fails, so no activity after it
    queue.advance(60s);
    settle();
    EXPECT_EQ(loads("GET /v1/activity"), first + 1);
    queue.advance(60s);
    settle();
    EXPECT_EQ(loads("GET /v1/activity"), first + 2);

    user.set(std::nullopt); // the main view goes away, and its watch with it
    queue.advance(10min);
    settle();
    EXPECT_EQ(loads("GET /v1/activity"), first + 2);

    // The quit ends the watch of a main view still shown, and a reset (a sign-out) too.
    for (const char* ending : {"the quit", "a reset"}) {
        SCOPED_TRACE(ending);
        auto shown = MainWindowModel::create(
            {queue, pool}, {user, restoring, runners, inbox, count, [](std::int64_t) {}});
        user.set(SignedInUser{"u1", std::nullopt, {}});
        settle();
        auto before = loads("GET /v1/activity");
        if (std::string_view(ending) == "the quit") {
            shown->endWork();
            model->endWork();
        } else {
            shown->reset();
            model->reset();
        }
        queue.advance(10min);
        settle();
        EXPECT_EQ(loads("GET /v1/activity"), before);
        user.set(std::nullopt);
        settle();
    }
}

TEST_F(MainWindowModelTest, BecomingActiveAgainReloadsOnlyOnTheMainView) {
    transport->answer("GET /v1/runners", 200, oneRunner);
    model->windowActive(true);
    model->windowActive(false);
    model->windowActive(true); // on the sign-in screen: nothing to reload
    settle();
    EXPECT_EQ(loads(), 0);

    user.set(SignedInUser{"u1", std::nullopt, {}});
    settle();
    EXPECT_EQ(loads(), 1); // the main view's first load
    model->windowActive(true); // the state it had: no change
    settle();
    EXPECT_EQ(loads(), 1);
    auto before = transport->routes().size();
    model->windowActive(false);
    model->windowActive(true);
    settle();
    EXPECT_EQ(loads(), 2);
    // The inbox first, then the computers.
    EXPECT_EQ(routesFrom(before), (std::vector<std::string>{"GET /v1/escalations", "GET /v1/projects", "GET /v1/runners"}));
}

}
}
