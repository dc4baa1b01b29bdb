// Test label: screens
// The service graph's signed-out handling: a model's signed-out answer and both sign-outs empty
// every model, the sidebar and its count, so the next account sees nothing of this one.
#include "TessarontKit/shell/AppServices.h"
#include "TessarontKit/app/ThreadPool.h"
#include "foundation/net/HTTPClient.h"
#include "tests/support/ManualMainQueue.h"
#include "tests/support/MemorySecretStore.h"
#include "tests/support/RouteTransport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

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

namespace tessaront {
namespace {

// Answers nothing until the call's stop is requested (or ten seconds pass), like a token service
// that hangs; tells whether the stop reached it.
class HangingTransport final : public Transport {
public:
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
    int stopped() {
        std::lock_guard lock(m_mutex);
        return m_stopped;
    }

private:
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::vector<std::string> m_routes;
    int m_stopped = 0;
};

TEST(AppServicesQuit, TheQuitStopsATokenRefreshUnderWay) {
    test::ManualMainQueue queue;
    ThreadPool pool;
    MemorySecretStore secrets;
    secrets.write(FirebaseSession::secretService, "tessaront-test",
                  R"({"refreshToken":"kept","uid":"user-1","email":"ada@example.com","providers":["password"]})");
    auto transport = std::make_shared<HangingTransport>();
    AppServices::Platform platform{queue, secrets, transport, nullptr, nullptr,
                                   AccountServiceConfig::fromText(R"({"apiKey":"test-key","projectId":"tessaront-test"})"),
                                   "http://127.0.0.1:9"};
    platform.pool = &pool;
    AppServices services(std::move(platform));
    ASSERT_TRUE(services.session().restore());
    queue.drain(); // signed in: the host's follow loads the computers, which first refreshes the token
    ASSERT_TRUE(transport->waitForCall());
    bool quit = false;
    auto started = std::chrono::steady_clock::now();
    services.quit(std::chrono::seconds(15), [&] { quit = true; });
    EXPECT_TRUE(quit); // no runner: at once
    ASSERT_TRUE(pool.waitIdle(std::chrono::seconds(5)));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(transport->stopped(), 1) << "the token refresh held the quit";
    queue.drain();
}

}
}
