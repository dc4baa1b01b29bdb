/*
 * Turns each call about the account's computers into one HTTP request and decodes the answer; it
 * catches nothing, so errors from sending or decoding reach the caller.
 */
#include "TessarontKit/computers/RunnerRepository.h"

#include "TessarontKit/service/ApiPath.h"
#include "contracts/JobResultRecords.h"
#include "contracts/RecordCoding.h"

namespace tessaront {

std::vector<Runner> RunnerRepository::list(const CancellationToken& cancel) const {
    return decode<ListRunnersResponse>(m_api.send("GET", "/v1/runners", std::nullopt, cancel)).runners;
}

PairingCode RunnerRepository::createPairingCode(const CancellationToken& cancel) const {
    return decode<PairingCode>(m_api.send("POST", "/v1/runner/pairing-codes", std::nullopt, cancel));
}

void RunnerRepository::remove(const std::string& runnerId, const CancellationToken& cancel) const {
    // The id goes through ApiPath instead of being joined on as text, and the answer's body is
    // ignored.
    m_api.send("DELETE", ApiPath("/v1/runners").id(runnerId).text(), std::nullopt, cancel);
}

}
