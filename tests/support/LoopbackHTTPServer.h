// A small HTTP/1.1 server on 127.0.0.1 for tests: every request is recorded and answered by a
// handler the test gives, which may also hold a request unanswered ("stall") until released.
#pragma once

#include "foundation/net/HTTPClient.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tessaront::test {

// One request as it arrived.
struct ServerRequest {
    std::string method;
    std::string target; // as sent: path and query
    std::string path;   // target without its query
    HTTPHeaders headers;
    std::string body;
    std::chrono::steady_clock::time_point received;

    std::optional<std::string> header(std::string_view name) const { return headers.find(name); }
};

// What the handler answers.
struct ServerResponse {
    enum class Delivery {
        answer,
        // Hold the request without an answer until releaseStalled(), the peer gives up or the
        // server stops; then close the connection with nothing sent.
        stall,
        // Close the connection at once with nothing sent.
        hangUp,
    };

    int status = 200;
    HTTPHeaders headers;
    std::string body;
    Delivery delivery = Delivery::answer;

    // A JSON answer (Content-Type application/json).
    static ServerResponse json(int status, std::string body);
    static ServerResponse stalled();
    static ServerResponse hungUp();
};

class LoopbackHTTPServer {
public:
    // Called on a connection's thread, possibly on several at once.
    using Handler = std::function<ServerResponse(const ServerRequest&)>;

    struct Options {
        std::size_t maxConnections = 32;                        // more are closed at once
        std::chrono::milliseconds idleLimit = std::chrono::seconds(30); // a silent peer is dropped
        std::size_t maxBody = 16 * 1024 * 1024;                 // larger bodies get 413
    };

    // Listens on 127.0.0.1 with an ephemeral port; throws std::system_error on failure.
    explicit LoopbackHTTPServer(Handler handler);
    LoopbackHTTPServer(Handler handler, Options options);
    ~LoopbackHTTPServer();
    LoopbackHTTPServer(const LoopbackHTTPServer&) = delete;
    LoopbackHTTPServer& operator=(const LoopbackHTTPServer&) = delete;

    std::uint16_t port() const { return m_port; }
    // "http://127.0.0.1:<port>"
    std::string url() const;

    // Every request so far, in arrival order.
    std::vector<ServerRequest> requests() const;
    // Waits (at most limit) until done(requests()) holds; returns whether it did.
    bool waitFor(const std::function<bool(const std::vector<ServerRequest>&)>& done,
                 std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

    // Requests held unanswered right now.
    std::size_t stalledCount() const;
    // Ends every stalled request: its connection is closed without an answer.
    void releaseStalled();

    // Stops listening, closes every connection and joins every thread. Safe to call twice.
    void stop();

private:
    struct Connection;

    void acceptLoop(std::stop_token stop);
    void serve(Connection& connection);
    void reapFinished();

    Handler m_handler;
    Options m_options;
    int m_listener = -1;
    int m_stopEvent = -1; // readable once stop() was called
    std::uint16_t m_port = 0;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<ServerRequest> m_requests;
    std::set<int> m_stallEvents; // one event per stalled request
    std::list<std::unique_ptr<Connection>> m_connections;

    std::jthread m_acceptor;
};

}
