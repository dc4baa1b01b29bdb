// The sign-in loopback listener: it hands back the query of its callback path, answers other
// requests with 404, drops idle peers without blocking the callback, and gives up at its
// deadline on the injected clock or when stopped.
#include "foundation/net/LoopbackListener.h"
#include "foundation/net/HTTPClient.h"
#include "tests/support/ManualClock.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace tessaront {
namespace {

using namespace std::chrono_literals;

int connectTo(std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return fd;
}

TEST(LoopbackListener, HandsBackTheCallbacksQuery) {
    LoopbackListener listener("/callback");
    EXPECT_EQ(listener.redirectURI(), "http://127.0.0.1:" + std::to_string(listener.port()) + "/callback");
    // Browsers open connections they never use; those must not hold the callback up.
    int idle = connectTo(listener.port());
    HTTPClient client;
    HTTPRequest icon;
    icon.url = "http://127.0.0.1:" + std::to_string(listener.port()) + "/favicon.ico";
    EXPECT_EQ(client.send(icon).status, 404);
    HTTPRequest callback;
    callback.url = listener.redirectURI() + "?code=abc&state=xyz";
    auto page = client.send(callback);
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("go back to Tessaront"), std::string::npos);
    auto query = listener.waitForCallback(MonotonicClock::steady(), MonotonicClock::steady().now() + 10s, {});
    EXPECT_EQ(query, "code=abc&state=xyz");
    // A second callback does not replace the first.
    callback.url = listener.redirectURI() + "?code=other";
    client.send(callback);
    EXPECT_EQ(listener.waitForCallback(MonotonicClock::steady(), MonotonicClock::steady().now(), {}), "code=abc&state=xyz");
    ::close(idle);
}

TEST(LoopbackListener, GivesUpAtItsDeadlineOrWhenStopped) {
    test::ManualClock clock;
    LoopbackListener listener;
    std::optional<std::string> result = "unset";
    std::jthread waiter([&] { result = listener.waitForCallback(clock, clock.now() + 300s, {}); });
    ASSERT_TRUE(clock.settle(1));
    clock.advance(299s);
    ASSERT_TRUE(clock.settle(1));
    clock.advance(1s);
    waiter.join();
    EXPECT_EQ(result, std::nullopt);

    std::stop_source stop;
    std::jthread stopped([&] { result = listener.waitForCallback(clock, MonotonicClock::never, stop.get_token()); });
    ASSERT_TRUE(clock.settle(1));
    result = "unset";
    stop.request_stop();
    stopped.join();
    EXPECT_EQ(result, std::nullopt);
}

}
}
