// RetryPolicy: the one way a call is tried again after a failure that may pass, with pauses
// measured on a MonotonicClock and cut short by a stop.
#pragma once

#include "foundation/time/MonotonicClock.h"

#include <chrono>
#include <exception>
#include <functional>
#include <stop_token>

namespace tessaront {

class HTTPError;

struct RetryPolicy {
    // Tries in all.
    int attempts = 4;
    // The pause before the second try; it doubles before each further one.
    MonotonicClock::Duration firstPause = std::chrono::seconds(2);

    // Calls call until it returns. After a failure for which worthRetrying holds it pauses and
    // tries again while tries remain; any other failure, the last try's failure and a stop
    // (which also ends a pause at once) pass the failure on unchanged.
    void run(const std::function<void()>& call, const std::function<bool(std::exception_ptr)>& worthRetrying,
             MonotonicClock& clock, std::stop_token stop) const;
};

// Whether an answer with this status may succeed when asked again: a 5xx, the server's own
// trouble. Never a 4xx, which the same request earns again.
bool mayPassStatus(long status);
// Whether a request that got no answer may get one when sent again: a transport failure or a
// time-out; never a cancel, a refused URL, a body past its cap or a malformed request.
bool mayPass(const HTTPError& error);

}
