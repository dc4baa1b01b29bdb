/*
 * Sends project calls through the API client and decodes the answers, and builds complete update
 * bodies from a loaded project. inputPaused() and inputRemovingRole() both start from
 * projectInput() and change one field, so the other settings go back as they were loaded.
 */
#include "TessarontKit/projects/ProjectRepository.h"

#include "TessarontKit/service/ApiPath.h"
#include "contracts/RecordCoding.h"
#include "foundation/net/URLRules.h"

#include <algorithm>

namespace tessaront {

Project ProjectRepository::get(const std::string& projectId, const CancellationToken& cancel) const {
    return decode<Project>(m_api.send("GET", ApiPath("/v1/projects").id(projectId).text(), std::nullopt, cancel));
}

Project ProjectRepository::update(const std::string& projectId, const ProjectInput& input,
                                  const CancellationToken& cancel) const {
    return decode<Project>(m_api.send("PUT", ApiPath("/v1/projects").id(projectId).text(), encode(input), cancel));
}

CreatedProject ProjectRepository::create(const ProjectInput& input, const CancellationToken& cancel) const {
    return decode<CreatedProject>(m_api.send("POST", "/v1/projects", encode(input), cancel));
}

// The role goes into the body and not into the path, so ApiPath encodes just the project id.
RunQueued ProjectRepository::run(const std::string& projectId, const std::optional<std::string>& role,
                                 const CancellationToken& cancel) const {
    auto path = ApiPath("/v1/projects").id(projectId).fixed("runs").text();
    return decode<RunQueued>(m_api.send("POST", path, encode(RunRequest{role}), cancel));
}

// The id is checked before the address is built, so a bad one gives none.
std::optional<std::string> webhookAddress(std::string_view baseURL, std::string_view projectId) {
    if (!URLRules::pathSegment(projectId))
        return std::nullopt;
    auto first = baseURL.find_first_not_of('/');
    auto last = baseURL.find_last_not_of('/');
    // For "/abc/" first is 1 and last is 3, which leaves "abc". A base that is empty or all
    // slashes has no such positions; it becomes empty, since substr would throw for npos.
    auto base = first == std::string_view::npos ? std::string_view() : baseURL.substr(first, last - first + 1);
    return std::string(base) + ApiPath("/v1/events").id(projectId).text();
}

// Absent lists become empty ones, so input.roles holds a value afterwards. inputRemovingRole() and
// RoleForms::projectInput() dereference it without a check.
ProjectInput projectInput(const Project& project) {
    ProjectInput input;
    input.name = project.name;
    input.repositoryPath = project.repositoryPath;
    input.goals = project.goals.value_or(std::vector<Goal>{});
    input.roles = project.roles.value_or(std::vector<RoleAssignment>{});
    input.reservedForHuman = project.reservedForHuman.value_or(std::vector<std::string>{});
    // A stored false is left out, just like an absent value.
    if (project.paused.value_or(false))
        input.paused = true;
    input.limits = project.limits;
    return input;
}

ProjectInput inputPaused(const Project& project, bool paused) {
    auto input = projectInput(project);
    // Assigned in both cases, because resuming must clear the true that projectInput() copied.
    input.paused = paused ? std::optional<bool>(true) : std::nullopt;
    return input;
}

ProjectInput inputRemovingRole(const Project& project, const std::string& role) {
    auto input = projectInput(project);
    // Removes duplicates of the role too; a role that is not there leaves the list as it was.
    std::erase_if(*input.roles, [&](const RoleAssignment& assignment) { return assignment.role == role; });
    return input;
}

}
