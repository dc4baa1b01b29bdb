// The sign-in loopback listener: the answers it gives the browser byte for byte, the outcome of
// each kind of callback, other paths answered 404 without ending the wait, idle connections that
// do not hold the callback up, the deadline on the injected clock, close and stop; and after
// every outcome the listening socket is gone.
#include "foundation/net/LoopbackListener.h"
#include "tests/support/ManualClock.h"
#include "tests/support/SlowPeers.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <iostream>
#include <optional>
#include <thread>

namespace tessaront {
namespace {

using namespace std::chrono_literals;
using Outcome = LoopbackListener::Outcome;

const std::string page =
    "<!doctype html><meta charset=\"utf-8\"><title>Tessaront</title>\n"
    "<body style=\"font:16px system-ui;background:#121217;color:#F5F5F7;display:grid;place-items:center;height:90vh\">\n"
    "<p>Signed in. You can close this tab and go back to Tessaront.</p></body>";
const std::string signedInAnswer = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 247"
                                   "\r\nConnection: close\r\n\r\n" + page;
const std::string refusedAnswer = "HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain\r\nContent-Length: 15"
                                  "\r\nConnection: close\r\n\r\nSign-in failed.";
const std::string notFoundAnswer =
    "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

// A connected socket, or -1 when nothing listens.
int connectTo(std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Everything the listener sends until it closes, within 10 seconds.
std::string readAll(int fd) {
    std::string text;
    auto deadline = std::chrono::steady_clock::now() + 10s;
    for (;;) {
        pollfd readable{fd, POLLIN, 0};
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= 0ms || ::poll(&readable, 1, int(left.count())) <= 0)
            return text + "<no end>";
        char buffer[4096];
        auto got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            return text;
        text.append(buffer, std::size_t(got));
    }
}

void sendText(int fd, std::string_view text) { ASSERT_EQ(::send(fd, text.data(), text.size(), MSG_NOSIGNAL), ssize_t(text.size())); }

// Sends one request (in pieces as given) and returns the whole answer.
std::string exchange(std::uint16_t port, std::initializer_list<std::string_view> pieces) {
    int fd = connectTo(port);
    EXPECT_GE(fd, 0);
    for (auto piece : pieces)
        sendText(fd, piece);
    auto answer = readAll(fd);
    ::close(fd);
    return answer;
}

std::string get(std::string_view target) {
    return "GET " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\n\r\n";
}

LoopbackListener::Result waitBriefly(LoopbackListener& listener) {
    return listener.waitForCode(MonotonicClock::steady(), MonotonicClock::steady().now() + 20s, {});
}

TEST(LoopbackListener, EachCallbackAnswersAndDecidesOnce) {
    struct Case {
        const char* name;
        std::string target;
        std::string answer;
        Outcome outcome;
        std::string code;
    };
    const Case cases[] = {
        {"state and code", "/callback?code=abc&state=s-1", signedInAnswer, Outcome::signedIn, "abc"},
        {"escapes decoded, plus kept", "/callback?state=s%2D1&code=a%2Fb+c", signedInAnswer, Outcome::signedIn, "a/b+c"},
        {"the first item of a name counts", "/callback?state=s-1&code=one&code=two&state=x", signedInAnswer,
         Outcome::signedIn, "one"},
        {"wrong state", "/callback?code=abc&state=s-2", refusedAnswer, Outcome::unfinished, ""},
        {"no state", "/callback?code=abc", refusedAnswer, Outcome::unfinished, ""},
        {"empty code", "/callback?code=&state=s-1", refusedAnswer, Outcome::unfinished, ""},
        {"code without a value", "/callback?code&state=s-1", refusedAnswer, Outcome::unfinished, ""},
        {"denied consent", "/callback?error=access_denied&state=s-1", refusedAnswer, Outcome::denied, ""},
        {"denied, state missing", "/callback?error=access_denied", refusedAnswer, Outcome::denied, ""},
        {"another error", "/callback?error=server_error&state=s-1", refusedAnswer, Outcome::unfinished, ""},
        {"the first error counts", "/callback?error=invalid_scope&error=access_denied", refusedAnswer,
         Outcome::unfinished, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackListener listener("s-1");
        EXPECT_NE(listener.port(), 0);
        EXPECT_EQ(listener.redirectURI(), "http://127.0.0.1:" + std::to_string(listener.port()) + "/callback");
        EXPECT_EQ(exchange(listener.port(), {get(c.target)}), c.answer);
        auto result = waitBriefly(listener);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.code, c.code);
        // One shot: the socket is gone once the wait returns.
        EXPECT_EQ(connectTo(listener.port()), -1);
    }
}

TEST(LoopbackListener, OtherRequestsGet404AndTheCallbackStillCounts) {
    LoopbackListener listener("s-1");
    // Browsers open connections ahead and may never use them; they must not hold the callback up.
    int idle = connectTo(listener.port());
    ASSERT_GE(idle, 0);
    for (const std::string& request :
         {get("/favicon.ico"), get("/"), get("/callback/"), get("/callbackx?state=s-1&code=abc"),
          get("//callback?state=s-1&code=abc"), get("/call%ZZback"), get("/callback<?state=s-1&code=abc"),
          std::string("\r\n\r\n"), std::string("GET\r\n\r\n"), std::string("\xff\xfe /callback\xff?state=s-1 HTTP/1.1\r\n\r\n")}) {
        SCOPED_TRACE(request);
        EXPECT_EQ(exchange(listener.port(), {request}), notFoundAnswer);
    }
    // A request line that arrives in pieces, with any method, is read as one.
    EXPECT_EQ(exchange(listener.port(), {"POST /call", "back?state=s-1&code=abc", " HTTP/1.1\r\nHost: x\r\n", "\r\n"}),
              signedInAnswer);
    auto result = waitBriefly(listener);
    EXPECT_EQ(result.outcome, Outcome::signedIn);
    EXPECT_EQ(result.code, "abc");
    ::close(idle);
}

// With every slot held by idle connections, the browser's callback used to be closed unanswered
// and the wait ended as timed out. It now waits in the backlog until a slot frees (or an idle
// connection is dropped for it).
TEST(LoopbackListener, ACallbackPastTheCapWaitsForASlot) {
    LoopbackListener listener("s-1");
    std::vector<int> idle;
    for (int i = 0; i < LoopbackListener::maxConnections; ++i)
        idle.push_back(connectTo(listener.port()));
    int callback = connectTo(listener.port());
    ASSERT_GE(callback, 0);
    sendText(callback, get("/callback?state=s-1&code=abc"));
    // A connection that ends without a request gets 404, and its slot goes to the callback.
    ::shutdown(idle.back(), SHUT_WR);
    EXPECT_EQ(readAll(idle.back()), notFoundAnswer);
    EXPECT_EQ(readAll(callback), signedInAnswer);
    auto result = waitBriefly(listener);
    EXPECT_EQ(result.outcome, Outcome::signedIn);
    EXPECT_EQ(result.code, "abc");
    ::close(callback);
    for (int fd : idle)
        ::close(fd);
}

// 64 local peers that connect, send nothing and connect again as soon as they are dropped used
// to keep the browser's callback out for the whole wait, and the wait then did not end at its
// deadline: closing connected to the listener's own full backlog, with no time limit.
TEST(LoopbackListener, ReconnectingIdlePeersNeitherKeepTheCallbackOutNorHoldTheWait) {
    using Clock = std::chrono::steady_clock;
    struct Case {
        const char* name;
        std::size_t peers;
        bool callback;
        Outcome outcome;
        // The peers ahead of the callback in the backlog are dropped one by one, each after the grace.
        std::chrono::milliseconds bound;
    };
    const Case cases[] = {
        {"the browser comes back past 64 peers", 64, true, Outcome::signedIn, 8s},
        {"nobody comes back, 64 peers", 64, false, Outcome::timedOut, 3s},
        {"nobody comes back, the backlog full", 2 * LoopbackListener::backlog, false, Outcome::timedOut, 3s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackListener listener("s-1");
        std::optional<test::SlowPeers> peers(std::in_place, listener.port(), c.peers, test::SlowPeers::Behaviour{});
        peers->waitAllConnected(5s);
        auto started = Clock::now();
        auto waiting = std::async(std::launch::async, [&] {
            return listener.waitForCode(MonotonicClock::steady(), MonotonicClock::steady().now() + (c.callback ? 60s : 2s), {});
        });
        std::string answer;
        if (c.callback) {
            int fd = connectTo(listener.port());
            ASSERT_GE(fd, 0);
            sendText(fd, get("/callback?state=s-1&code=abc"));
            answer = readAll(fd);
            ::close(fd);
        }
        auto ready = waiting.wait_for(200s);
        auto took = Clock::now() - started;
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
        RecordProperty(std::string("wait_ms, ") + c.name, std::to_string(ms));
        std::cout << c.name << ": the wait returned after " << ms << " ms\n";
        // Without the peers a wait that hangs on them ends, so the test does not.
        peers.reset();
        ASSERT_EQ(waiting.wait_for(200s), std::future_status::ready);
        EXPECT_EQ(ready, std::future_status::ready);
        EXPECT_EQ(waiting.get().outcome, c.outcome);
        if (c.callback) {
            EXPECT_EQ(answer, signedInAnswer);
        }
        EXPECT_LT(took, c.bound);
    }
}

TEST(LoopbackListener, ARequestPastTheLimitIsReadOnlyToIt) {
    LoopbackListener listener("s-1");
    // No end of the head within the first 8,192 bytes: what came is the request.
    std::string request = "GET /callback?state=s-1&code=abc HTTP/1.1\r\nX-Long: " + std::string(9000, 'a');
    int fd = connectTo(listener.port());
    ASSERT_GE(fd, 0);
    sendText(fd, request);
    EXPECT_EQ(readAll(fd), signedInAnswer);
    ::close(fd);
    EXPECT_EQ(waitBriefly(listener).outcome, Outcome::signedIn);
}

TEST(LoopbackListener, TimesOutOnTheInjectedClock) {
    test::ManualClock clock;
    LoopbackListener listener("s-1");
    auto waiting = std::async(std::launch::async, [&] { return listener.waitForCode(clock, clock.now() + 300s, {}); });
    ASSERT_TRUE(clock.settle(1));
    clock.advance(299s);
    ASSERT_TRUE(clock.settle(1));
    EXPECT_EQ(waiting.wait_for(0s), std::future_status::timeout);
    // Still serving meanwhile.
    EXPECT_EQ(exchange(listener.port(), {get("/favicon.ico")}), notFoundAnswer);
    clock.advance(1s);
    ASSERT_EQ(waiting.wait_for(20s), std::future_status::ready);
    EXPECT_EQ(waiting.get().outcome, Outcome::timedOut);
    // The wait returned after the serving thread had let go of the socket.
    EXPECT_EQ(connectTo(listener.port()), -1);
}

TEST(LoopbackListener, CloseAndStopCancel) {
    {
        SCOPED_TRACE("closed before the wait");
        LoopbackListener listener("s-1");
        listener.close();
        EXPECT_EQ(connectTo(listener.port()), -1);
        listener.close();
        EXPECT_EQ(waitBriefly(listener).outcome, Outcome::cancelled);
    }
    {
        SCOPED_TRACE("closed during the wait, from another thread");
        test::ManualClock clock;
        LoopbackListener listener("s-1");
        auto waiting = std::async(std::launch::async, [&] { return listener.waitForCode(clock, MonotonicClock::never, {}); });
        ASSERT_TRUE(clock.settle(1));
        std::jthread closers[2] = {std::jthread([&] { listener.close(); }), std::jthread([&] { listener.close(); })};
        ASSERT_EQ(waiting.wait_for(20s), std::future_status::ready);
        EXPECT_EQ(waiting.get().outcome, Outcome::cancelled);
    }
    {
        SCOPED_TRACE("the wait stopped");
        test::ManualClock clock;
        LoopbackListener listener("s-1");
        std::stop_source stop;
        auto waiting = std::async(std::launch::async,
                                  [&] { return listener.waitForCode(clock, MonotonicClock::never, stop.get_token()); });
        ASSERT_TRUE(clock.settle(1));
        stop.request_stop();
        ASSERT_EQ(waiting.wait_for(20s), std::future_status::ready);
        EXPECT_EQ(waiting.get().outcome, Outcome::cancelled);
        EXPECT_EQ(connectTo(listener.port()), -1);
    }
    {
        SCOPED_TRACE("the callback came before the close");
        LoopbackListener listener("s-1");
        EXPECT_EQ(exchange(listener.port(), {get("/callback?state=s-1&code=abc")}), signedInAnswer);
        listener.close();
        EXPECT_EQ(waitBriefly(listener).code, "abc");
    }
}

}
}
