// ComputerRepository: the application's calls about the account's computers, over the ApiClient.
#pragma once

#include "TessarontKit/service/ApiClient.h"
#include "contracts/RunnerRecords.h"

#include <string>
#include <vector>

namespace tessaront {

class ComputerRepository {
public:
    explicit ComputerRepository(ApiClient api) : m_api(std::move(api)) {}

    // GET /v1/runners: the account's computers in the service's order.
    std::vector<Runner> list(const CancellationToken& cancel = {}) const;
    // POST /v1/runner/pairing-codes: a one-time code for this account.
    PairingCode createPairingCode(const CancellationToken& cancel = {}) const;
    // DELETE /v1/runners/<id>, the id encoded as one path segment. An id that cannot be one
    // ("", ".", "..") is refused with ApiError badPath before anything is sent.
    void remove(const std::string& runnerId, const CancellationToken& cancel = {}) const;

private:
    ApiClient m_api;
};

}
