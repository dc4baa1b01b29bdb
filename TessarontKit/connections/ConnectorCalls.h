// ConnectorCalls: the calls of the cloud service on a project's connections (the catalogue of
// suggestions, create, change, group and tool modes, confirm, refresh, remove), over the
// application's ApiClient, and the project with one connection replaced.
#pragma once

#include "TessarontKit/app/Cancellation.h"
#include "contracts/ConnectorRecords.h"
#include "contracts/ProjectRecords.h"

#include <optional>
#include <string>
#include <vector>

namespace tessaront {

class ApiClient;
class ConnectorKeys;

// Every call throws the client's failures and RecordError for an answer that does not decode,
// unchanged. Project and connector ids each go into the path as one encoded segment (ApiPath).
// Change bodies are written with their keys sorted at every level.
namespace ConnectorCalls {

// GET /v1/connector-suggestions.
ConnectorSuggestionList suggestions(const ApiClient& api, const CancellationToken& cancel = {});
// POST /v1/projects/<project>/connectors.
Connector create(const ApiClient& api, const std::string& projectId, const ConnectorInput& input,
                 const CancellationToken& cancel = {});
// PUT /v1/projects/<project>/connectors/<connector>.
Connector update(const ApiClient& api, const std::string& projectId, const std::string& connectorId,
                 const ConnectorSettings& settings, const CancellationToken& cancel = {});
// The group's new mode: {"groups": {"read_only": mode}}, or "write" for every other group.
Connector setGroupMode(const ApiClient& api, const std::string& projectId, const std::string& connectorId,
                       const ToolGroup& group, const ToolMode& mode, const CancellationToken& cancel = {});
// The tool's own mode; none sends null: the tool follows its group again.
Connector setToolMode(const ApiClient& api, const std::string& projectId, const std::string& connectorId,
                      const std::string& toolName, const std::optional<ToolMode>& mode,
                      const CancellationToken& cancel = {});
Connector confirmTool(const ApiClient& api, const std::string& projectId, const std::string& connectorId,
                      const std::string& toolName, const CancellationToken& cancel = {});
// One {"confirm": true, "name"} per name, in order; no names still sends "tools": [].
Connector confirmAllTools(const ApiClient& api, const std::string& projectId, const std::string& connectorId,
                          const std::vector<std::string>& toolNames, const CancellationToken& cancel = {});
// POST /v1/projects/<project>/connectors/<connector>/refresh.
Connector refresh(const ApiClient& api, const std::string& projectId, const std::string& connectorId,
                  const CancellationToken& cancel = {});
// DELETE /v1/projects/<project>/connectors/<connector>; any 2xx answer, whatever its body.
void remove(const ApiClient& api, const std::string& projectId, const std::string& connectorId,
            const CancellationToken& cancel = {});

// remove, then what this computer keeps for the connection (its key, allowed command and
// sign-in), so nothing of a removed connection outlives it here. A failed removal throws and
// forgets nothing. Once the service has removed it, the removal stands: a keyring that cannot
// forget (locked, absent) is no failure of the call but its words, returned; none when all went.
std::optional<std::string> removeEverywhere(const ApiClient& api, ConnectorKeys& keys, const std::string& projectId,
                                            const std::string& connectorId, const CancellationToken& cancel = {});

// The bodies, as sent.
ConnectorSettings groupModeSettings(const ToolGroup& group, const ToolMode& mode);
ConnectorSettings toolModeSettings(const std::string& toolName, const std::optional<ToolMode>& mode);
ConnectorSettings confirmSettings(const std::vector<std::string>& toolNames);

}

// A copy of project with its connectors changed: with a connector, the first one of id is
// replaced by it (or it is appended when there is none); without one, every connector of id is
// removed.
Project replacingConnector(const Project& project, const std::string& connectorId,
                           const std::optional<Connector>& connector);

}
