// Connections, tools and suggestions the connection tests build their cases from.
#pragma once

#include "contracts/ConnectorRecords.h"
#include "contracts/ProjectRecords.h"

#include <string>
#include <utility>
#include <vector>

namespace tessaront::test {

// Builds records in which a case names only the fields it cares about and the rest get fixed
// values. Tests repeat some of those values in their expectations, such as the connector name
// Billing in the sign-in text, so changing one here changes what they must expect.
inline ConnectorToolPolicy tool(std::string name, ToolGroup group, ToolState state = ToolState::confirmed,
                                ToolMode effective = ToolMode::needsApproval) {
    ConnectorToolPolicy policy;
    policy.name = std::move(name);
    policy.group = std::move(group);
    // Reads the name from the policy, because the argument has already been moved from;
    // tool("list", ...) gets the fingerprint f-list.
    policy.fingerprint = "f-" + policy.name;
    policy.effectiveMode = std::move(effective);
    policy.state = std::move(state);
    return policy;
}

inline Connector connector(std::string id, ConnectorKind kind, std::string source,
                           ConnectorStatus status = ConnectorStatus::ready, std::vector<ConnectorToolPolicy> tools = {}) {
    Connector made;
    made.id = std::move(id);
    made.name = "Billing";
    made.kind = std::move(kind);
    made.source = std::move(source);
    made.status = std::move(status);
    // The read-only group's mode comes first, then the write group's.
    made.groups = {ToolMode::alwaysAllow, ToolMode::needsApproval};
    made.tools = std::move(tools);
    return made;
}

inline ConnectorSuggestion suggestion(std::string id, ConnectorKind kind, std::string source, bool prefix = false) {
    ConnectorSuggestion made;
    // Copied, not moved, since the lines below still build texts and addresses from id.
    made.id = id;
    made.name = "Name " + id;
    made.description = "Description of " + id;
    made.kind = std::move(kind);
    made.source = std::move(source);
    // True means that the source is only a beginning, which the person has to complete before
    // connecting.
    made.sourceIsPrefix = prefix;
    made.url = "https://example.com/" + id;
    made.iconUrl = "https://example.com/" + id + ".png";
    return made;
}

inline Project projectWith(std::string id, std::vector<Connector> connectors) {
    Project project;
    project.id = std::move(id);
    project.name = "Shop";
    project.createdAt = "2026-01-01T00:00:00Z";
    project.connectors = std::move(connectors);
    return project;
}

}
