// The HTTP client against a small loopback server whose answers each test scripts.
#include "foundation/net/HTTPClient.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tessaront {
namespace {

using namespace std::chrono_literals;

struct ReceivedRequest {
    std::string method;
    std::string target;
    // Holds the request line and the header lines as received, without the blank line that ends
    // them. Each header therefore follows a "\r\n", which lets tests match a name at the start of
    // its line.
    std::string head;
    std::string body;
};

// One accepted connection: the handler writes the raw answer and may hold the socket open.
class Connection {
public:
    // Borrows the descriptor: nothing here closes it or shuts it down, so serve must outlast this
    // object.
    explicit Connection(int fd) : m_fd(fd) {}
    void write(std::string_view bytes)
    {
        // send may take only part of the bytes, so the loop drops what went out and goes on with
        // the rest. A failed send ends the write silently, because some tests make the client hang
        // up in the middle of an answer.
        while (!bytes.empty()) {
            // MSG_NOSIGNAL turns a write to a closed peer into an error return. Without it,
            // SIGPIPE would end the whole test process.
            ssize_t written = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (written <= 0)
                return;
            bytes.remove_prefix(static_cast<size_t>(written));
        }
    }

private:
    int m_fd;
};

// Answers each request with the handler of its path, one thread per connection.
class LoopbackServer {
public:
    using Handler = std::function<void(const ReceivedRequest&, Connection&, std::stop_token)>;

    explicit LoopbackServer(Handler handler) : m_handler(std::move(handler))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays zero, so the kernel picks a free one and getsockname reads it back.
        // Servers in tests running side by side don't collide.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(m_listener, 16) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on loopback");
        m_port = ntohs(address.sin_port);
        // Started last, because the thread uses the listener straight away and must find it bound
        // and listening.
        m_acceptor = std::jthread([this](std::stop_token stop) { acceptLoop(stop); });
    }

    // The order matters. Shutting the listener down wakes the blocked accept, and joining the
    // acceptor then guarantees that no worker or descriptor is added while the rest is torn down.
    ~LoopbackServer()
    {
        m_acceptor.request_stop();
        ::shutdown(m_listener, SHUT_RDWR);
        m_acceptor.join();
        // All workers are told to stop before any is joined, so handlers waiting on a Gate wake
        // together. The socket shutdown below wakes those blocked in recv.
        for (auto& worker : m_workers)
            worker.request_stop();
        {
            // The lock ends with this block, before the workers are joined. A worker may still
            // need the mutex to record its request, and joining it with the mutex held would
            // deadlock.
            std::lock_guard lock(m_mutex);
            for (int fd : m_open)
                ::shutdown(fd, SHUT_RDWR);
        }
        // Destroying a jthread joins it, so after this line no handler runs and nothing uses the
        // test's captured objects.
        m_workers.clear();
        ::close(m_listener);
    }

    std::string url(std::string_view path) const { return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path); }

    std::vector<ReceivedRequest> received()
    {
        // Returns a copy made under the lock, since workers may append while the test looks at the
        // result.
        std::lock_guard lock(m_mutex);
        return m_received;
    }

