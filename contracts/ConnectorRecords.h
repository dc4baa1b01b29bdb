// The connector records: connections of a project with their tool policies, the catalogue of
// suggestions, the settings patch, and the runner's pending connections and discovery reports.
#pragma once

#include "contracts/Enumerations.h"
#include "contracts/RecordCoding.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessaront {

// One entry of the catalogue of suggested connections.
struct ConnectorSuggestion {
    std::string id;
    std::string name;
    std::string description;
    ConnectorKind kind;
    std::string source;
    bool sourceIsPrefix = false;
    std::optional<std::string> sourceHint;
    std::string url;
    std::string iconUrl;

    static constexpr auto fields() {
        return std::tuple{
            field("id", &ConnectorSuggestion::id),
            field("name", &ConnectorSuggestion::name),
            field("description", &ConnectorSuggestion::description),
            field("kind", &ConnectorSuggestion::kind),
            field("source", &ConnectorSuggestion::source),
            field("sourceIsPrefix", &ConnectorSuggestion::sourceIsPrefix),
            field("sourceHint", &ConnectorSuggestion::sourceHint),
            field("url", &ConnectorSuggestion::url),
            field("iconUrl", &ConnectorSuggestion::iconUrl)
        };
    }
};

// The catalogue of suggested connections, in the order to show.
struct ConnectorSuggestionList {
    std::vector<ConnectorSuggestion> suggestions;

    static constexpr auto fields() { return std::tuple{field("suggestions", &ConnectorSuggestionList::suggestions)}; }
};

// The body that adds a connection to a project.
struct ConnectorInput {
    std::string name;
    ConnectorKind kind;
    std::string source;

    static constexpr auto fields() {
        return std::tuple{
            field("name", &ConnectorInput::name),
            field("kind", &ConnectorInput::kind),
            field("source", &ConnectorInput::source)
        };
    }
};

// A change of one tool. Every field but `name` is a patch: none leaves the setting unchanged,
// null clears it, a value sets it.
struct ToolSettings {
    std::string name;
    std::optional<JSONNullable<ToolMode>> mode;
    std::optional<bool> confirm;
    std::optional<JSONNullable<std::int64_t>> dailyLimit;

    static constexpr auto fields() {
        return std::tuple{
            field("name", &ToolSettings::name),
            field("mode", &ToolSettings::mode),
            field("confirm", &ToolSettings::confirm),
            field("dailyLimit", &ToolSettings::dailyLimit)
        };
    }
};

// New modes of the tool groups, under the keys "read_only" and "write".
struct ConnectorSettingsGroups {
    std::optional<ToolMode> readOnly;
    std::optional<ToolMode> write;

    static constexpr auto fields() {
        return std::tuple{
            field("read_only", &ConnectorSettingsGroups::readOnly),
            field("write", &ConnectorSettingsGroups::write)
        };
    }
};

// The body that changes a connection; a field left none leaves that part unchanged.
struct ConnectorSettings {
    std::optional<std::string> name;
    std::optional<std::string> source;
    std::optional<ConnectorSettingsGroups> groups;
    std::optional<std::vector<ToolSettings>> tools;

    static constexpr auto fields() {
        return std::tuple{
            field("name", &ConnectorSettings::name),
            field("source", &ConnectorSettings::source),
            field("groups", &ConnectorSettings::groups),
            field("tools", &ConnectorSettings::tools)
        };
    }
};

// One tool of a connection as the service keeps it; no `mode` means it follows its group.
struct ConnectorToolPolicy {
    std::string name;
    std::optional<std::string> description;
    ToolGroup group;
    std::string fingerprint;
    std::optional<ToolMode> mode;
    std::optional<std::string> confirmedFingerprint;
    std::optional<std::int64_t> dailyLimit;
    ToolMode effectiveMode;
    ToolState state;
    std::optional<ConnectorToolPolicyRisk> risk;

    static constexpr auto fields() {
        return std::tuple{
            field("name", &ConnectorToolPolicy::name),
            field("description", &ConnectorToolPolicy::description),
            field("group", &ConnectorToolPolicy::group),
            field("fingerprint", &ConnectorToolPolicy::fingerprint),
            field("mode", &ConnectorToolPolicy::mode),
            field("confirmedFingerprint", &ConnectorToolPolicy::confirmedFingerprint),
            field("dailyLimit", &ConnectorToolPolicy::dailyLimit),
            field("effectiveMode", &ConnectorToolPolicy::effectiveMode),
            field("state", &ConnectorToolPolicy::state),
            field("risk", &ConnectorToolPolicy::risk)
        };
    }
};

// The modes of a connection's two tool groups, under the keys "read_only" and "write".
struct ConnectorGroups {
    ToolMode readOnly;
    ToolMode write;

    static constexpr auto fields() {
        return std::tuple{
            field("read_only", &ConnectorGroups::readOnly),
            field("write", &ConnectorGroups::write)
        };
    }
};

// One connection of a project.
struct Connector {
    std::string id;
    std::string name;
    ConnectorKind kind;
    std::string source;
    ConnectorStatus status;
    std::optional<std::string> message;
    std::optional<std::string> refreshedAt;
    ConnectorGroups groups;
    std::vector<ConnectorToolPolicy> tools;

    static constexpr auto fields() {
        return std::tuple{
            field("id", &Connector::id),
            field("name", &Connector::name),
            field("kind", &Connector::kind),
            field("source", &Connector::source),
            field("status", &Connector::status),
            field("message", &Connector::message),
            field("refreshedAt", &Connector::refreshedAt),
            field("groups", &Connector::groups),
            field("tools", &Connector::tools)
        };
    }
};

// One connection whose tools the runner is to read.
struct PendingConnector {
    std::string projectId;
    std::string id;
    ConnectorKind kind;
    std::string source;

    static constexpr auto fields() {
        return std::tuple{
            field("projectId", &PendingConnector::projectId),
            field("id", &PendingConnector::id),
            field("kind", &PendingConnector::kind),
            field("source", &PendingConnector::source)
        };
    }
};

// The connections whose tools the runner is to read, handled in this order.
struct PendingConnectorList {
    std::vector<PendingConnector> connectors;

    static constexpr auto fields() { return std::tuple{field("connectors", &PendingConnectorList::connectors)}; }
};

// One tool found by the runner; `description` is left out when empty.
struct DiscoveredTool {
    std::string name;
    std::optional<std::string> description;
    ToolGroup group;
    std::string fingerprint;

    static constexpr auto fields() {
        return std::tuple{
            field("name", &DiscoveredTool::name),
            field("description", &DiscoveredTool::description),
            field("group", &DiscoveredTool::group),
            field("fingerprint", &DiscoveredTool::fingerprint)
        };
    }
};

// The runner's tools report for one connection; exactly one field is set.
struct ConnectorDiscovery {
    std::optional<bool> signIn;
    std::optional<std::vector<DiscoveredTool>> tools;
    std::optional<std::string> error;

    static constexpr auto fields() {
        return std::tuple{
            field("signIn", &ConnectorDiscovery::signIn),
            field("tools", &ConnectorDiscovery::tools),
            field("error", &ConnectorDiscovery::error)
        };
    }
};

}
