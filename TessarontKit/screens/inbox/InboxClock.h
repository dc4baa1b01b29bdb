// InboxClock: the time and zone the inbox screens write ages in; the computer's own by default,
// a fixed one in the gallery and the tests.
#pragma once

#include "TessarontKit/service/Timestamps.h"

#include <functional>

namespace tessaront {

struct InboxClock {
    std::function<Instant()> now = [] { return std::chrono::system_clock::now(); };
    const date::time_zone* zone = nullptr; // none: the computer's current zone

    const date::time_zone& timeZone() const { return zone ? *zone : currentTimeZone(); }
    std::string age(std::string_view timestamp) const { return relativeTime(timestamp, now(), timeZone()); }
};

}
