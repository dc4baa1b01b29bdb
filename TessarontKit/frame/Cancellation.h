// Cancellation: a token that a long operation checks, the source that cancels it, and the
// error an operation ends with when it was cancelled.
#pragma once

#include "foundation/Error.h"

#include <stop_token>

namespace tessaront {

// The operation was called off (the user closed the browser sign-in, the screen went away).
// Screens show nothing for it.
class CancelledError : public Error {
public:
    CancelledError() : Error("Cancelled.") {}
    std::string_view typeName() const noexcept override { return "CancelledError"; }
};

// What an operation looks at to learn that it should stop. A default token is never cancelled.
class CancellationToken {
public:
    CancellationToken() = default;
    explicit CancellationToken(std::stop_token token) : m_token(std::move(token)) {}

    bool isCancelled() const noexcept { return m_token.stop_requested(); }
    // Throws CancelledError once cancelled.
    void throwIfCancelled() const {
        if (isCancelled())
            throw CancelledError();
    }
    // For waits and transfers that take a std::stop_token.
    const std::stop_token& stopToken() const noexcept { return m_token; }

private:
    std::stop_token m_token;
};

// Hands out tokens and cancels them all at once; safe from any thread.
class CancellationSource {
public:
    CancellationToken token() const { return CancellationToken(m_source.get_token()); }
    void cancel() { m_source.request_stop(); }
    bool isCancelled() const noexcept { return m_source.stop_requested(); }

private:
    std::stop_source m_source;
};

}
