// SummaryWeek: the weeks the summary shows (the current ISO week of this computer's zone and the
// three before it), their bounds as instants, and the summary's calls over the project
// repository's client.
#pragma once

#include "TessarontKit/app/Cancellation.h"
#include "TessarontKit/projects/ProjectRepository.h"
#include "TessarontKit/service/Timestamps.h"
#include "contracts/SummaryRecords.h"

#include <array>
#include <cstdint>
#include <string>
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

// "/v1/summary?from=<UTC, whole seconds>&to=<...>", ":" and the other query delimiters encoded.
std::string summaryPath(Instant from, Instant to);

namespace SummaryCalls {
// GET the summary of [from, to).
WeeklySummary summary(const ProjectRepository& repository, Instant from, Instant to, const CancellationToken& cancel = {});
// POST the answer; the hypothesis as stored after it. The id is one encoded path segment.
Hypothesis answer(const ProjectRepository& repository, const std::string& hypothesisId, const HypothesisAnswer& answer,
                  const CancellationToken& cancel = {});
}

}
