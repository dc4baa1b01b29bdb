// SummaryCalls: the weekly summary's calls (the summary of a week, the answer to a hypothesis),
// over the project repository's client.
#pragma once

#include "TessarontKit/app/Cancellation.h"
#include "TessarontKit/projects/ProjectRepository.h"
#include "TessarontKit/service/Timestamps.h"
#include "contracts/SummaryRecords.h"

#include <string>

namespace tessaront {

// "/v1/summary?from=<UTC, whole seconds>&to=<...>", each value encoded (ApiPath).
std::string summaryPath(Instant from, Instant to);

namespace SummaryCalls {
// GET the summary of [from, to).
WeeklySummary summary(const ProjectRepository& repository, Instant from, Instant to, const CancellationToken& cancel = {});
// POST the answer; the hypothesis as stored after it. The id is one encoded path segment.
Hypothesis answer(const ProjectRepository& repository, const std::string& hypothesisId, const HypothesisAnswer& answer,
                  const CancellationToken& cancel = {});
}

}
