/*
 * Answers with the time source and zone the clock was given, and asks the computer at each call
 * for whichever is unset; ages are worked out from both.
 */
#include "TessarontKit/service/WallClock.h"

namespace tessaront {

WallClock WallClock::stopped(Instant instant, const date::time_zone& zone) {
    // The lambda keeps its own copy of instant, so every read gives the same time.
    return WallClock([instant] { return instant; }, zone);
}

Instant WallClock::now() const { return m_now ? m_now() : std::chrono::system_clock::now(); }

const date::time_zone& WallClock::zone() const { return m_zone ? *m_zone : currentTimeZone(); }

std::string WallClock::age(std::string_view timestamp, AgeForm form) const {
    return relativeTime(timestamp, now(), zone(), form);
}

}
