// The project and role records: a project's settings as the application sends them, the stored
// project, and the request to start runs now.
#pragma once

#include "contracts/ConnectorRecords.h"
#include "contracts/Enumerations.h"
#include "contracts/RecordCoding.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessaront {

// One goal of a project; `deadline` is a calendar date as yyyy-MM-dd.
struct Goal {
    std::string text;
    std::optional<std::string> metric;
    std::optional<double> target;
    std::optional<std::string> deadline;

    static constexpr auto fields() {
        return std::tuple{
            field("text", &Goal::text),
            field("metric", &Goal::metric),
            field("target", &Goal::target),
            field("deadline", &Goal::deadline)
        };
    }
};

// One role of the project's team; with neither `every` nor `on` it runs only by hand.
struct RoleAssignment {
    std::string role;
    std::optional<std::string> every;
    std::optional<std::vector<std::string>> on;
    std::optional<AutonomyLevel> autonomy;
    std::optional<Executor> executor;
    std::optional<std::string> instructions;

    static constexpr auto fields() {
        return std::tuple{
            field("role", &RoleAssignment::role),
            field("every", &RoleAssignment::every),
            field("on", &RoleAssignment::on),
            field("autonomy", &RoleAssignment::autonomy),
            field("executor", &RoleAssignment::executor),
            field("instructions", &RoleAssignment::instructions)
        };
    }
};

// The project's limits on runs.
struct ProjectLimits {
    std::optional<std::int64_t> runsPerDay;
    std::optional<std::int64_t> parallelRuns;

    static constexpr auto fields() {
        return std::tuple{
            field("runsPerDay", &ProjectLimits::runsPerDay),
            field("parallelRuns", &ProjectLimits::parallelRuns)
        };
    }
};

// A project's whole settings as the application sends them when creating or updating it.
struct ProjectInput {
    std::string name;
    std::optional<std::string> repositoryPath;
    std::optional<std::vector<Goal>> goals;
    std::optional<std::vector<RoleAssignment>> roles;
    std::optional<std::vector<std::string>> reservedForHuman;
    std::optional<bool> paused;
    std::optional<ProjectLimits> limits;

    static constexpr auto fields() {
        return std::tuple{
            field("name", &ProjectInput::name),
            field("repositoryPath", &ProjectInput::repositoryPath),
            field("goals", &ProjectInput::goals),
            field("roles", &ProjectInput::roles),
            field("reservedForHuman", &ProjectInput::reservedForHuman),
            field("paused", &ProjectInput::paused),
            field("limits", &ProjectInput::limits)
        };
    }
};

// A stored project as the service returns it.
struct Project {
    std::string name;
    std::optional<std::string> repositoryPath;
    std::optional<std::vector<Goal>> goals;
    std::optional<std::vector<RoleAssignment>> roles;
    std::optional<std::vector<std::string>> reservedForHuman;
    std::optional<bool> paused;
    std::optional<ProjectLimits> limits;
    std::string id;
    std::string createdAt;
    std::vector<Connector> connectors;

    static constexpr auto fields() {
        return std::tuple{
            field("name", &Project::name),
            field("repositoryPath", &Project::repositoryPath),
            field("goals", &Project::goals),
            field("roles", &Project::roles),
            field("reservedForHuman", &Project::reservedForHuman),
            field("paused", &Project::paused),
            field("limits", &Project::limits),
            field("id", &Project::id),
            field("createdAt", &Project::createdAt),
            field("connectors", &Project::connectors)
        };
    }
};

// The answer to creating a project: the stored project and, only here, its webhook secret.
struct CreatedProject {
    std::string name;
    std::optional<std::string> repositoryPath;
    std::optional<std::vector<Goal>> goals;
    std::optional<std::vector<RoleAssignment>> roles;
    std::optional<std::vector<std::string>> reservedForHuman;
    std::optional<bool> paused;
    std::optional<ProjectLimits> limits;
    std::string id;
    std::string createdAt;
    std::vector<Connector> connectors;
    std::string webhookSecret;

    static constexpr auto fields() {
        return std::tuple{
            field("name", &CreatedProject::name),
            field("repositoryPath", &CreatedProject::repositoryPath),
            field("goals", &CreatedProject::goals),
            field("roles", &CreatedProject::roles),
            field("reservedForHuman", &CreatedProject::reservedForHuman),
            field("paused", &CreatedProject::paused),
            field("limits", &CreatedProject::limits),
            field("id", &CreatedProject::id),
            field("createdAt", &CreatedProject::createdAt),
            field("connectors", &CreatedProject::connectors),
            field("webhookSecret", &CreatedProject::webhookSecret)
        };
    }
};

// The body that starts runs now; without `role` it is the empty object.
struct RunRequest {
    std::optional<std::string> role;

    static constexpr auto fields() { return std::tuple{field("role", &RunRequest::role)}; }
};

// The ids of the jobs a run request queued.
struct RunQueued {
    std::vector<std::string> jobs;

    static constexpr auto fields() { return std::tuple{field("jobs", &RunQueued::jobs)}; }
};

}
