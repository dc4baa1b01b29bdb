// LocalHTTPServer: the small HTTP/1.1 server behind the guard's endpoint. It listens on
// 127.0.0.1 only, answers one request per connection and closes it, and runs its socket work on
// an accept thread and one thread per connection. It knows nothing of MCP: a request goes in, a
// response comes out.
#pragma once

#include "TessarontRunner/guard/HTTPRequestParser.h"
#include "foundation/net/AcceptWake.h"
#include "foundation/time/MonotonicClock.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace tessaront {

// One answer of the handler. The writer sets Content-Length and "Connection: close" itself.
struct LocalHTTPResponse {
    int status = 500;
    std::map<std::string, std::string> headers;
    std::string body;

    friend bool operator==(const LocalHTTPResponse&, const LocalHTTPResponse&) = default;
};

// The whole text of a response: status line with its reason phrase ("Status" for a status
// outside the table), headers sorted by name, blank line, body.
std::string httpResponseText(const LocalHTTPResponse& response);

// What bounds the server's work for peers that misbehave.
struct LocalHTTPLimits {
    // The longest a peer may take to send its request head; the agent's client sends it at once.
    std::chrono::milliseconds headTime = std::chrono::seconds(5);
    // The longest a peer may take to send its body once its head is in; on loopback a body of
    // the largest size takes a fraction of a second.
    std::chrono::milliseconds bodyTime = std::chrono::seconds(5);
    // The longest a peer may take to send its whole request.
    std::chrono::milliseconds requestTime = std::chrono::seconds(30);
    // The longest the answer may go without the peer taking any of it, however long the handler
    // took before.
    std::chrono::milliseconds answerIdleTime = std::chrono::seconds(30);
    // Requests admitted at once (their head passed the head check); more connections wait in the
    // backlog. A request the head check refuses never takes one of these places.
    std::size_t connections = 32;
    // Connections whose head has not arrived yet. One more drops the oldest of them once it has
    // waited waitingHeadGrace, so peers that send nothing cannot keep a request that comes at once
    // from being read, while clients that send at once are never dropped.
    std::size_t waitingHeads = 8;
    std::chrono::milliseconds waitingHeadGrace = std::chrono::milliseconds(250);
    // The pause after a failed accept (such as too many open files), so it does not spin.
    std::chrono::milliseconds acceptPause = std::chrono::milliseconds(100);
    // Connections waiting to be accepted: room for hundreds of peers that connect again as soon
    // as they are refused, as a connection that finds the backlog full is tried again only
    // seconds later, however soon room is made.
    int backlog = 512;
};

class LocalHTTPServer {
public:
    // Answers one request; called on the connection's thread, several at once. It must not throw.
    using Request = LocalHTTPRequest;
    using Response = LocalHTTPResponse;
    using Handler = std::function<Response(const Request&)>;
    // Looks at a request whose head is in (its body not read yet, so empty) and gives the answer
    // that refuses it at once, or none to read its body and hand it to the handler. Called on the
    // connection's thread, several at once. It must not throw.
    using HeadCheck = std::function<std::optional<Response>(const Request& head)>;

    using Limits = LocalHTTPLimits;

    static constexpr std::size_t receiveBufferBytes = 16384;
    // How long the server's end lets answers under way go on before it cuts them.
    static constexpr std::chrono::seconds answerGrace{1};

    // Accepts one connection of the listening socket like accept4, setting errno on failure;
    // tests replace it to make accept fail.
    using AcceptCall = std::function<int(int listener)>;

    // Listens on 127.0.0.1 at a port the system picks. Throws SchemaError "The guard could not
    // open a socket." or "The guard could not listen on 127.0.0.1.".
    LocalHTTPServer(HeadCheck checkHead, Handler handler, Limits limits = {},
                    MonotonicClock& clock = MonotonicClock::steady(), AcceptCall accept = {});
    // The same with no head check: every request's body is read.
    LocalHTTPServer(Handler handler, Limits limits = {}, MonotonicClock& clock = MonotonicClock::steady(),
                    AcceptCall accept = {});
    // Stops, ends every connection still open at once (shutting its socket down, so a peer in the
    // middle of sending or slow to read holds nothing up) and waits for their threads, which is
    // short after that. A request whose handler runs is let finish and answer, for at most
    // answerGrace once the handler is done.
    ~LocalHTTPServer();
    LocalHTTPServer(const LocalHTTPServer&) = delete;
    LocalHTTPServer& operator=(const LocalHTTPServer&) = delete;

    int port() const { return m_port; }
    // Starts accepting; once only.
    void start();
    // Accepts no more connections: one accepted afterwards is closed without an answer; those
    // accepted before are still answered while the server lives. Returns at once; a second call
    // does nothing.
    void stop();

    // Accepts that failed so far; tests watch it to see that failures do not spin.
    std::size_t acceptFailures() const { return m_acceptFailures.load(); }
    // Requests being served right now (their head passed the head check).
    std::size_t activeConnections() const;

private:
    // Where a connection stands; each but done is counted on its own.
    enum class Phase { heading, admitted, refused, done };
    struct Connection {
        int fd = -1;
        MonotonicClock::TimePoint acceptedAt;
        Phase phase = Phase::heading;
        // From the handler's start until its answer is sent.
        bool answering = false;
        std::jthread thread;
    };
    using Place = std::list<Connection>::iterator;

    void acceptLoop(std::stop_token stop);
    // Waits until a connection may be accepted; false once the server stops.
    bool waitForRoom(std::stop_token stop);
    void serve(int fd, Place self);
    // Moves the connection to phase and counts it there; the socket is closed on the way to done.
    void moveTo(Place self, Phase phase);
    void reapFinished();
    void dropOldestWaitingHead();
    // Waits for a place to run the handler in; false when the server is ending.
    bool takeServingSlot(Place self);
    void leaveServingSlot();
    void answered(Place self);
    // The count of a phase other than done.
    std::size_t& countOf(Phase phase);

    const HeadCheck m_checkHead;
    const Handler m_handler;
    const Limits m_limits;
    MonotonicClock& m_clock;
    const AcceptCall m_accept;
    int m_listener = -1;
    int m_port = 0;
    std::optional<AcceptWake> m_wake;
    std::atomic<std::size_t> m_acceptFailures{0};

    mutable std::mutex m_mutex;
    std::condition_variable_any m_changed;
    bool m_started = false;
    bool m_stopped = false;
    // Set while the server is destroyed: every connection is being ended.
    bool m_ending = false;
    std::size_t m_heading = 0;
    std::size_t m_admitted = 0;
    std::size_t m_refused = 0;
    std::size_t m_serving = 0;
    std::list<Connection> m_connections;
    // Declared last: stopped and joined before the state it uses goes.
    std::jthread m_acceptThread;
};

}
