// ProjectPageSamples: projects as the project page's tests, the gallery and the benchmark show
// them: a team of three roles with a goal and limits, connections in each state, and the live
// activity of the roles.
#pragma once

#include "contracts/ActivityRecords.h"
#include "contracts/ProjectRecords.h"

#include <string>
#include <vector>

namespace tessaront::test {

inline Connector connectorIn(std::string id, const char* status, std::string name = "Stripe") {
    Connector made;
    made.id = std::move(id);
    made.name = std::move(name);
    made.kind = ConnectorKind::rest;
    made.source = "https://api.example.com/openapi.json";
    made.status = ConnectorStatus(status);
    made.groups = {ToolMode::alwaysAllow, ToolMode::needsApproval};
    return made;
}

// A connection with tools read-only and write tools in turn; every third one still to confirm.
inline Connector connectorWithTools(std::string id, const char* status, std::string name, int tools) {
    auto made = connectorIn(std::move(id), status, std::move(name));
    for (int i = 0; i < tools; ++i) {
        ConnectorToolPolicy tool;
        tool.name = (i % 2 ? "create_item_" : "list_items_") + std::to_string(i);
        tool.description = "Works with the items of the account, page by page.";
        tool.group = i % 2 ? ToolGroup::write : ToolGroup::readOnly;
        tool.fingerprint = std::string(64, char('a' + i % 6));
        tool.effectiveMode = i % 2 ? ToolMode::needsApproval : ToolMode::alwaysAllow;
        tool.state = i % 3 == 0 ? ToolState::new_ : ToolState::confirmed;
        made.tools.push_back(std::move(tool));
    }
    return made;
}

inline RoleAssignment assignment(std::string role, std::optional<std::string> every = std::nullopt,
                                 std::optional<AutonomyLevel> autonomy = std::nullopt) {
    RoleAssignment made;
    made.role = std::move(role);
    made.every = std::move(every);
    made.autonomy = std::move(autonomy);
    return made;
}

// "Acme App": analyst daily, developer on events with A2 and Codex, PM weekly without autonomy.
inline Project teamProject(std::string id = "p1") {
    Project made;
    made.id = std::move(id);
    made.name = "Acme App";
    made.createdAt = "2026-01-01T00:00:00Z";
    made.repositoryPath = "/home/ada/code/acme-app";
    made.goals = std::vector<Goal>{{"Get the first paying customers.", "Paying organizations, last 30 days", 10.0,
                                    "2027-03-01"}};
    auto developer = assignment("developer", std::nullopt, AutonomyLevel::a2);
    developer.on = std::vector<std::string>{"bug_report", "signup"};
    developer.executor = Executor::codex;
    developer.instructions = "Small pull requests.";
    made.roles = std::vector<RoleAssignment>{assignment("analyst", "daily 07:30", AutonomyLevel::a1), developer,
                                             assignment("pm", "weekly mon 08:00")};
    made.reservedForHuman = std::vector<std::string>{"Prices", "Hiring"};
    made.limits = ProjectLimits{30, 2};
    return made;
}

inline RoleActivity activityIn(std::string role, const char* state, std::string projectId = "p1") {
    RoleActivity made;
    made.projectId = std::move(projectId);
    made.role = std::move(role);
    made.state = RoleState(state);
    return made;
}

}
