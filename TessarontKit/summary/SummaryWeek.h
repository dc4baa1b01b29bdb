// SummaryWeek: the weeks the summary shows (the current ISO week of this computer's zone and the
// three before it) and their bounds as instants.
#pragma once

#include "TessarontKit/service/Timestamps.h"

#include <array>
#include <cstdint>
#include <utility>

namespace tessaront {

// A week as a count of weeks before the current one (0: this week).
struct Week {
    std::int64_t offset = 0;

    // The weeks the picker offers: 0, 1, 2, 3.
    static const std::array<Week, 4>& recent();

    friend bool operator==(const Week&, const Week&) = default;
};

namespace SummaryText {
// The first instant of the Monday (in zone) of the ISO week offset weeks before the week that
// holds now. Counted in civil days, so daylight-saving changes never shift it; where that
// Monday's midnight does not exist, its first instant that does.
Instant weekStart(Instant now, const date::time_zone& zone, std::int64_t offset);
// weekStart and the first instant of the Monday after.
std::pair<Instant, Instant> weekRange(Instant now, const date::time_zone& zone, std::int64_t offset);
}

}
