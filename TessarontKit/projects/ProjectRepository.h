// ProjectRepository: the calls of the cloud service on one project, over the application's
// ApiClient, and the update bodies built from a loaded project. A value without state, copied
// freely and used from any thread. The other screen families (instructions, connections, the
// journal, the weekly summary) add their calls as functions of their own over api().
#pragma once

#include "TessarontKit/service/ApiClient.h"
#include "contracts/ProjectRecords.h"

#include <optional>
#include <string>
#include <string_view>

namespace tessaront {

// Every call throws the client's failures and RecordError for an answer that does not decode,
// unchanged. Project ids are one encoded path segment (ApiPath).
class ProjectRepository {
public:
    explicit ProjectRepository(ApiClient api) : m_api(std::move(api)) {}

    // GET /v1/projects/<id>.
    Project get(const std::string& projectId, const CancellationToken& cancel = {}) const;
    // PUT /v1/projects/<id> with input; the project as stored.
    Project update(const std::string& projectId, const ProjectInput& input, const CancellationToken& cancel = {}) const;
    // POST /v1/projects: the created project, with the webhook secret that only this answer holds.
    CreatedProject create(const ProjectInput& input, const CancellationToken& cancel = {}) const;
    // POST /v1/projects/<id>/runs; without a role the body is an empty object.
    RunQueued run(const std::string& projectId, const std::optional<std::string>& role,
                  const CancellationToken& cancel = {}) const;

    const ApiClient& api() const { return m_api; }

private:
    ApiClient m_api;
};

// Where the person's product posts its events: the base URL without slashes at its ends, then
// "/v1/events/" and the project id as one encoded segment. None for an id that can be no segment.
std::optional<std::string> webhookAddress(std::string_view baseURL, std::string_view projectId);

// The body that keeps every setting of project: its lists always sent (an absent one empty),
// "paused" only when it is true, the rest as they are.
ProjectInput projectInput(const Project& project);
// The same with "paused" true when pausing and left out when resuming.
ProjectInput inputPaused(const Project& project, bool paused);
// The same without any assignment of role.
ProjectInput inputRemovingRole(const Project& project, const std::string& role);

}
