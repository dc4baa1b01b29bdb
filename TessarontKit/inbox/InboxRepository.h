// InboxRepository: the inbox's calls of the cloud service, over the application's ApiClient.
#pragma once

#include "TessarontKit/service/ApiClient.h"
#include "contracts/ActivityRecords.h"

namespace tessaront {

class InboxRepository {
public:
    explicit InboxRepository(ApiClient api) : m_api(std::move(api)) {}

    // GET /v1/activity: the live state of every role of the account. Throws the client's
    // failures and RecordError for an answer that does not decode, unchanged.
    Activity activity(const CancellationToken& cancel = {}) const;

    const ApiClient& api() const { return m_api; }

private:
    ApiClient m_api;
};

}
