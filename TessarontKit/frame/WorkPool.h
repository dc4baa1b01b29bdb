// WorkPool: where the application's blocking work (HTTP, the keyring, tool probes) runs, off the
// GUI thread. The application runs it on threads; tests run it inline or in an order they choose.
#pragma once

#include <functional>
#include <stop_token>

namespace tessaront {

// How long a piece of work may block. A long one (a browser sign-in, a tool probe) gets a thread
// of its own, so it never holds one of the pool's threads for minutes.
enum class Lane { brief, longWait };

class WorkPool {
public:
    // The pool's own stop: requested when the pool shuts down, so running work can end early.
    using Job = std::function<void(std::stop_token poolStop)>;

    virtual ~WorkPool() = default;
    // Runs job once, on some thread other than the caller's (or, in tests, when the test says).
    // A job never throws.
    virtual void submit(Job job, Lane lane) = 0;
};

}