private:
    void acceptLoop(std::stop_token stop)
    {
        while (!stop.stop_requested()) {
            // Blocks until a client connects. The destructor's shutdown makes it fail, which ends
            // the loop.
            int fd = ::accept(m_listener, nullptr, nullptr);
            if (fd < 0)
                return;
            std::lock_guard lock(m_mutex);
            m_open.push_back(fd);
            m_workers.emplace_back([this, fd](std::stop_token workerStop) { serve(fd, workerStop); });
        }
    }

    // Serves exactly one request per connection: reads the head, then the declared body, records
    // both and runs the handler. A peer that leaves before the request is complete gets no handler
    // call and no record.
    void serve(int fd, std::stop_token stop)
    {
        std::string data;
        char buffer[4096];
        // Searches all data gathered so far, so a blank line split across two reads is still
        // found.
        while (data.find("\r\n\r\n") == std::string::npos) {
            ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0)
                return;
            data.append(buffer, static_cast<size_t>(got));
        }
        ReceivedRequest request;
        auto headEnd = data.find("\r\n\r\n");
        request.head = data.substr(0, headEnd);
        // The read that completed the head may already have brought the start of the body, which
        // is kept here.
        request.body = data.substr(headEnd + 4);
        auto firstSpace = request.head.find(' ');
        request.method = request.head.substr(0, firstSpace);
        // For "PUT /things/1?x=y HTTP/1.1" the first space is at 3 and the next at 17, so 17 - 3 -
        // 1 = 13 characters from index 4 give "/things/1?x=y".
        request.target = request.head.substr(firstSpace + 1, request.head.find(' ', firstSpace + 1) - firstSpace - 1);
        size_t contentLength = 0;
        // The match is case-sensitive, and 16 is the length of the searched text. stoul stops at
        // the line end, and a request without this header counts as having no body.
        if (auto at = request.head.find("Content-Length: "); at != std::string::npos)
            contentLength = std::stoul(request.head.substr(at + 16));
        while (request.body.size() < contentLength) {
            ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0)
                return;
            request.body.append(buffer, static_cast<size_t>(got));
        }
        {
            // Recorded before the handler answers, so a test whose send has returned with that
            // answer finds the request in received().
            std::lock_guard lock(m_mutex);
            m_received.push_back(request);
        }
        Connection connection(fd);
        // Runs without the lock, so a handler may block while other connections are served. The
        // shutdown after it ends the stream, which the client sees as the server hanging up.
        m_handler(request, connection, stop);
        ::shutdown(fd, SHUT_RDWR);
    }

    Handler m_handler;
    int m_listener = -1;
    int m_port = 0;
    std::mutex m_mutex;
    std::vector<ReceivedRequest> m_received;
    // Lets the destructor reach the sockets of workers that are blocked in recv.
    std::vector<int> m_open;
    std::vector<std::jthread> m_workers;
    std::jthread m_acceptor;
};

// The extra headers go directly before the blank line, so each must bring its own "\r\n". The
// length comes from the body: answer(503, "", "busy") declares 4. "Connection: close" matches
// serve, which reads one request per connection.
std::string answer(int status, std::string_view headers, std::string_view body)
{
    return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + std::string(headers) + "\r\n" + std::string(body);
}

