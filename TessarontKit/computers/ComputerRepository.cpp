/*
 * Lists and removes runners and asks for pairing codes, each with one request through m_api that
 * carries the caller's cancellation token.
 */
#include "TessarontKit/computers/ComputerRepository.h"

#include "TessarontKit/service/ApiPath.h"
#include "contracts/JobResultRecords.h"
#include "contracts/RecordCoding.h"

namespace tessaront {

std::vector<Runner> ComputerRepository::list(const CancellationToken& cancel) const {
    return decode<ListRunnersResponse>(m_api.send("GET", "/v1/runners", std::nullopt, cancel)).runners;
}

PairingCode ComputerRepository::createPairingCode(const CancellationToken& cancel) const {
    return decode<PairingCode>(m_api.send("POST", "/v1/runner/pairing-codes", std::nullopt, cancel));
}

void ComputerRepository::remove(const std::string& runnerId, const CancellationToken& cancel) const {
    // The reply is dropped, so only an exception could tell the caller that the removal failed.
    m_api.send("DELETE", ApiPath("/v1/runners").id(runnerId).text(), std::nullopt, cancel);
}

}
