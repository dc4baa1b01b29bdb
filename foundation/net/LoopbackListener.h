// LoopbackListener: the receiver of a browser sign-in's redirect (OAuth for installed
// applications): a small HTTP listener on 127.0.0.1 with an ephemeral port that waits for one
// GET of its callback path and hands back that request's query.
#pragma once

#include "foundation/Error.h"
#include "foundation/time/MonotonicClock.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

namespace tessaront {

// The listener could not be set up (no socket, no port).
class LoopbackListenerError : public Error {
public:
    using Error::Error;
    std::string_view typeName() const noexcept override { return "LoopbackListenerError"; }
};

class LoopbackListener {
public:
    // At most this many peers at once; more are closed at once.
    static constexpr int maxConnections = 8;
    // A peer that sends no complete request head in this time is dropped.
    static constexpr std::chrono::seconds idleLimit{10};
    // The most bytes of a request head.
    static constexpr std::size_t maxHead = 16 * 1024;

    // Listens on 127.0.0.1 with an ephemeral port for GET of path (a browser's other requests,
    // such as its icon, get 404). Throws LoopbackListenerError when no socket can be had.
    explicit LoopbackListener(std::string path = "/callback");
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    std::uint16_t port() const { return m_port; }
    // "http://127.0.0.1:<port><path>"
    std::string redirectURI() const;

    // Waits on clock until the callback arrived (its query, possibly empty), stop is requested
    // or deadline came (none for both). The callback is answered with a page telling the user to
    // go back to the application.
    std::optional<std::string> waitForCallback(MonotonicClock& clock, MonotonicClock::TimePoint deadline,
                                               std::stop_token stop);

private:
    void serve(std::stop_token stop);

    std::string m_path;
    int m_listener = -1;
    int m_wake = -1; // an eventfd: readable once the listener stops
    std::uint16_t m_port = 0;

    std::mutex m_mutex;
    std::condition_variable_any m_arrived;
    std::optional<std::string> m_query;

    std::jthread m_thread; // last: joined before the state above goes
};

}
