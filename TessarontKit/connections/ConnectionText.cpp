/*
 * Maps a connection's kind, status, groups and tools to shown words, tones and lists, without
 * changing the records. The choices by kind, mode and status are chains of comparisons with a last
 * return for values not named, so an unlisted value still gets an answer. Functions that take the
 * computer as an optional put it through computerName; those that take it as plain text use it as
 * given. Longer texts are built from shared pieces: counted for plurals, middleDot between parts,
 * and needsConfirm for what waits.
 */
#include "TessarontKit/connections/ConnectionText.h"

#include "TessarontRunner/connectors/KeyHeaders.h"

namespace tessaront::ConnectionText {

namespace {

const std::string middleDot = " \u00B7 ";

// Only a count of one leaves out the "s": 0 gives "0 tools", 1 gives "1 tool". The noun has to be
// one whose plural just adds an "s".
std::string counted(std::size_t count, std::string_view noun) {
    return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

}

std::string computerName(const std::optional<std::string>& computer) {
    // Only an absent name falls back; a name that is present but empty is returned empty.
    return computer ? *computer : std::string(yourComputer);
}

std::string kindTitle(const ConnectorKind& kind) {
    if (kind == ConnectorKind::mcp)
        return "MCP server";
    if (kind == ConnectorKind::rest)
        return "REST API";
    if (kind == ConnectorKind::graphql)
        return "GraphQL API";
    return kind.rawValue();
}

std::string kindChip(const ConnectorKind& kind) {
    if (kind == ConnectorKind::mcp)
        return "MCP";
    if (kind == ConnectorKind::rest)
        return "REST";
    if (kind == ConnectorKind::graphql)
        return "GraphQL";
    return kind.rawValue();
}

std::string sourceLabel(const ConnectorKind& kind) {
    if (kind == ConnectorKind::mcp)
        return "Server";
    if (kind == ConnectorKind::rest)
        return "OpenAPI schema";
    if (kind == ConnectorKind::graphql)
        return "GraphQL endpoint or schema";
    return "Source";
}

std::string sourceNote(const ConnectorKind& kind) {
    if (kind == ConnectorKind::mcp)
        return "Tools come from the server";
    if (kind == ConnectorKind::rest)
        return "From an OpenAPI schema";
    if (kind == ConnectorKind::graphql)
        return "From the GraphQL schema";
    return {};
}

std::string sourceHint(const ConnectorKind& kind, const std::string& computer) {
    if (kind == ConnectorKind::mcp)
        return "A URL, or the command that starts it on " + computer;
    if (kind == ConnectorKind::graphql)
        return "The endpoint URL, or a schema file on " + computer;
    // REST and unlisted kinds share this last line, so REST needs no branch of its own.
    return "A URL, or a file path on " + computer;
}

std::string sourcePlaceholder(const ConnectorKind& kind) {
    if (kind == ConnectorKind::mcp)
        return "https://mcp.example.com/mcp";
    if (kind == ConnectorKind::rest)
        return "https://api.example.com/openapi.json";
    if (kind == ConnectorKind::graphql)
        return "https://api.example.com/graphql";
    return {};
}

std::string modeLabel(const ToolMode& mode) {
    if (mode == ToolMode::alwaysAllow)
        return "Always allowed";
    if (mode == ToolMode::blocked)
        return "Blocked";
    // A mode not named above reads as needing approval, never as allowed. modeTone falls back to
    // warning for the same modes, so word and colour agree; change the two together.
    return "Needs approval";
}

const std::vector<ToolMode>& modeChoices() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::vector<ToolMode> choices = ToolMode::allCases();
    return choices;
}

Tone modeTone(const ToolMode& mode) {
    if (mode == ToolMode::alwaysAllow)
        return Tone::success;
    if (mode == ToolMode::blocked)
        return Tone::danger;
    return Tone::warning;
}

Tone statusTone(const Connector& connector) {
    if (connector.status == ConnectorStatus::pending || connector.status == ConnectorStatus::signIn)
        return Tone::warning;
    if (connector.status == ConnectorStatus::failed)
        return Tone::danger;
    // Any status other than the three above counts as ready. statusText and summary split the
    // statuses the same way, so a new status needs a branch in all three.
    return Tone::success;
}

std::string statusText(const Connector& connector) {
    if (connector.status == ConnectorStatus::pending)
        return "Reading tools\u2026";
    if (connector.status == ConnectorStatus::signIn)
        return "Sign in needed";
    if (connector.status == ConnectorStatus::failed)
        return "Could not read tools";
    // A ready connection without tools reads "0 tools" or "0 operations".
    return counted(connector.tools.size(), connector.kind == ConnectorKind::mcp ? "tool" : "operation");
}

std::string summary(const Connector& connector, const std::optional<std::string>& computer, Instant now,
                    const date::time_zone& zone) {
    std::string text = kindTitle(connector.kind);
    // The status is looked at before refreshedAt, so a connection that is being read again shows
    // that it waits, not when it was last refreshed. Without a known computer, an MCP connection
    // reads "MCP server · waiting for your computer to read the tools".
    if (connector.status == ConnectorStatus::pending)
        return text + middleDot + "waiting for " + computerName(computer) + " to read the " +
               (connector.kind == ConnectorKind::mcp ? "tools" : "schema");
    if (connector.status == ConnectorStatus::signIn)
        return text + middleDot + "waiting for you to sign in";
    if (connector.status == ConnectorStatus::failed)
        return text + middleDot + "could not read the tools";
    // A ready connection without a refresh time falls through to the kind's title alone.
    if (connector.refreshedAt) {
        auto ago = relativeTime(*connector.refreshedAt, now, zone);
        // An empty relative time is replaced by the first ten characters of the timestamp, which
        // hold the date in year-month-day form. A shorter string is taken whole, since substr from
        // position 0 does not throw.
        return text + middleDot + "tools refreshed " + (ago.empty() ? connector.refreshedAt->substr(0, 10) : ago);
    }
    return text;
}

ToolMode groupMode(const Connector& connector, const ToolGroup& group) {
    // Every group other than readOnly takes the write mode.
    return group == ToolGroup::readOnly ? connector.groups.readOnly : connector.groups.write;
}

std::vector<ConnectorToolPolicy> groupTools(const Connector& connector, const ToolGroup& group) {
    // The tools are copied, so the result stays usable after the connector is replaced.
    std::vector<ConnectorToolPolicy> tools;
    for (const auto& tool : connector.tools)
        if (tool.group == group)
            tools.push_back(tool);
    return tools;
}

// Gives the tools of groupTools that needsConfirm picks, in the same order. The size of this list
// is the number that fits confirmAll.
std::vector<ConnectorToolPolicy> groupToolsToConfirm(const Connector& connector, const ToolGroup& group) {
    std::vector<ConnectorToolPolicy> tools;
    for (const auto& tool : connector.tools)
        if (tool.group == group && needsConfirm(tool))
            tools.push_back(tool);
    return tools;
}

bool runsCommand(const Connector& connector) {
    // For an MCP connection this is the exact opposite of isURLServer, as both ask
    // connectionWebURL. For other kinds both are false, so a false here does not mean that the
    // source is an address.
    return connector.kind == ConnectorKind::mcp && !connectionWebURL(connector.source);
}

bool isURLServer(const Connector& connector) {
    return connector.kind == ConnectorKind::mcp && connectionWebURL(connector.source).has_value();
}

// Tested against confirmed rather than against new and changed, so a state outside those also
// waits for the person.
bool needsConfirm(const ConnectorToolPolicy& tool) { return tool.state != ToolState::confirmed; }

std::optional<std::string> badge(const ConnectorToolPolicy& tool) {
    // The order sets which badge wins, as a tool shows only one. A new tool with a risk reads "New
    // · confirm"; the risk shows once the tool is neither new nor changed, and only while its
    // effective mode lets it run without approval.
    if (tool.state == ToolState::new_)
        return "New \u00B7 confirm";
    if (tool.state == ToolState::changed)
        return "Changed \u00B7 confirm";
    if (tool.risk && tool.effectiveMode == ToolMode::alwaysAllow)
        return "Risk check";
    return std::nullopt;
}

std::string toolsLine(std::size_t tools, std::size_t waiting) {
    std::string line = counted(tools, "tool");
    // With nothing waiting the line ends after the count. Otherwise verb and pronoun follow the
    // waiting number, not the total: 5 tools with 1 waiting gives "5 tools · 1 waits for you to
    // confirm it".
    if (waiting == 0)
        return line;
    return line + middleDot + std::to_string(waiting) + (waiting == 1 ? " waits" : " wait") +
           " for you to confirm " + (waiting == 1 ? "it" : "them");
}

TitledText signInElsewhereText(const Connector& connector, const std::optional<std::string>& computer) {
    // The name is resolved once because title and text both use it; without one the title reads
    // "Sign in on your computer".
    auto name = computerName(computer);
    return {"Sign in on " + name, "Open Tessaront on " + name + " and choose Sign in to " + connector.name +
                                      " there. The sign-in stays on that computer: the cloud never sees it."};
}

std::string keyNotForgotten(std::string_view why) {
    // why is added as it stands after a space, so it should be a full sentence with its own full
    // stop.
    return "The connection was removed, but its key is still in the keyring on this computer. " + std::string(why);
}

std::string confirmAll(std::size_t waiting) { return "Confirm all " + std::to_string(waiting); }

std::string signsInTo(std::string_view computer, std::string_view name) {
    // The views are turned into strings first, because std::string has no + for a string_view
    // here. No fallback name is put in, so callers pass one that is ready to show, such as the
    // result of computerName.
    return std::string(computer) + " signs in to " + std::string(name);
}

std::string signInExplanation(std::string_view computer, std::string_view name) {
    return "After you connect, you sign in to " + std::string(name) + " once, in Tessaront on " + std::string(computer) +
           ". Then the runner lists the tools, and new ones wait for you to confirm them.";
}

std::string signInStays(std::string_view computer) {
    return "The sign-in stays on " + std::string(computer) + ". The cloud never sees it.";
}

std::string readsTheSchema(std::string_view computer) { return std::string(computer) + " reads the schema"; }

std::string schemaExplanation(const ConnectorKind& kind) {
    // REST returns here with its sentence about HTTP methods, so the choice below only separates
    // MCP, which has "tools", from GraphQL and unlisted kinds, which have "operations".
    if (kind == ConnectorKind::rest)
        return "After you connect, the runner lists the operations. GET is always allowed, POST, PUT, PATCH and DELETE "
               "need approval, and every new tool waits for you to confirm it.";
    return std::string("After you connect, the runner lists the ") + (kind == ConnectorKind::mcp ? "tools" : "operations") +
           ", and every new tool waits for you to confirm it.";
}

std::string keyComesNext(std::string_view computer) {
    return "If the API needs a key, you enter it next, in Tessaront on " + std::string(computer) +
           ". The cloud never sees it.";
}

std::string readsTheToolsAgain(std::string_view computer) { return std::string(computer) + " reads the tools again"; }

}
