/*
 * Turns each operation on a project's connections into one API request: a path is built from
 * encoded ids, a settings value becomes the body, and the answer is decoded back into a record.
 * The mode and confirm calls differ only in the settings they build; they all go out through
 * update, so path, method and key order are decided in one place. Removal can go on to clear the
 * keys stored on this computer, which happens only after the service has answered. The last
 * function sends nothing and edits a copy of a project in memory.
 */
#include "TessarontKit/connections/ConnectorCalls.h"

#include "TessarontKit/connections/ConnectionText.h"
#include "TessarontKit/connections/ConnectorKeys.h"
#include "TessarontKit/service/ApiClient.h"
#include "TessarontKit/service/ApiPath.h"
#include "contracts/RecordCoding.h"
#include "foundation/ErrorText.h"

#include <algorithm>

namespace tessaront::ConnectorCalls {

namespace {

// Base of every path that belongs to a project. Project p1 gives /v1/projects/p1/connectors;
// connectorPath adds c2 to reach /v1/projects/p1/connectors/c2, and refresh adds one more fixed
// segment to that.
ApiPath connectorsPath(const std::string& projectId) {
    return ApiPath("/v1/projects").id(projectId).fixed("connectors");
}

ApiPath connectorPath(const std::string& projectId, const std::string& connectorId) {
    return connectorsPath(projectId).id(connectorId);
}

}

ConnectorSuggestionList suggestions(const ApiClient& api, const CancellationToken& cancel) {
    return decode<ConnectorSuggestionList>(api.send("GET", "/v1/connector-suggestions", std::nullopt, cancel));
}

Connector create(const ApiClient& api, const std::string& projectId, const ConnectorInput& input,
                 const CancellationToken& cancel) {
    auto path = connectorsPath(projectId).text();
    // Encoded with the default key order, unlike the body in update, which asks for sorted keys.
    return decode<Connector>(api.send("POST", path, encode(input), cancel));
}

Connector update(const ApiClient& api, const std::string& projectId, const std::string& connectorId,
                 const ConnectorSettings& settings, const CancellationToken& cancel) {
    auto path = connectorPath(projectId, connectorId).text();
    return decode<Connector>(api.send("PUT", path, encode(settings, KeyOrder::sorted), cancel));
}

// Sets one of the two groups and leaves the other unassigned, so the body speaks only of the group
// being changed.
ConnectorSettings groupModeSettings(const ToolGroup& group, const ToolMode& mode) {
    ConnectorSettingsGroups groups;
    if (group == ToolGroup::readOnly)
        groups.readOnly = mode;
    else
        groups.write = mode;
    ConnectorSettings settings;
    settings.groups = groups;
    return settings;
}

ConnectorSettings toolModeSettings(const std::string& toolName, const std::optional<ToolMode>& mode) {
    ToolSettings tool;
    tool.name = toolName;
    // An empty JSONNullable is assigned even when there is no mode. Leaving the field untouched,
    // as confirmSettings does, would omit it from the body instead of sending the null that resets
    // the tool.
    tool.mode = mode ? JSONNullable<ToolMode>(*mode) : JSONNullable<ToolMode>();
    ConnectorSettings settings;
    settings.tools = std::vector<ToolSettings>{tool};
    return settings;
}

ConnectorSettings confirmSettings(const std::vector<std::string>& toolNames) {
    std::vector<ToolSettings> tools;
    for (const auto& name : toolNames) {
        ToolSettings tool;
        tool.name = name;
        tool.confirm = true;
        tools.push_back(tool);
    }
    ConnectorSettings settings;
    // Assigned outside the loop, so the list is present even when toolNames is empty.
    settings.tools = tools;
    return settings;
}

Connector setGroupMode(const ApiClient& api, const std::string& projectId, const std::string& connectorId,
                       const ToolGroup& group, const ToolMode& mode, const CancellationToken& cancel) {
    return update(api, projectId, connectorId, groupModeSettings(group, mode), cancel);
}

Connector setToolMode(const ApiClient& api, const std::string& projectId, const std::string& connectorId,
                      const std::string& toolName, const std::optional<ToolMode>& mode,
                      const CancellationToken& cancel) {
    return update(api, projectId, connectorId, toolModeSettings(toolName, mode), cancel);
}

Connector confirmTool(const ApiClient& api, const std::string& projectId, const std::string& connectorId,
                      const std::string& toolName, const CancellationToken& cancel) {
    // The braces make a vector of one name, so a single tool and a whole list share the same body
    // builder.
    return update(api, projectId, connectorId, confirmSettings({toolName}), cancel);
}

Connector confirmAllTools(const ApiClient& api, const std::string& projectId, const std::string& connectorId,
                          const std::vector<std::string>& toolNames, const CancellationToken& cancel) {
    return update(api, projectId, connectorId, confirmSettings(toolNames), cancel);
}

Connector refresh(const ApiClient& api, const std::string& projectId, const std::string& connectorId,
                  const CancellationToken& cancel) {
    auto path = connectorPath(projectId, connectorId).fixed("refresh").text();
    return decode<Connector>(api.send("POST", path, std::nullopt, cancel));
}

void remove(const ApiClient& api, const std::string& projectId, const std::string& connectorId,
            const CancellationToken& cancel) {
    auto path = connectorPath(projectId, connectorId).text();
    // The answer is dropped without decoding, so an empty or unexpected body cannot fail the
    // removal.
    api.send("DELETE", path, std::nullopt, cancel);
}

std::optional<std::string> removeEverywhere(const ApiClient& api, ConnectorKeys& keys, const std::string& projectId,
                                            const std::string& connectorId, const CancellationToken& cancel) {
    // Stays outside the try block: a failure here must reach the caller as an exception and must
    // leave before forget runs. Inside it, a refused removal would be reported as a key that was
    // not forgotten.
    remove(api, projectId, connectorId, cancel);
    try {
        keys.forget(connectorId);
        return std::nullopt;
    } catch (const std::exception& error) {
        return ConnectionText::keyNotForgotten(shortErrorText(error));
    }
}

}

namespace tessaront {

Project replacingConnector(const Project& project, const std::string& connectorId,
                           const std::optional<Connector>& connector) {
    Project changed = project;
    auto& list = changed.connectors;
    if (!connector) {
        std::erase_if(list, [&](const Connector& each) { return each.id == connectorId; });
        return changed;
    }
    auto found = std::find_if(list.begin(), list.end(), [&](const Connector& each) { return each.id == connectorId; });
    // Replacing in place keeps the connection's position in the list; an unknown id goes to the
    // end. With ids a, b, c, replacing b leaves the order as it was, while passing d yields a, b,
    // c, d.
    if (found == list.end())
        list.push_back(*connector);
    else
        *found = *connector;
    return changed;
}

}