// Blocks a handler until the test is done with it; every wait has a deadline.
class Gate {
public:
    // The gate never closes again, so a waiter that arrives after this call passes at once.
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Returns true once the gate is open, and false if the limit runs out or a stop is requested
    // first. A default-constructed token never stops, which leaves only the limit.
    bool waitOpen(std::stop_token stop, std::chrono::milliseconds limit = 10s)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_until(lock, stop, std::chrono::steady_clock::now() + limit, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    // The _any variant is needed because its waits accept a stop token; std::condition_variable
    // has no such overload.
    std::condition_variable_any m_changed;
    bool m_open = false;
};

TEST(HTTPClient, SendsMethodHeadersAndBodyAndReadsTheAnswer)
{
    LoopbackServer server([](const ReceivedRequest&, Connection& connection, std::stop_token) {
        connection.write(answer(201, "X-Mixed-Case: one\r\nset-cookie: a\r\nSet-Cookie: b\r\n", "made"));
    });
    HTTPClient client;
    HTTPRequest request;
    request.method = "PUT";
    request.url = server.url("/things/1?x=y");
    // The empty value checks that such a header is still sent rather than dropped.
    request.headers = {{"Content-Type", "application/json"}, {"X-Empty", ""}};
    request.body = R"({"a":1})";
    auto response = client.send(request);

    EXPECT_EQ(response.status, 201);
    EXPECT_EQ(response.body, "made");
    EXPECT_EQ(response.headers.find("x-mixed-case"), "one");
    EXPECT_EQ(response.headers.find("X-MIXED-CASE"), "one");
    // Both spellings of the name count as one header, and the values keep the order in which they
    // arrived.
    EXPECT_EQ(response.headers.findAll("Set-Cookie"), (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(response.headers.find("Absent"));

    auto received = server.received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "PUT");
    EXPECT_EQ(received[0].target, "/things/1?x=y");
    EXPECT_EQ(received[0].body, R"({"a":1})");
    EXPECT_NE(received[0].head.find("\r\nContent-Type: application/json"), std::string::npos);
    EXPECT_NE(received[0].head.find("\r\nX-Empty:"), std::string::npos);
    // An Expect header would ask the server for an interim answer before the body, and this server
    // never sends one.
    EXPECT_EQ(received[0].head.find("Expect:"), std::string::npos);
}

TEST(HTTPClient, DotSegmentsReachTheServerAsWritten)
{
    LoopbackServer server([](const ReceivedRequest&, Connection& connection, std::stop_token) {
        connection.write(answer(204, "", ""));
    });
    HTTPClient client;
    // Normalising would change these paths: the first would become "/v1/account", because its
    // three ".." segments remove connectors, p and projects. "%2E%2E" is the same segment in
    // escaped form.
    for (std::string path : {"/v1/projects/p/connectors/../../../account", "/v1/./x/%2E%2E/y", "/a/b/.."}) {
        SCOPED_TRACE(path);
        HTTPRequest request;
        request.method = "DELETE";
        request.url = server.url(path);
        client.send(request);
        auto received = server.received();
        // Must be fatal, since back() on an empty vector is undefined.
        ASSERT_FALSE(received.empty());
        // The server is shared by all the paths and its record grows, so the latest request is the
        // last entry.
        EXPECT_EQ(received.back().target, path);
    }
}

TEST(HTTPClient, AnErrorStatusIsAnAnswerNotAFailure)
{
    LoopbackServer server([](const ReceivedRequest&, Connection& connection, std::stop_token) {
        connection.write(answer(503, "", "busy"));
    });
    auto response = HTTPClient().send({.url = server.url("/")});
    EXPECT_EQ(response.status, 503);
    EXPECT_EQ(response.body, "busy");
}

TEST(HTTPClient, RedirectsAreFollowedOnlyWhenAllowed)
{
    LoopbackServer server([](const ReceivedRequest& request, Connection& connection, std::stop_token) {
        if (request.target == "/from")
            connection.write(answer(302, "Location: /to\r\n", ""));
        else if (request.target == "/elsewhere")
            connection.write(answer(302, "Location: file:///etc/passwd\r\n", ""));
        else
            connection.write(answer(200, "X-Last: yes\r\n", "arrived"));
    });
    HTTPClient client;

    // No redirect setting is given, so this pins the default: the 302 itself comes back with its
    // Location header.
    auto kept = client.send({.url = server.url("/from")});
    EXPECT_EQ(kept.status, 302);
    EXPECT_EQ(kept.headers.find("Location"), "/to");

    auto followed = client.send({.url = server.url("/from"), .redirects = Redirects::follow});
    EXPECT_EQ(followed.status, 200);
    EXPECT_EQ(followed.body, "arrived");
    EXPECT_EQ(followed.headers.find("X-Last"), "yes");
    // Location belonged to the first answer. Its absence shows that the headers of the hops are
    // not merged.
    EXPECT_FALSE(followed.headers.find("Location"));

    try {
        client.send({.url = server.url("/elsewhere"), .redirects = Redirects::follow});
        FAIL() << "a redirect to a file address was followed";
    } catch (const HTTPError& error) {
        // The target of a redirect is held to the same rule as an address given directly, and
        // fails with the same kind.
        EXPECT_EQ(error.kind(), HTTPError::Kind::refusedURL);
    }
}

TEST(HTTPClient, RefusesAddressesThatAreNotHTTP)
{
    for (std::string url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "not a url", ""}) {
        SCOPED_TRACE(url);
        try {
            HTTPClient().send({.url = url});
            // FAIL returns from the test body, so the first address that is accepted ends the
            // loop.
            FAIL() << "no error";
        } catch (const HTTPError& error) {
            EXPECT_EQ(error.kind(), HTTPError::Kind::refusedURL);
        }
    }
}

TEST(HTTPClient, ABodyPastItsCapFailsClearly)
{
    // Declared before the server so that it outlives the workers, whose handler reads it by
    // reference.
    const std::string big(4096, 'x');
    LoopbackServer server([&](const ReceivedRequest& request, Connection& connection, std::stop_token) {
        if (request.target == "/declared") {
            connection.write(answer(200, "", big));
        } else {
            // Chunked with no declared length: only counting the bytes can catch it.
            connection.write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
            // The chunk size is hexadecimal: 400 is 1024 bytes, so four chunks make 4096. The
            // total passes the cap of 3000 in the third chunk, at 3072.
            for (int i = 0; i < 4; ++i)
                connection.write("400\r\n" + std::string(1024, 'y') + "\r\n");
            connection.write("0\r\n\r\n");
        }
    });
    struct Case {
        const char* name;
        const char* path;
        bool streamed;
    };
    for (const Case& c : {Case{"declared length", "/declared", false}, Case{"chunked", "/chunked", false},
                          Case{"chunked, streamed", "/chunked", true}}) {
        SCOPED_TRACE(c.name);
        HTTPRequest request{.url = server.url(c.path), .bodyCap = 3000};
        // With a callback the bytes are handed on instead of collected, and the cap must count
        // them all the same.
        if (c.streamed)
            request.onBody = [](const HTTPResponse&, std::string_view) { return BodyAction::more; };
        try {
            HTTPClient().send(request);
            FAIL() << "no error";
        } catch (const HTTPError& error) {
            EXPECT_EQ(error.kind(), HTTPError::Kind::bodyTooLarge);
            EXPECT_NE(error.message().find("larger than 3000 bytes"), std::string::npos) << error.message();
        }
    }
    // A body of exactly the cap's size passes, so the limit is inclusive.
    auto exact = HTTPClient().send({.url = server.url("/declared"), .bodyCap = 4096});
    EXPECT_EQ(exact.body.size(), 4096u);
}

TEST(HTTPClient, StreamsChunksAsTheyArriveAndCanStopEarly)
{
    // Both gates come before the server, whose destructor joins the handlers that wait on them.
    Gate firstSeen;
    Gate done;
    LoopbackServer server([&](const ReceivedRequest&, Connection& connection, std::stop_token stop) {
        connection.write("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nTransfer-Encoding: chunked\r\n\r\n");
        connection.write("6\r\nfirst\n\r\n");
        // The second chunk is only sent once the client has handled the first, so a client that
        // waited for the whole body would never finish.
        if (!firstSeen.waitOpen(stop))
            return;
        connection.write("7\r\nsecond\n\r\n");
        // Holds the connection open without sending the final chunk, so the client can't mistake
        // the end of the body for the reason it returned.
        done.waitOpen(stop);
    });
    std::vector<std::string> chunks;
    long seenStatus = 0;
    std::optional<std::string> seenType;
    HTTPRequest request{.url = server.url("/events")};
    request.onBody = [&](const HTTPResponse& head, std::string_view chunk) {
        // Status and headers must already be filled in when the callback runs, not only in the
        // returned response.
        seenStatus = head.status;
        seenType = head.headers.find("content-type");
        chunks.emplace_back(chunk);
        if (chunks.size() == 1) {
            firstSeen.open();
            return BodyAction::more;
        }
        // Stopping early counts as success: send returns a response instead of throwing, although
        // the body never ended.
        return BodyAction::stop;
    };
    auto response = HTTPClient().send(request);
    done.open();
    EXPECT_EQ(chunks, (std::vector<std::string>{"first\n", "second\n"}));
    EXPECT_EQ(seenStatus, 200);
    EXPECT_EQ(seenType, "text/event-stream");
    EXPECT_EQ(response.status, 200);
    // Bytes given to the callback are not also stored in the response.
    EXPECT_TRUE(response.body.empty());
}

TEST(HTTPClient, AnExceptionFromTheBodyCallbackPassesThrough)
{
    LoopbackServer server([](const ReceivedRequest&, Connection& connection, std::stop_token) {
        connection.write(answer(200, "", "payload"));
    });
    HTTPRequest request{.url = server.url("/")};
    // The return type is spelled out because a lambda that only throws would be deduced to return
    // void.
    request.onBody = [](const HTTPResponse&, std::string_view) -> BodyAction { throw std::invalid_argument("bad frame"); };
    EXPECT_THROW(HTTPClient().send(request), std::invalid_argument);
}

TEST(HTTPClient, ATimeLimitAndAStopRequestEndAStalledRequestPromptly)
{
    Gate release;
    Gate held;
    // Never writes anything, so the client gets no status line either. For "/held" it first
    // reports that the request has arrived.
    LoopbackServer server([&](const ReceivedRequest& request, Connection&, std::stop_token stop) {
        if (request.target == "/held")
            held.open();
        release.waitOpen(stop);
    });
    HTTPClient client;

    auto started = std::chrono::steady_clock::now();
    try {
        client.send({.url = server.url("/stall"), .timeLimit = 300ms});
        FAIL() << "no error";
    } catch (const HTTPError& error) {
        EXPECT_EQ(error.kind(), HTTPError::Kind::timedOut);
        EXPECT_NE(error.message().find("timed out after 300 ms"), std::string::npos) << error.message();
    }
    auto timedOutAfter = std::chrono::steady_clock::now() - started;
    // Only a lower bound, slightly under 300 ms to leave room for timer rounding: the request must
    // not give up early.
    EXPECT_GE(timedOutAfter, 290ms);

    std::stop_source stopper;
    std::optional<HTTPError> failure;
    std::jthread caller([&] {
        try {
            // Switching the time limit off leaves the stop request as the client's own way out of
            // the wait.
            client.send({.url = server.url("/held"), .timeLimit = std::nullopt}, stopper.get_token());
        } catch (const HTTPError& error) {
            failure = error;
        }
    });
    // Stop only once the server holds the request, so the stop interrupts a transfer in flight.
    ASSERT_TRUE(held.waitOpen({}));
    stopper.request_stop();
    // failure is written on the caller thread, so it may only be read after this join.
    caller.join();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), HTTPError::Kind::cancelled);
    release.open();
}

