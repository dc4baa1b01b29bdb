#include "TessarontKit/computers/RunnerRepository.h"

#include "TessarontKit/service/ApiError.h"
#include "contracts/JobResultRecords.h"
#include "contracts/RecordCoding.h"
#include "foundation/net/URLRules.h"

namespace tessaront {

std::vector<Runner> RunnerRepository::list(const CancellationToken& cancel) const {
    return decode<ListRunnersResponse>(m_api.send("GET", "/v1/runners", std::nullopt, cancel)).runners;
}

PairingCode RunnerRepository::createPairingCode(const CancellationToken& cancel) const {
    return decode<PairingCode>(m_api.send("POST", "/v1/runner/pairing-codes", std::nullopt, cancel));
}

void RunnerRepository::remove(const std::string& runnerId, const CancellationToken& cancel) const {
    // Always one encoded segment: an id holding "/" must not reach another path.
    auto segment = URLRules::pathSegment(runnerId);
    if (!segment)
        throw ApiError::badPath("/v1/runners/" + runnerId);
    m_api.send("DELETE", "/v1/runners/" + *segment, std::nullopt, cancel);
}

}
