// Test label: screens
// The service graph's signed-out handling: a model's signed-out answer and both sign-outs empty
// every model, the sidebar and its count, so the next account sees nothing of this one.
#include "TessarontKit/shell/AppServices.h"
#include "tests/support/ManualMainQueue.h"
#include "tests/support/MemorySecretStore.h"
#include "tests/support/RouteTransport.h"

#include <gtest/gtest.h>

namespace tessaront {
namespace {

using namespace std::chrono_literals;

class AppServicesTest : public ::testing::Test {
protected:
    void fill() {
        Runner runner;
        runner.id = "r1";
        runner.machineName = "Desk";
        services.sidebar()->setRunners({runner});
        services.sidebar()->setCount(4);
        services.sidebar()->select(SidebarSection::journal);
    }
    void expectEmpty() {
        EXPECT_TRUE(services.sidebar()->state().cards.empty());
        EXPECT_EQ(services.sidebar()->state().count, 0);
        EXPECT_EQ(services.sidebar()->badge(), std::nullopt);
        EXPECT_EQ(services.sidebar()->state().section, SidebarSection::inbox);
        EXPECT_FALSE(services.runners()->state().runners.has_value());
        EXPECT_EQ(services.openCount().get(), 0);
    }

    test::ManualMainQueue queue;
    MemorySecretStore secrets;
    std::shared_ptr<test::RouteTransport> transport = std::make_shared<test::RouteTransport>();
    // Without the account service's configuration: nobody is ever signed in.
    AppServices services{AppServices::Platform{queue, secrets, transport, nullptr, nullptr, std::nullopt, "http://127.0.0.1:9"}};
};

TEST_F(AppServicesTest, ASignedOutAnswerEmptiesEveryModel) {
    fill();
    bool done = false;
    services.runners()->refresh([&] { done = true; }); // no token: signed out
    ASSERT_TRUE(queue.runUntil([&] { return done; }));
    EXPECT_TRUE(transport->routes().empty()); // nothing was sent without a token
    expectEmpty();
}

TEST_F(AppServicesTest, SignOutsEmptyEveryModel) {
    fill();
    services.signOut();
    expectEmpty();
    fill();
    services.signOutLocally();
    expectEmpty();
    EXPECT_FALSE(services.session().isConfigured());
    EXPECT_EQ(services.signIn()->message(), "Sign-in is not set up in this build.");
}

}
}