// The idle limit counts time without data: a transfer that keeps sending outlives it, a silent
// one ends with it, and the time limit still caps the whole exchange.
TEST(HTTPClient, AnIdleLimitEndsOnlyASilentTransfer)
{
    Gate release;
    LoopbackServer server([&](const ReceivedRequest& request, Connection& connection, std::stop_token stop) {
        // The head goes out at once on every path, so the limits are tested on an answer that has
        // already begun.
        connection.write("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nTransfer-Encoding: chunked\r\n\r\n");
        if (request.target == "/silent") {
            // 60 seconds is far beyond the limits under test, so the server is never the one that
            // ends the silence.
            release.waitOpen(stop, 60s);
            return;
        }
        if (request.target == "/stall") {
            // Data at once, then silence: the limit counts from the last byte, not from the start.
            for (int event = 0; event < 3; ++event)
                connection.write("9\r\ndata: ok\n\r\n");
            release.waitOpen(stop, 60s);
            return;
        }
        // An event every 200 ms for three seconds, longer than the idle limit.
        for (int event = 0; event < 15; ++event) {
            connection.write("9\r\ndata: ok\n\r\n");
            // Serves as a sleep that can be cut short: it normally returns false after 200 ms, and
            // the loop goes on.
            if (release.waitOpen(stop, 200ms))
                return;
        }
        connection.write("0\r\n\r\n");
    });
    HTTPClient client;
    struct Case {
        const char* name;
        std::string path;
        std::optional<std::chrono::milliseconds> timeLimit;
        std::chrono::seconds idleLimit;
        std::string outcome;
    };
    // Both limits report the kind timedOut, so the message tells them apart: "no data for" is the
    // idle limit, "timed out after" the time limit. The last case has an idle limit of 5 seconds,
    // which events every 200 ms never reach.
    const Case cases[] = {
        {"a streaming answer is not cut", "/streaming", std::nullopt, 2s, "15 events"},
        {"a silent answer is", "/silent", std::nullopt, 1s, "The request to 127.0.0.1 timed out: no data for 1 second."},
        {"also within a time limit", "/silent", 30s, 1s, "The request to 127.0.0.1 timed out: no data for 1 second."},
        {"silence after data", "/stall", 30s, 1s, "The request to 127.0.0.1 timed out: no data for 1 second."},
        {"the time limit still caps a streaming one", "/streaming", 1s, 5s,
         "The request to 127.0.0.1 timed out after 1 second."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HTTPRequest request{.url = server.url(c.path), .timeLimit = c.timeLimit, .idleLimit = c.idleLimit};
        std::string outcome;
        try {
            auto response = client.send(request);
            // Each event is 9 bytes, so a complete stream of 135 bytes gives "15 events".
            outcome = std::to_string(response.body.size() / std::string("data: ok\n").size()) + " events";
        } catch (const HTTPError& error) {
            EXPECT_EQ(error.kind(), HTTPError::Kind::timedOut);
            outcome = error.message();
        }
        EXPECT_EQ(outcome, c.outcome);
    }
    release.open();
}

TEST(HTTPClient, TransportErrorsNameTheHostButNoSecret)
{
    int port = 0;
    {
        // Lives only for this block, to obtain a port on which nothing listens afterwards. The
        // connection is then refused and the handler never runs.
        LoopbackServer closed([](const ReceivedRequest&, Connection&, std::stop_token) {});
        port = std::stoi(closed.url("").substr(std::string("http://127.0.0.1:").size()));
    }
    // The query, a header and the body each carry the word SECRET, so a single search of the
    // message covers all three.
    HTTPRequest request{.method = "POST",
                        .url = "http://127.0.0.1:" + std::to_string(port) + "/token?code=SECRET-CODE",
                        .headers = {{"Authorization", "Bearer SECRET-TOKEN"}},
                        .body = "client_secret=SECRET-BODY"};
    try {
        HTTPClient().send(request);
        FAIL() << "no error";
    } catch (const HTTPError& error) {
        EXPECT_EQ(error.kind(), HTTPError::Kind::transport);
        EXPECT_NE(error.message().find("127.0.0.1"), std::string::npos) << error.message();
        EXPECT_EQ(error.message().find("SECRET"), std::string::npos) << error.message();
        EXPECT_EQ(error.typeName(), "HTTPError");
    }
}

TEST(HTTPClient, AServerThatDoesNotSpeakHTTPIsATransportFailure)
{
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"a line of text", "hello there\n"},
        {"a JSON body without a head", "{\"id\":1,\"result\":{}}\n"},
        {"nothing at all", ""},
    };
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        // An empty reply sends no bytes at all, so the client only sees the connection close.
        LoopbackServer server([reply = reply](const ReceivedRequest&, Connection& connection, std::stop_token) { connection.write(reply); });
        try {
            HTTPClient().send({.method = "POST", .url = server.url("/mcp"), .body = "{}"});
            FAIL() << "no error";
        } catch (const HTTPError& error) {
            EXPECT_EQ(error.kind(), HTTPError::Kind::transport) << error.message();
            // Only the start of the message is fixed; the reason after it may differ from case to
            // case.
            EXPECT_TRUE(error.message().starts_with("The request to 127.0.0.1 failed: ")) << error.message();
        }
    }
}

TEST(HTTPClient, RefusesHeadersThatWouldSplitTheRequest)
{
    // Covers a line break in the value, a line break in the name, and a colon in the name. The
    // last would go out as "X-A: b: v" and be read as a header X-A.
    for (HTTPHeaders headers : {HTTPHeaders{{"X-A", "one\r\nX-Injected: two"}}, HTTPHeaders{{"X-A\r\nX-B", "v"}},
                                HTTPHeaders{{"X-A: b", "v"}}}) {
        try {
            // No server is started for this test. The kind invalidRequest, not transport, shows
            // that the headers are refused before a connection failure can be reported.
            HTTPClient().send({.url = "http://127.0.0.1:9/", .headers = headers});
            FAIL() << "no error";
        } catch (const HTTPError& error) {
            EXPECT_EQ(error.kind(), HTTPError::Kind::invalidRequest);
        }
    }
}

}
}
