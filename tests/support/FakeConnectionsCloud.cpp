/*
 * Answers the application's suggestion and connector calls for the loopback cloud. Each matching
 * request is logged and handled under m_mutex: a copy of the cloud's projects is fetched, changed
 * and stored back whole. New, refreshed or re-sourced connectors also enter m_pending, which is
 * handed to the cloud as a full list. The runner's tools reports collect in the cloud's snapshot
 * and change no connector until absorbDiscoveries is called. The cloud runs the route without its
 * own lock, which is why m_mutex can be held while calling back into it.
 */
#include "tests/support/FakeConnectionsCloud.h"

#include "contracts/RecordCoding.h"
#include "foundation/net/URLQuery.h"
#include "foundation/time/ISO8601.h"

#include <algorithm>
#include <set>

namespace tessaront::test {

namespace {

// Cuts the still encoded path at its slashes, starting after the leading one:
// "/v1/projects/p1/connectors" gives v1, projects, p1 and connectors. A trailing or doubled slash
// gives an empty part, which route refuses in a connector call; an empty path gives no parts.
std::vector<std::string> split(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 1;
    while (start <= path.size()) {
        auto slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// The order of the checks is the rule: an unconfirmed tool needs approval even if it has a mode of
// its own, then its own mode counts, and only then the default of its group. A confirmed read-only
// tool without a mode therefore follows groups.readOnly.
ToolMode effective(const Connector& connector, const ConnectorToolPolicy& tool) {
    if (tool.state != ToolState::confirmed)
        return ToolMode::needsApproval;
    if (tool.mode)
        return *tool.mode;
    return tool.group == ToolGroup::readOnly ? connector.groups.readOnly : connector.groups.write;
}

// effectiveMode is stored with the tool, not worked out on reading, so this has to run after a
// change to a tool's state or mode or to the group defaults, and before the connector is stored or
// sent.
void settle(Connector& connector) {
    for (auto& tool : connector.tools)
        tool.effectiveMode = effective(connector, tool);
}

}

// The route holds this, so the fake has to stay alive for as long as the cloud can still pass
// requests on.
FakeConnectionsCloud::FakeConnectionsCloud(FakeCloud& cloud) : m_cloud(cloud) {
    cloud.addUserRoutes([this](const ServerRequest& request) { return route(request); });
}

void FakeConnectionsCloud::setSuggestions(std::vector<ConnectorSuggestion> suggestions) {
    std::lock_guard lock(m_mutex);
    m_suggestions = std::move(suggestions);
}

// Returns a copy taken under the lock, because route appends to the list on the server's threads.
std::vector<FakeConnectionsCloud::Received> FakeConnectionsCloud::received() const {
    std::lock_guard lock(m_mutex);
    return m_received;
}

std::vector<std::string> FakeConnectionsCloud::refusals() const {
    std::lock_guard lock(m_mutex);
    return m_refusals;
}

std::optional<Connector> FakeConnectionsCloud::connector(const std::string& projectId,
                                                         const std::string& connectorId) const {
    for (const auto& project : m_cloud.projects())
        if (project.id == projectId)
            for (const auto& each : project.connectors)
                if (each.id == connectorId)
                    return each;
    return std::nullopt;
}

// The caller holds m_mutex; locking it again here would deadlock. The error code is the same for
// each status passed in, so a test tells refusals apart by status and message.
ServerResponse FakeConnectionsCloud::refuse(int status, std::string why) {
    m_refusals.push_back(why);
    return ServerResponse::json(status, JSON::object({{"error", JSON("bad_request")}, {"message", JSON(why)}}).text());
}

// Called with m_mutex held. Removing the old entry first keeps one entry per connector, so a
// second refresh does not queue it twice and a changed source replaces the one sent before.
void FakeConnectionsCloud::markPending(const std::string& projectId, const Connector& connector) {
    std::erase_if(m_pending, [&](const PendingConnector& p) { return p.projectId == projectId && p.id == connector.id; });
    m_pending.push_back({projectId, connector.id, connector.kind, connector.source});
    m_cloud.setPendingConnectors(m_pending);
}

// m_absorbed counts the reports already handled, so each is applied once, in order, however often
// this is called: with 3 reports and m_absorbed at 2, only the third is read. Projects are fetched
// once, changed in memory and stored after the loop.
void FakeConnectionsCloud::absorbDiscoveries() {
    auto discoveries = m_cloud.snapshot().discoveries;
    std::lock_guard lock(m_mutex);
    auto projects = m_cloud.projects();
    for (; m_absorbed < discoveries.size(); ++m_absorbed) {
        const auto& [key, body] = discoveries[m_absorbed];
        ConnectorDiscovery discovery;
        try {
            discovery = decode<ConnectorDiscovery>(body.text());
        } catch (const RecordError&) {
            // The loop still advances m_absorbed, so a report that does not decode is passed over
            // for good and leaves its connector pending.
            continue;
        }
        // The key joins the two decoded ids with "/", which either may hold: match whole pairs.
        for (auto& project : projects) {
            for (auto& connector : project.connectors) {
                if (key != project.id + "/" + connector.id)
                    continue;
                const auto& projectId = project.id;
                const auto& connectorId = connector.id;
                if (discovery.signIn) {
                    connector.status = ConnectorStatus::signIn;
                } else if (discovery.error) {
                    connector.status = ConnectorStatus::failed;
                    connector.message = discovery.error;
                } else if (discovery.tools) {
                    std::vector<ConnectorToolPolicy> tools;
                    for (const auto& found : *discovery.tools) {
                        ConnectorToolPolicy tool;
                        tool.name = found.name;
                        tool.description = found.description;
                        tool.group = found.group;
                        tool.fingerprint = found.fingerprint;
                        // A reported tool starts as new and is matched to the old one by name. It
                        // keeps its own mode, but stays confirmed only if the fingerprint is the
                        // one confirmed before. Confirmed at "a" with alwaysAllow and now reported
                        // as "b", it is new again and needs approval; confirming it brings
                        // alwaysAllow back. Tools missing from the report disappear, as the list
                        // is replaced.
                        tool.state = ToolState::new_;
                        for (const auto& old : connector.tools)
                            if (old.name == found.name) {
                                tool.mode = old.mode;
                                if (old.confirmedFingerprint == found.fingerprint) {
                                    tool.state = ToolState::confirmed;
                                    tool.confirmedFingerprint = old.confirmedFingerprint;
                                }
                            }
                        tools.push_back(tool);
                    }
                    connector.tools = tools;
                    connector.status = ConnectorStatus::ready;
                    connector.message.reset();
                    connector.refreshedAt = ISO8601::format(std::chrono::system_clock::now());
                    settle(connector);
                }
                // Any decoded report ends the wait, also one that asks for a sign-in or carries an
                // error; a refresh puts the connector back on the list.
                std::erase_if(m_pending, [&](const PendingConnector& p) {
                    return p.projectId == projectId && p.id == connectorId;
                });
            }
        }
    }
    m_cloud.setPendingConnectors(m_pending);
    m_cloud.setProjects(projects);
}

// Returns nullopt for paths that are not its own, so that the cloud can try its other routes. From
// the lock on, one call at a time reads, changes and stores the projects, so two connector calls
// cannot overwrite each other's work.
std::optional<ServerResponse> FakeConnectionsCloud::route(const ServerRequest& request) {
    bool suggestions = request.path == "/v1/connector-suggestions";
    auto parts = split(request.path);
    bool connectors = parts.size() >= 4 && parts[0] == "v1" && parts[1] == "projects" && parts[3] == "connectors";
    if (!suggestions && !connectors)
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    // Logged ahead of the checks, so refused calls show up in received() too.
    m_received.push_back({request.method, request.path, request.body});
    if (suggestions) {
        if (request.method != "GET")
            return refuse(405, "suggestions: not a GET");
        return ServerResponse::json(200, encode(ConnectorSuggestionList{m_suggestions}));
    }
    for (const auto& part : parts)
        if (part == "." || part == ".." || part.empty())
            return refuse(400, "a dot or empty segment in " + request.path);
    // Ids are decoded only after the split, so an encoded slash stays inside its id: "a%2Fb" is
    // one segment and names the project "a/b".
    auto projectId = URLQuery::percentDecoded(parts[2]);
    auto projects = m_cloud.projects();
    auto project = std::find_if(projects.begin(), projects.end(), [&](const Project& p) { return p.id == projectId; });
    if (project == projects.end())
        return refuse(404, "no project " + projectId);

    if (parts.size() == 4) {
        if (request.method != "POST")
            return refuse(405, "connectors: not a POST");
        ConnectorInput input;
        try {
            input = decode<ConnectorInput>(request.body);
        } catch (const RecordError&) {
            return refuse(400, "create body is not a ConnectorInput");
        }
        // The limit is 20 connectors per project: with 19 the call succeeds, with 20 it gets this
        // error.
        if (project->connectors.size() >= 20)
            return ServerResponse::json(400, R"({"error":"too_many_connectors"})");
        Connector made;
        // m_next only grows, so the id of a removed connector is not given out again by this fake.
        made.id = "c" + std::to_string(m_next++);
        made.name = input.name;
        made.kind = input.kind;
        made.source = input.source;
        made.status = ConnectorStatus::pending;
        made.groups = {ToolMode::alwaysAllow, ToolMode::needsApproval};
        project->connectors.push_back(made);
        m_cloud.setProjects(projects);
        markPending(projectId, made);
        return ServerResponse::json(201, encode(made));
    }
    auto connectorId = URLQuery::percentDecoded(parts[4]);
    auto found = std::find_if(project->connectors.begin(), project->connectors.end(),
                              [&](const Connector& c) { return c.id == connectorId; });
    if (found == project->connectors.end())
        return refuse(404, "no connector " + connectorId);
    // This refers into the local copy of the projects; edits reach the cloud only through
    // setProjects.
    auto& connector = *found;

    if (parts.size() == 6 && parts[5] == "refresh" && request.method == "POST") {
        // Tools and modes stay as they are, so the next report can be matched against them.
        connector.status = ConnectorStatus::pending;
        m_cloud.setProjects(projects);
        markPending(projectId, connector);
        return ServerResponse::json(200, encode(connector));
    }
    if (parts.size() != 5)
        return refuse(404, "no such connector call " + request.path);
    if (request.method == "DELETE") {
        // The erase ends the life of the element that connector refers to, so only the decoded ids
        // are used below. The pending entry goes too, or the runner would still be asked for tools
        // of a removed connector.
        project->connectors.erase(found);
        m_cloud.setProjects(projects);
        std::erase_if(m_pending, [&](const PendingConnector& p) { return p.projectId == projectId && p.id == connectorId; });
        m_cloud.setPendingConnectors(m_pending);
        return ServerResponse::json(204, "");
    }
    if (request.method != "PUT")
        return refuse(405, "connector: neither PUT nor DELETE");
    ConnectorSettings settings;
    try {
        settings = decode<ConnectorSettings>(request.body);
    } catch (const RecordError&) {
        return refuse(400, "change body is not ConnectorSettings");
    }
    if (settings.name)
        connector.name = *settings.name;
    // Sending the same source again is no change and does not make the runner look for tools anew.
    if (settings.source && *settings.source != connector.source) {
        connector.source = *settings.source;
        connector.status = ConnectorStatus::pending;
        markPending(projectId, connector);
    }
    if (settings.groups) {
        if (settings.groups->readOnly)
            connector.groups.readOnly = *settings.groups->readOnly;
        if (settings.groups->write)
            connector.groups.write = *settings.groups->write;
    }
    // Which tools clear their own mode: the record reader folds an explicit null into "absent".
    std::set<std::string> cleared;
    if (auto raw = parseJSON(request.body))
        if (auto tools = raw->member("tools"); tools && tools->arrayValue())
            for (const auto& each : *tools->arrayValue())
                if (auto mode = each.member("mode"); mode && mode->isNull())
                    if (auto name = each.member("name"); name && name->stringValue())
                        cleared.insert(*name->stringValue());
    if (settings.tools) {
        for (const auto& change : *settings.tools) {
            auto tool = std::find_if(connector.tools.begin(), connector.tools.end(),
                                     [&](const ConnectorToolPolicy& t) { return t.name == change.name; });
            if (tool == connector.tools.end())
                return refuse(400, "no tool " + change.name);
            if (change.mode)
                tool->mode = change.mode->value();
            // Runs after the mode is set, so an explicit null wins if the same name is listed
            // twice. The tool then falls back to its group's default once confirmed.
            if (cleared.contains(change.name))
                tool->mode.reset();
            // Confirming copies the current fingerprint, which later reports are compared with. A
            // false or absent confirm leaves the state alone; it does not withdraw an earlier one.
            if (change.confirm.value_or(false)) {
                tool->state = ToolState::confirmed;
                tool->confirmedFingerprint = tool->fingerprint;
            }
        }
    }
    settle(connector);
    m_cloud.setProjects(projects);
    return ServerResponse::json(200, encode(connector));
}

}
