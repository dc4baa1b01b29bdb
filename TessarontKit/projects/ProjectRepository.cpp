#include "TessarontKit/projects/ProjectRepository.h"

#include "TessarontKit/service/ApiPath.h"
#include "contracts/RecordCoding.h"

#include <algorithm>

namespace tessaront {

Project ProjectRepository::get(const std::string& projectId, const CancellationToken& cancel) const {
    return decode<Project>(m_api.send("GET", apiPath("/v1/projects/", projectId), std::nullopt, cancel));
}

Project ProjectRepository::update(const std::string& projectId, const ProjectInput& input,
                                  const CancellationToken& cancel) const {
    return decode<Project>(m_api.send("PUT", apiPath("/v1/projects/", projectId), encode(input), cancel));
}

CreatedProject ProjectRepository::create(const ProjectInput& input, const CancellationToken& cancel) const {
    return decode<CreatedProject>(m_api.send("POST", "/v1/projects", encode(input), cancel));
}

RunQueued ProjectRepository::run(const std::string& projectId, const std::optional<std::string>& role,
                                 const CancellationToken& cancel) const {
    auto path = apiPath("/v1/projects/", projectId, "/runs");
    return decode<RunQueued>(m_api.send("POST", path, encode(RunRequest{role}), cancel));
}

ProjectInput projectInput(const Project& project) {
    ProjectInput input;
    input.name = project.name;
    input.repositoryPath = project.repositoryPath;
    input.goals = project.goals.value_or(std::vector<Goal>{});
    input.roles = project.roles.value_or(std::vector<RoleAssignment>{});
    input.reservedForHuman = project.reservedForHuman.value_or(std::vector<std::string>{});
    if (project.paused.value_or(false))
        input.paused = true;
    input.limits = project.limits;
    return input;
}

ProjectInput inputPaused(const Project& project, bool paused) {
    auto input = projectInput(project);
    input.paused = paused ? std::optional<bool>(true) : std::nullopt;
    return input;
}

ProjectInput inputRemovingRole(const Project& project, const std::string& role) {
    auto input = projectInput(project);
    std::erase_if(*input.roles, [&](const RoleAssignment& assignment) { return assignment.role == role; });
    return input;
}

}
