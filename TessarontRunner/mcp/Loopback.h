// Loopback: where an MCP sign-in waits for the browser to come back, the loopback listener with
// the sign-in's own failure texts.
#pragma once

#include "foundation/net/LoopbackListener.h"
#include "foundation/time/MonotonicClock.h"

#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>

namespace tessaront {

class Loopback {
public:
    // Listens on 127.0.0.1 for the callback carrying state. Throws SchemaError "Tessaront could
    // not wait for the browser." when no socket can be had.
    static std::unique_ptr<Loopback> open(std::string state);

    std::uint16_t port() const { return m_listener.port(); }
    // "http://127.0.0.1:<port>/callback"
    std::string redirectURI() const { return m_listener.redirectURI(); }

    // The authorization code, once the browser came back with it within limit on clock; closes
    // the listener. Throws SchemaError "The sign-in took too long; try again." past the limit,
    // "The sign-in was cancelled." when closed, stopped or denied, and "The sign-in did not
    // finish." for a callback without this sign-in's state and a code.
    std::string waitForSignInCode(MonotonicClock& clock, MonotonicClock::Duration limit, std::stop_token stop);

    // Stops listening; a wait under way ends cancelled. Never fails, from any thread.
    void close() noexcept { m_listener.close(); }

private:
    explicit Loopback(std::string state) : m_listener(std::move(state)) {}

    LoopbackListener m_listener;
};

}
