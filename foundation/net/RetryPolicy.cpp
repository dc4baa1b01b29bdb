/*
 * Runs a call in a loop, keeping each failure as an exception_ptr so that the pause happens after
 * the handler has ended and the same exception can still be thrown later. With the default
 * settings the pauses are 2, 4 and 8 seconds.
 */
#include "foundation/net/RetryPolicy.h"

#include "foundation/net/HTTPClient.h"

#include <condition_variable>
#include <mutex>

namespace tessaront {

void RetryPolicy::run(const std::function<void()>& call, const std::function<bool(std::exception_ptr)>& worthRetrying,
                      MonotonicClock& clock, std::stop_token stop) const
{
    auto pause = firstPause;
    for (int attempt = 1;; ++attempt) {
        std::exception_ptr failure;
        try {
            call();
            return;
        } catch (...) {
            failure = std::current_exception();
            // The count and the stop are tested first, so worthRetrying is not asked about a
            // failure that ends the run anyway.
            if (attempt >= attempts || stop.stop_requested() || !worthRetrying(failure))
                throw;
        }
        {
            // Nothing wakes this wait but the clock and the stop.
            std::mutex mutex;
            std::condition_variable_any wake;
            std::unique_lock lock(mutex);
            clock.waitUntil(lock, wake, stop, deadlineAfter(clock, pause), [] { return false; });
        }
        // A stop during the pause surfaces as the last failure, not as a normal return, which
        // would look like success.
        if (stop.stop_requested())
            std::rethrow_exception(failure);
        pause *= 2;
    }
}

bool mayPassStatus(long status) { return status >= 500 && status <= 599; }

bool mayPass(const HTTPError& error)
{
    return error.kind() == HTTPError::Kind::transport || error.kind() == HTTPError::Kind::timedOut;
}

}
