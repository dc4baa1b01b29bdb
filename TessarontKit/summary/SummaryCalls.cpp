/*
 * Builds the paths of the summary's requests, sends them through the repository's client and
 * decodes the replies into records. It keeps no state, so each call gets all it needs as
 * arguments.
 */
#include "TessarontKit/summary/SummaryCalls.h"

#include "TessarontKit/service/ApiPath.h"
#include "contracts/RecordCoding.h"
#include "foundation/time/ISO8601.h"

namespace tessaront {

// A fraction of a second in either instant does not reach the service.
std::string summaryPath(Instant from, Instant to) {
    return ApiPath("/v1/summary")
        .query("from", ISO8601::format(from, ISO8601::Precision::seconds))
        .query("to", ISO8601::format(to, ISO8601::Precision::seconds))
        .text();
}

WeeklySummary SummaryCalls::summary(const ProjectRepository& repository, Instant from, Instant to,
                                    const CancellationToken& cancel) {
    return decode<WeeklySummary>(repository.api().send("GET", summaryPath(from, to), std::nullopt, cancel));
}

Hypothesis SummaryCalls::answer(const ProjectRepository& repository, const std::string& hypothesisId,
                                const HypothesisAnswer& answer, const CancellationToken& cancel) {
    // An id of h1 gives /v1/hypotheses/h1/answer.
    auto path = ApiPath("/v1/hypotheses").id(hypothesisId).fixed("answer").text();
    return decode<Hypothesis>(repository.api().send("POST", path, encode(answer), cancel));
}

}
