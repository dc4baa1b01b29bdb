// LoopbackListener: the receiver of a browser sign-in's redirect (OAuth for installed
// applications): a one-shot HTTP listener on 127.0.0.1 with a port the system chooses, which waits
// for the browser to come back to "/callback" with this sign-in's state and a code.
#pragma once

#include "foundation/Error.h"
#include "foundation/net/AcceptWake.h"
#include "foundation/time/MonotonicClock.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

namespace tessaront {

// The listener could not be set up (no socket, no port).
class LoopbackListenerError : public Error {
public:
    using Error::Error;
    std::string_view typeName() const noexcept override { return "LoopbackListenerError"; }
};

// Open (serving, nothing decided) -> decided (a callback came, the time ran out, or it was closed
// or stopped) -> closed (the socket gone, the serving thread ended). Not reused: each sign-in
// attempt opens a listener of its own.
class LoopbackListener {
public:
    static constexpr std::string_view callbackPath = "/callback";
    // At most this many browser connections at once. One more drops the oldest of them that has
    // sent no complete request once it has been open dropGrace, so peers that connect and send
    // nothing (again as soon as they are dropped) cannot keep the callback out, while a browser,
    // which sends its request at once, is never dropped for it.
    static constexpr int maxConnections = 8;
    static constexpr std::chrono::milliseconds dropGrace{250};
    // A browser connection that sends no complete request in this time is dropped, so a
    // connection opened ahead and never used does not hold the callback up.
    static constexpr std::chrono::seconds idleLimit{10};
    // The most bytes of one request that are read; the rest is never looked at.
    static constexpr std::size_t maxRequest = 8192;
    // Waiting connections: room for many peers that each hold one, as a connection that finds the
    // backlog full is tried again only seconds later, however soon room is made.
    static constexpr int backlog = 128;

    enum class Outcome {
        // The callback carried this sign-in's state and a code.
        signedIn,
        // The deadline came first.
        timedOut,
        // The listener was closed or the wait stopped before the browser came back.
        cancelled,
        // The callback had no valid state and code, and its error was "access_denied".
        denied,
        // The callback had no valid state and code for any other reason.
        unfinished,
    };
    struct Result {
        Outcome outcome;
        // The authorization code when signed in; empty otherwise.
        std::string code;
    };

    // What the listener makes of one request, and the answer it sends for it.
    struct Reply {
        // The whole HTTP answer: 200 with the signed-in page, 400 "Sign-in failed." or 404.
        std::string answer;
        // The outcome when the request was the callback; none for any other path.
        std::optional<Result> result;
    };
    // Reads request (the first bytes a browser sent, at most maxRequest of them) as a listener
    // waiting for state would.
    static Reply readRequest(std::string_view request, std::string_view state);

    // Listens on 127.0.0.1 for the callback carrying state. Throws LoopbackListenerError when no
    // socket can be had.
    explicit LoopbackListener(std::string state);
    // Closes.
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    // The port the system gave, never 0.
    std::uint16_t port() const { return m_port; }
    // "http://127.0.0.1:<port>/callback"
    std::string redirectURI() const;

    // Waits on clock until the browser came back to the callback, stop is requested or deadline
    // came, then closes the listener; returns only once the serving thread has ended. The
    // browser's other requests (its icon, a probe) are answered 404 and do not end the wait; the
    // first callback decides, with no second try.
    Result waitForCode(MonotonicClock& clock, MonotonicClock::TimePoint deadline, std::stop_token stop);

    // Stops listening and ends the serving thread; a wait that has not been decided ends
    // cancelled. Never fails; any number of calls from any thread but the serving one.
    void close() noexcept;

private:
    void serve(std::stop_token stop);
    // Closes the listening socket unless that happened already.
    void closeSocket();
    // Records the outcome unless one was recorded already.
    void decide(Result result);

    std::string m_state;
    int m_listener = -1;
    std::uint16_t m_port = 0;
    // Ends the serving thread's wait, however full the backlog.
    std::optional<AcceptWake> m_wake;

    std::mutex m_closing; // one close at a time; a second waits until the first is done
    std::mutex m_mutex;   // guards the fields below
    std::condition_variable_any m_decided;
    std::optional<Result> m_result;
    bool m_closed = false;
    bool m_socketClosed = false;

    std::jthread m_thread; // last: joined before the state above goes
};

}
