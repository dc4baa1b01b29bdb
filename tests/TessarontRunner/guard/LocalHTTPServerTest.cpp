#include "TessarontRunner/guard/LocalHTTPServer.h"

#include "TessarontRunner/connectors/SchemaError.h"
#include "foundation/net/HTTPClient.h"
#include "tests/TessarontRunner/guard/LoopbackPeer.h"
#include "tests/support/ManualClock.h"
#include "tests/support/SlowPeers.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <vector>

namespace tessaront {
namespace {

using namespace std::chrono_literals;
using State = HTTPRequestParser::State;

// The parser fed the bytes in pieces of the given size.
HTTPRequestParser parsed(std::string_view bytes, std::size_t piece = 0) {
    HTTPRequestParser parser;
    if (piece == 0)
        piece = bytes.size() ? bytes.size() : 1;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        parser.feed(bytes.substr(at, piece));
    return parser;
}

TEST(HTTPRequestParserTest, Framing) {
    const std::string mib(HTTPRequestParser::mostBodyBytes, 'x');
    struct Case {
        const char* name;
        std::string bytes;
        State state;
        std::string body;
    } cases[] = {
        {"no Content-Length: empty body, rest dropped", "POST /mcp HTTP/1.1\r\nHost: a\r\n\r\n{\"x\":1}", State::complete, ""},
        {"Content-Length 0", "POST / HTTP/1.1\r\nContent-Length: 0\r\n\r\nabc", State::complete, ""},
        {"letters count as 0", "POST / HTTP/1.1\r\nContent-Length: abc\r\n\r\nabc", State::complete, ""},
        {"empty value counts as 0", "POST / HTTP/1.1\r\nContent-Length:\r\n\r\nabc", State::complete, ""},
        {"negative is refused", "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", State::refused, ""},
        {"above 1 MiB is refused", "POST / HTTP/1.1\r\nContent-Length: 1048577\r\n\r\n", State::refused, ""},
        {"huge is refused", "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n", State::refused, ""},
        {"exactly 1 MiB is read", "POST / HTTP/1.1\r\nContent-Length: 1048576\r\n\r\n" + mib, State::complete, mib},
        {"capitals and blanks around the value", "POST / HTTP/1.1\r\nCONTENT-LENGTH:  3 \r\n\r\nabcdef", State::complete, "abc"},
        {"plus sign", "POST / HTTP/1.1\r\nContent-Length: +2\r\n\r\nabc", State::complete, "ab"},
        {"body not complete yet", "POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\nab", State::needMore, ""},
        {"bare LF never ends the head", "POST / HTTP/1.1\nContent-Length: 2\n\nab", State::needMore, ""},
        {"one word is no request line", "POST\r\n\r\n", State::refused, ""},
        {"chunked bodies are not read", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
         State::refused, ""},
        {"head past 64 KiB without its end", "GET / HTTP/1.1\r\nX: " + std::string(70000, 'a'), State::refused, ""},
    };
    for (const auto& c : cases) {
        for (std::size_t piece : {std::size_t(0), std::size_t(1), std::size_t(7), std::size_t(16384)}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            auto parser = parsed(c.bytes, piece);
            ASSERT_EQ(parser.state(), c.state);
            if (c.state == State::complete) {
                EXPECT_EQ(parser.request().body, c.body);
            }
        }
    }
}

TEST(HTTPRequestParserTest, RequestLineAndHeaders) {
    auto parser = parsed("pOsT   /mcp/extra?x=%20y  HTTP/1.1\r\nX-A: 1\r\n  x-a :\t2 \r\nno colon here\r\n"
                         "Authorization: Bearer abc: def\r\nHead: \xff\r\n\r\n");
    ASSERT_EQ(parser.state(), State::complete);
    const auto& request = parser.request();
    EXPECT_EQ(request.method, "pOsT");
    EXPECT_EQ(request.path, "/mcp/extra?x=%20y");
    std::map<std::string, std::string, std::less<>> expected{
        {"x-a", "2"}, {"authorization", "Bearer abc: def"}, {"head", "\xEF\xBF\xBD"}};
    EXPECT_EQ(request.headers, expected);
}

// The limit counts every byte of the head: a head whose end came in the read that passed the
// limit used to be parsed, so one 16 KiB read could carry a head of 80 KB.
TEST(HTTPRequestParserTest, TheHeadLimitHoldsPerByteWhateverTheReads) {
    const std::string start = "GET / HTTP/1.1\r\nX: ";
    auto headOf = [&](std::size_t bytes) { return start + std::string(bytes - start.size() - 4, 'a') + "\r\n\r\n"; };
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t piece;
        State state;
    } cases[] = {
        {"exactly the limit, whole", headOf(HTTPRequestParser::mostHeadBytes), 0, State::complete},
        {"exactly the limit, in 16 KiB reads", headOf(HTTPRequestParser::mostHeadBytes), 16384, State::complete},
        {"one byte more, whole", headOf(HTTPRequestParser::mostHeadBytes + 1), 0, State::refused},
        {"one byte more, its end in the read past the limit", headOf(HTTPRequestParser::mostHeadBytes + 1), 65500,
         State::refused},
        {"70 KB in one read", headOf(70000), 0, State::refused},
        {"70 KB in 16 KiB reads", headOf(70000), 16384, State::refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parsed(c.bytes, c.piece).state(), c.state);
    }
}

TEST(HTTPResponseTextTest, StatusLineHeadersAndBody) {
    LocalHTTPResponse json{200, {{"Content-Type", "application/json"}, {"Content-Length", "99"}, {"Connection", "keep-alive"}}, "{}"};
    EXPECT_EQ(httpResponseText(json),
              "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 2\r\nContent-Type: application/json\r\n\r\n{}");
    EXPECT_EQ(httpResponseText({405, {{"Allow", "POST"}}, ""}),
              "HTTP/1.1 405 Method Not Allowed\r\nAllow: POST\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(httpResponseText({404, {}, ""}), "HTTP/1.1 404 Status\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(httpResponseText({503, {}, ""}).substr(0, 34), "HTTP/1.1 503 Service Unavailable\r\n");
}

// A server whose handler echoes what it saw.
class LocalHTTPServerTest : public testing::Test {
protected:
    static LocalHTTPResponse echo(const LocalHTTPRequest& request) {
        std::string seen = request.method + " " + request.path + "\n";
        for (const auto& [name, value] : request.headers)
            seen += name + "=" + value + "\n";
        seen += "body=" + request.body;
        return {200, {{"Content-Type", "text/plain"}}, seen};
    }

    std::unique_ptr<LocalHTTPServer> startServer(LocalHTTPServer::Handler handler = echo, LocalHTTPLimits limits = {},
                                                 MonotonicClock& clock = MonotonicClock::steady()) {
        auto server = std::make_unique<LocalHTTPServer>(std::move(handler), limits, clock);
        server->start();
        return server;
    }
    static std::string url(const LocalHTTPServer& server, std::string_view path = "/mcp") {
        return "http://127.0.0.1:" + std::to_string(server.port()) + std::string(path);
    }
    static std::string exchange(int port, std::string_view bytes) {
        test::LoopbackPeer peer(port);
        peer.send(bytes);
        return peer.readAll();
    }
};

TEST_F(LocalHTTPServerTest, CurlRequestsReachTheHandler) {
    auto server = startServer();
    HTTPClient client;
    HTTPRequest post;
    post.method = "POST";
    post.url = url(*server, "/mcp?x=1");
    post.headers = {{"Content-Type", "application/json"}, {"X-Case", "Kept"}};
    post.body = R"({"jsonrpc":"2.0"})";
    auto answer = client.send(post);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.headers.find("Connection"), "close");
    EXPECT_EQ(answer.headers.find("Content-Type"), "text/plain");
    EXPECT_NE(answer.body.find("POST /mcp?x=1\n"), std::string::npos) << answer.body;
    EXPECT_NE(answer.body.find("x-case=Kept\n"), std::string::npos) << answer.body;
    EXPECT_NE(answer.body.find("content-length=17\n"), std::string::npos) << answer.body;
    EXPECT_TRUE(answer.body.ends_with("body={\"jsonrpc\":\"2.0\"}")) << answer.body;

    HTTPRequest get;
    get.url = url(*server);
    EXPECT_TRUE(client.send(get).body.ends_with("body=")) << "a request without Content-Length has an empty body";
}

TEST_F(LocalHTTPServerTest, RawRequestsAndTheirAnswers) {
    auto server = startServer();
    struct Case {
        const char* name;
        std::string bytes;
        std::string answerStart;
        std::string answerEnd;
    } cases[] = {
        {"no Content-Length", "POST /mcp HTTP/1.1\r\n\r\ndropped", "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: ",
         "body="},
        {"too large", "POST /mcp HTTP/1.1\r\nContent-Length: 1048577\r\n\r\nabc",
         "HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n", ""},
        {"pipelined request dropped", "POST /a HTTP/1.1\r\nContent-Length: 2\r\n\r\nokGET /b HTTP/1.1\r\n\r\n",
         "HTTP/1.1 200 OK", "body=ok"},
        {"one word", "HELLO\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string answer = exchange(server->port(), c.bytes);
        EXPECT_TRUE(answer.starts_with(c.answerStart)) << answer;
        EXPECT_TRUE(answer.ends_with(c.answerEnd)) << answer;
    }
}

TEST_F(LocalHTTPServerTest, SplitBodyIsAssembledAndAnEarlyCloseGets400) {
    auto server = startServer();
    {
        test::LoopbackPeer peer(server->port());
        peer.send("POST /mcp HTTP/1.1\r\nContent-Le");
        peer.send("ngth: 10\r\n\r");
        peer.send("\n01234");
        peer.send("56789");
        std::string answer = peer.readAll();
        EXPECT_TRUE(answer.ends_with("body=0123456789")) << answer;
    }
    {
        test::LoopbackPeer peer(server->port());
        peer.send("POST /mcp HTTP/1.1\r\nContent-Length: 10\r\n\r\n01234");
        peer.finishSending();
        EXPECT_TRUE(peer.readAll().starts_with("HTTP/1.1 400 Bad Request\r\n"));
    }
    {
        test::LoopbackPeer peer(server->port());
        peer.send("POST /mcp HTTP/1.1\nContent-Length: 2\n\nab");
        peer.finishSending();
        EXPECT_TRUE(peer.readAll().starts_with("HTTP/1.1 400 Bad Request\r\n")) << "bare LF ends no head";
    }
}

TEST_F(LocalHTTPServerTest, HandlerWithoutAnswerGives500) {
    auto server = startServer([](const LocalHTTPRequest&) -> LocalHTTPResponse { throw std::runtime_error("bug"); });
    EXPECT_EQ(exchange(server->port(), "GET / HTTP/1.1\r\n\r\n"),
              "HTTP/1.1 500 Internal Server Error\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
}

TEST_F(LocalHTTPServerTest, SlowPeerIsCutOffAtTheRequestTime) {
    LocalHTTPLimits limits;
    limits.requestTime = 300ms;
    auto server = startServer(echo, limits);
    test::LoopbackPeer silent(server->port());
    test::LoopbackPeer dribbling(server->port());
    dribbling.send("POST /mcp HTTP/1.1\r\nContent-Length: 100\r\n\r\nab");
    auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(silent.readAll(10s).starts_with("HTTP/1.1 400 Bad Request\r\n"));
    EXPECT_TRUE(dribbling.readAll(10s).starts_with("HTTP/1.1 400 Bad Request\r\n"));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

// The token used to be looked at only once the whole body was in, so a peer without it held a
// place for as long as it took to send one. The head check now refuses it from its head: its
// body is never read, and it takes none of the places kept for requests that pass.
TEST_F(LocalHTTPServerTest, TheHeadCheckRefusesBeforeTheBodyAndTakesNoPlace) {
    std::promise<void> entered;
    std::promise<void> leave;
    auto left = leave.get_future().share();
    std::atomic<int> handled{0};
    LocalHTTPLimits limits;
    limits.connections = 2;
    limits.bodyTime = 60s;
    limits.requestTime = 60s;
    auto server = std::make_unique<LocalHTTPServer>(
        [](const LocalHTTPRequest& head) -> std::optional<LocalHTTPResponse> {
            EXPECT_EQ(head.body, "") << "the head check sees no body";
            if (head.headers.contains("x-pass"))
                return std::nullopt;
            return LocalHTTPResponse{401, {}, ""};
        },
        [&](const LocalHTTPRequest& request) {
            if (handled++ == 0) {
                entered.set_value();
                left.wait_for(20s);
            }
            return echo(request);
        },
        limits);
    server->start();
    // One of the two places is held meanwhile.
    test::LoopbackPeer holder(server->port());
    holder.send("POST /held HTTP/1.1\r\nX-Pass: 1\r\n\r\n");
    ASSERT_EQ(entered.get_future().wait_for(20s), std::future_status::ready);

    // Refused peers that stay connected and keep sending.
    std::vector<std::unique_ptr<test::LoopbackPeer>> refused;
    for (int i = 0; i < 5; ++i) {
        refused.push_back(std::make_unique<test::LoopbackPeer>(server->port()));
        refused.back()->send(i % 2 ? "GET /mcp HTTP/1.1\r\n\r\n" : "POST /mcp HTTP/1.1\r\nContent-Length: 500000\r\n\r\n{");
    }
    auto started = std::chrono::steady_clock::now();
    for (auto& peer : refused)
        EXPECT_EQ(peer->readAll(10s), "HTTP/1.1 401 Unauthorized\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s) << "a refusal waited for a body";
    // The second place is still free for a request that passes, body and all.
    test::LoopbackPeer passing(server->port());
    passing.send("POST /pass HTTP/1.1\r\nX-Pass: 1\r\nContent-Length: 4\r\n\r\nbody");
    EXPECT_TRUE(passing.readAll(10s).ends_with("body=body"));
    leave.set_value();
    EXPECT_TRUE(holder.readAll().ends_with("body="));
    EXPECT_EQ(handled.load(), 2);
}

// A peer that sends no head is cut off at the short head time, not at the request time. One whose
// head is in but whose body dribbles used to keep its place for the whole request time; the body
// now has a short deadline of its own.
TEST_F(LocalHTTPServerTest, APeerIsCutOffAtTheDeadlineOfThePartItIsSlowToSend) {
    struct Case {
        const char* name;
        std::chrono::milliseconds headTime;
        std::chrono::milliseconds bodyTime;
        std::string bytes;
    } cases[] = {
        {"the head", 200ms, 60s, "POST /mcp HTTP/1.1\r\n"},
        {"the body", 60s, 300ms, "POST /mcp HTTP/1.1\r\nContent-Length: 100\r\n\r\nab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LocalHTTPLimits limits;
        limits.headTime = c.headTime;
        limits.bodyTime = c.bodyTime;
        limits.requestTime = 60s;
        auto server = startServer(echo, limits);
        test::LoopbackPeer slow(server->port());
        slow.send(c.bytes);
        auto started = std::chrono::steady_clock::now();
        EXPECT_TRUE(slow.readAll(10s).starts_with("HTTP/1.1 400 Bad Request\r\n"));
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    }
}

// 40 local peers that open a connection and send part of a head used to fill every slot for the
// whole request time; a correct request then waited in the backlog. The oldest of the waiting
// peers now makes room, whatever the head time.
TEST_F(LocalHTTPServerTest, SlowPeersCannotKeepACorrectRequestWaiting) {
    LocalHTTPLimits limits;
    limits.headTime = 60s;
    limits.requestTime = 60s;
    auto server = startServer(echo, limits);
    std::vector<std::unique_ptr<test::LoopbackPeer>> slow;
    for (int i = 0; i < 40; ++i) {
        slow.push_back(std::make_unique<test::LoopbackPeer>(server->port()));
        slow.back()->send("POST /mcp HTTP/1.1\r\nContent-");
    }
    test::LoopbackPeer correct(server->port());
    correct.send("GET /hello HTTP/1.1\r\n\r\n");
    // Well within the 60 s the slow peers may take.
    auto answer = correct.readAll(20s);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 OK\r\n")) << answer;
    EXPECT_TRUE(answer.ends_with("GET /hello\nbody=")) << answer;
}

// Clients that send their request at once are never dropped to make room, however many come.
TEST_F(LocalHTTPServerTest, ManyQuickClientsAtOnceAreAllAnswered) {
    auto server = startServer();
    std::vector<std::unique_ptr<test::LoopbackPeer>> peers;
    for (int i = 0; i < 30; ++i) {
        peers.push_back(std::make_unique<test::LoopbackPeer>(server->port()));
        peers.back()->send("GET /" + std::to_string(i) + " HTTP/1.1\r\n\r\n");
    }
    for (int i = 0; i < 30; ++i)
        EXPECT_TRUE(peers[i]->readAll().starts_with("HTTP/1.1 200 OK\r\n")) << i;
}

// The answer of a handler that took longer than the request time used to get what was left of
// it (nothing), so a large answer was cut at the first full socket buffer.
TEST_F(LocalHTTPServerTest, ALargeAnswerAfterASlowHandlerArrivesWhole) {
    LocalHTTPLimits limits;
    limits.requestTime = 200ms;
    const std::string body(20 * 1024 * 1024, 'x');
    auto server = startServer(
        [&](const LocalHTTPRequest&) {
            // The upstream call behind it takes longer than the request time.
            std::mutex mutex;
            std::condition_variable never;
            std::unique_lock lock(mutex);
            never.wait_until(lock, std::chrono::steady_clock::now() + 2 * limits.requestTime, [] { return false; });
            return LocalHTTPResponse{200, {}, body};
        },
        limits);
    test::LoopbackPeer peer(server->port());
    peer.send("POST /mcp HTTP/1.1\r\n\r\n");
    auto answer = peer.readAll(60s);
    ASSERT_TRUE(answer.starts_with("HTTP/1.1 200 OK\r\n"));
    EXPECT_EQ(answer.size() - answer.find("\r\n\r\n") - 4, body.size());
}

TEST_F(LocalHTTPServerTest, SimultaneousConnectionsAreCapped) {
    std::mutex mutex;
    std::condition_variable changed;
    int inside = 0;
    bool release = false;
    LocalHTTPLimits limits;
    limits.connections = 2;
    auto server = startServer(
        [&](const LocalHTTPRequest& request) {
            std::unique_lock lock(mutex);
            ++inside;
            changed.notify_all();
            changed.wait_for(lock, 20s, [&] { return release; });
            return LocalHTTPResponse{200, {}, request.path};
        },
        limits);
    std::vector<std::unique_ptr<test::LoopbackPeer>> peers;
    for (int i = 0; i < 3; ++i) {
        peers.push_back(std::make_unique<test::LoopbackPeer>(server->port()));
        peers.back()->send("GET /" + std::to_string(i) + " HTTP/1.1\r\n\r\n");
    }
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 20s, [&] { return inside == 2; }));
        // The third waits in the backlog while two are served.
        EXPECT_FALSE(changed.wait_for(lock, 200ms, [&] { return inside > 2; }));
        EXPECT_EQ(server->activeConnections(), 2u);
        release = true;
        changed.notify_all();
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(peers[i]->readAll().ends_with("/" + std::to_string(i)));
}

TEST_F(LocalHTTPServerTest, StopClosesNewConnectionsAndAnswersThoseAcceptedBefore) {
    std::promise<void> entered;
    std::promise<void> leave;
    auto left = leave.get_future().share();
    std::atomic<int> calls{0};
    auto server = startServer([&](const LocalHTTPRequest& request) {
        if (calls++ == 0) {
            entered.set_value();
            left.wait_for(20s);
        }
        return LocalHTTPResponse{200, {}, request.path};
    });
    test::LoopbackPeer early(server->port());
    early.send("GET /early HTTP/1.1\r\n\r\n");
    ASSERT_EQ(entered.get_future().wait_for(20s), std::future_status::ready);
    server->stop();
    server->stop();
    // The late peer is either refused or accepted and closed; it never gets an answer.
    std::string lateAnswer;
    try {
        test::LoopbackPeer late(server->port());
        late.send("GET /late HTTP/1.1\r\n\r\n");
        lateAnswer = late.readAll();
    } catch (const std::runtime_error&) {
    }
    leave.set_value();
    EXPECT_EQ(lateAnswer, "");
    EXPECT_TRUE(early.readAll().ends_with("/early"));
    EXPECT_EQ(calls.load(), 1);
}

TEST_F(LocalHTTPServerTest, StopBeforeStartAndDestructionWithoutStart) {
    auto server = std::make_unique<LocalHTTPServer>(echo);
    EXPECT_GT(server->port(), 0);
    server->stop();
    server.reset();
    auto unstarted = std::make_unique<LocalHTTPServer>(echo);
    unstarted.reset();
}

// The stop used to wake the accept thread by connecting to its own port, which blocked (for
// minutes) once peers had filled the backlog; the server's end then waited for it.
TEST_F(LocalHTTPServerTest, StopReturnsAtOnceWhateverFillsTheBacklog) {
    std::promise<void> entered;
    std::promise<void> leave;
    auto left = leave.get_future().share();
    LocalHTTPLimits limits;
    limits.connections = 1;
    limits.backlog = 4;
    auto server = startServer(
        [&](const LocalHTTPRequest& request) {
            entered.set_value();
            left.wait_for(20s);
            return LocalHTTPResponse{200, {}, request.path};
        },
        limits);
    // The one place is taken, so nothing more is accepted and the peers fill the backlog.
    test::LoopbackPeer served(server->port());
    served.send("GET /served HTTP/1.1\r\n\r\n");
    ASSERT_EQ(entered.get_future().wait_for(20s), std::future_status::ready);
    test::SlowPeers peers(server->port(), 16 * limits.backlog, {});
    peers.waitAllConnected(2s);
    auto stopping = std::chrono::steady_clock::now();
    server->stop();
    // A connect to a full backlog takes a second at the least: its first try is dropped.
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, 500ms);
    leave.set_value();
    EXPECT_TRUE(served.readAll().ends_with("/served")) << "a request accepted before the stop is still answered";
    server.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, 5s);
}

// With every descriptor in use, accept fails at once for as long as the connection waits; the
// loop must pause between attempts rather than spin.
TEST_F(LocalHTTPServerTest, AcceptFailureDoesNotSpin) {
    test::ManualClock clock;
    std::atomic<bool> outOfDescriptors{true};
    LocalHTTPLimits limits;
    limits.acceptPause = 1s;
    auto server = std::make_unique<LocalHTTPServer>(echo, limits, clock, [&](int listener) {
        if (outOfDescriptors) {
            // The real call's answer when the process has no descriptor left; the connection stays pending.
            pollfd entry{listener, POLLIN, 0};
            ::poll(&entry, 1, 20000);
            errno = EMFILE;
            return -1;
        }
        return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    });
    server->start();
    test::LoopbackPeer peer(server->port());
    peer.send("GET /after HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(clock.settle(1));
    EXPECT_EQ(server->acceptFailures(), 1u) << "one failure, then a pause";
    clock.advance(999ms);
    ASSERT_TRUE(clock.settle(1));
    EXPECT_EQ(server->acceptFailures(), 1u);
    clock.advance(1ms);
    ASSERT_TRUE(clock.settle(1));
    EXPECT_EQ(server->acceptFailures(), 2u) << "one more attempt after the pause";
    outOfDescriptors = false;
    clock.advance(1s);
    EXPECT_TRUE(peer.readAll().ends_with("body=")) << "the waiting connection is served once descriptors are free";
}

}
}
