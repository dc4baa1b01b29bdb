/*
 * Wraps the loopback listener for one browser sign-in and turns its outcomes into SchemaError
 * texts. The listener is built inside open, so its port can go into the redirect address before
 * waitForSignInCode is called.
 */
#include "TessarontRunner/mcp/Loopback.h"

#include "TessarontRunner/connectors/SchemaError.h"

namespace tessaront {

std::unique_ptr<Loopback> Loopback::open(std::string state) {
    try {
        return std::unique_ptr<Loopback>(new Loopback(std::move(state)));
    } catch (const LoopbackListenerError&) {
        throw SchemaError("Tessaront could not wait for the browser.");
    }
}

std::string Loopback::waitForSignInCode(MonotonicClock& clock, MonotonicClock::Duration limit, std::stop_token stop) {
    auto result = m_listener.waitForCode(clock, deadlineAfter(clock, limit), stop);
    switch (result.outcome) {
    case LoopbackListener::Outcome::signedIn:
        return result.code;
    case LoopbackListener::Outcome::timedOut:
        throw SchemaError("The sign-in took too long; try again.");
    case LoopbackListener::Outcome::cancelled:
    case LoopbackListener::Outcome::denied:
        throw SchemaError("The sign-in was cancelled.");
    case LoopbackListener::Outcome::unfinished:
        // Leaves the switch for the throw below, which also covers a value that no case names.
        break;
    }
    throw SchemaError("The sign-in did not finish.");
}

}
