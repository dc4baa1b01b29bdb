// InboxSamples: escalations, projects, role activity and answers for the inbox's tests.
#pragma once

#include "contracts/ActivityRecords.h"
#include "contracts/EscalationRecords.h"
#include "contracts/ProjectRecords.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace tessaront::test {

inline Escalation escalation(std::string id, std::string status = "open", std::string projectId = "p1",
                             std::string role = "reviewer") {
    Escalation made;
    made.id = std::move(id);
    made.projectId = std::move(projectId);
    made.role = std::move(role);
    made.verdict = "needs a decision";
    made.question = "Merge " + made.id + "?";
    made.status = EscalationStatus(std::move(status));
    made.createdAt = "2026-03-04T12:00:00Z";
    return made;
}

inline Escalation withOptions(Escalation made, std::initializer_list<const char*> labels) {
    for (const char* label : labels)
        made.options.push_back({label, "", true, std::nullopt});
    return made;
}

inline Project project(std::string id, std::string name) {
    Project made;
    made.id = std::move(id);
    made.name = std::move(name);
    made.createdAt = "2026-01-01T00:00:00Z";
    return made;
}

inline RoleActivity roleIn(const char* state, std::string projectId = "p1") {
    RoleActivity role;
    role.projectId = std::move(projectId);
    role.role = "developer";
    role.state = RoleState(state);
    return role;
}

inline EscalationAnswer answerOf(const char* kind, std::optional<std::string> text = std::nullopt,
                                 std::optional<std::int64_t> option = std::nullopt) {
    return EscalationAnswer{EscalationAnswerKind(kind), std::move(text), option};
}

}
