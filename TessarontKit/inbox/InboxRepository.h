// InboxRepository: the inbox's calls of the cloud service, over the application's ApiClient: the
// escalations, the projects, an answer, the roles' activity, and this device's registration for
// push messages. A value without state, used from any thread.
#pragma once

#include "TessarontKit/service/ApiClient.h"
#include "contracts/AccountRecords.h"
#include "contracts/ActivityRecords.h"
#include "contracts/EscalationRecords.h"
#include "contracts/ProjectRecords.h"
#include "foundation/crypto/SHA256.h"

#include <optional>
#include <string>
#include <vector>

namespace tessaront {

// What a read of a list brought: the digest of the answer's bytes, and the list decoded from them
// unless they were exactly the bytes the caller's list was decoded from (none then).
template <typename T>
struct ListRead {
    SHA256Digest digest{};
    std::optional<std::vector<T>> items;
};

// Every call throws the client's failures and RecordError for an answer that does not decode,
// unchanged.
class InboxRepository {
public:
    explicit InboxRepository(ApiClient api) : m_api(std::move(api)) {}

    // GET /v1/escalations, in the service's order.
    std::vector<Escalation> escalations(const CancellationToken& cancel = {}) const;
    // GET /v1/projects, in the service's order.
    std::vector<Project> projects(const CancellationToken& cancel = {}) const;
    // The same two reads for a caller that holds a list decoded from the bytes whose digest is
    // known: an answer of the very same bytes is not decoded again.
    ListRead<Escalation> escalations(const std::optional<SHA256Digest>& known, const CancellationToken& cancel = {}) const;
    ListRead<Project> projects(const std::optional<SHA256Digest>& known, const CancellationToken& cancel = {}) const;
    // POST /v1/escalations/<id>/answer with the answer; the answered escalation. The id is always
    // one encoded path segment; one that cannot be ("", ".", "..") is refused with ApiError
    // badPath before anything is sent.
    Escalation answer(const std::string& escalationId, const EscalationAnswer& answer,
                      const CancellationToken& cancel = {}) const;
    // GET /v1/activity: the live state of every role of the account.
    Activity activity(const CancellationToken& cancel = {}) const;
    // PUT /v1/devices: registers this device under a push service's token.
    Device registerDevice(const std::string& token, const DevicePlatform& platform, const CancellationToken& cancel = {}) const;
    // DELETE /v1/devices/<id>, the id one encoded segment; a device the service no longer knows
    // (404) counts as removed.
    void unregisterDevice(const std::string& deviceId, const CancellationToken& cancel = {}) const;

    const ApiClient& api() const { return m_api; }

private:
    ApiClient m_api;
};

}
