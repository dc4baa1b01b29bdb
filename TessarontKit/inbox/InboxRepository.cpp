/*
 * Sends each call through m_api and decodes the answer into a record, keeping nothing between
 * calls. Both list reads meet in readList, which hashes the body first, so a caller that hands
 * back the digest of its last read is spared decoding the same bytes. The plain list calls are
 * those reads with no digest known.
 */
#include "TessarontKit/inbox/InboxRepository.h"

#include "TessarontKit/service/ApiError.h"
#include "TessarontKit/service/ApiPath.h"
#include "contracts/JobResultRecords.h"
#include "contracts/RecordCoding.h"
#include "foundation/crypto/SHA256.h"

namespace tessaront {

namespace {

// The member pointer names the field of Response that holds the records, so one function serves
// both lists.
template <typename Response, typename T>
ListRead<T> readList(const std::string& body, const std::optional<SHA256Digest>& known, std::vector<T> Response::*list) {
    ListRead<T> read{sha256(body), std::nullopt};
    // An empty known equals no digest, so such a read is always decoded. Bytes are compared, not
    // records: the same list in another order counts as new.
    if (read.digest != known)
        read.items = std::move(decode<Response>(body).*list);
    return read;
}

}

std::vector<Escalation> InboxRepository::escalations(const CancellationToken& cancel) const {
    // items may be dereferenced only because no digest is passed: readList then fills it or decode
    // throws. With a known digest it could be empty.
    return std::move(*escalations(std::nullopt, cancel).items);
}

std::vector<Project> InboxRepository::projects(const CancellationToken& cancel) const {
    return std::move(*projects(std::nullopt, cancel).items);
}

ListRead<Escalation> InboxRepository::escalations(const std::optional<SHA256Digest>& known,
                                                  const CancellationToken& cancel) const {
    return readList(m_api.send("GET", "/v1/escalations", std::nullopt, cancel), known, &ListEscalationsResponse::escalations);
}

ListRead<Project> InboxRepository::projects(const std::optional<SHA256Digest>& known, const CancellationToken& cancel) const {
    return readList(m_api.send("GET", "/v1/projects", std::nullopt, cancel), known, &ListProjectsResponse::projects);
}

Escalation InboxRepository::answer(const std::string& escalationId, const EscalationAnswer& answer,
                                   const CancellationToken& cancel) const {
    auto path = ApiPath("/v1/escalations").id(escalationId).fixed("answer").text();
    // The result is the service's own record, which InboxModel puts in the place of the listed
    // one.
    return decode<Escalation>(m_api.send("POST", path, encode(answer), cancel));
}

Activity InboxRepository::activity(const CancellationToken& cancel) const {
    return decode<Activity>(m_api.send("GET", "/v1/activity", std::nullopt, cancel));
}

Device InboxRepository::registerDevice(const std::string& token, const DevicePlatform& platform,
                                       const CancellationToken& cancel) const {
    auto body = encode(DeviceRegistration{token, platform});
    return decode<Device>(m_api.send("PUT", "/v1/devices", body, cancel));
}

void InboxRepository::unregisterDevice(const std::string& deviceId, const CancellationToken& cancel) const {
    auto path = ApiPath("/v1/devices").id(deviceId).text();
    try {
        m_api.send("DELETE", path, std::nullopt, cancel);
    } catch (const ApiError& error) {
        // Removing the same device twice therefore ends quietly, while a 500 or an error of
        // another kind goes on to the caller as the same exception.
        if (error.kind() != ApiError::Kind::http || error.status() != 404)
            throw;
    }
}

}
