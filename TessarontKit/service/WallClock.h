// WallClock: the time of day and the time zone that the screens write their times, ages and days
// in: the computer's own in the application, a stopped or moved one in the gallery and the tests.
// Waits and periods never read it; they run on the main queue's monotonic clock.
#pragma once

#include "TessarontKit/service/Timestamps.h"

#include <functional>
#include <string>
#include <string_view>

namespace tessaront {

class WallClock {
public:
    // The computer's clock in its current zone. The zone is looked up at its first use: reading
    // the time zone database is not needed on the way to the first frame.
    WallClock() = default;
    // A clock that reads now() in zone, which outlives it.
    WallClock(std::function<Instant()> now, const date::time_zone& zone) : m_now(std::move(now)), m_zone(&zone) {}
    // A clock stopped at instant, in zone.
    static WallClock stopped(Instant instant, const date::time_zone& zone);

    Instant now() const;
    const date::time_zone& zone() const;
    // How long ago timestamp was, as relativeTime words it.
    std::string age(std::string_view timestamp, AgeForm form = AgeForm::full) const;

private:
    std::function<Instant()> m_now;        // none: the system clock
    const date::time_zone* m_zone = nullptr; // none: the computer's current zone
};

}
