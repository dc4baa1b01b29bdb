// ConnectionText: the words, colours and small derived facts the connection screens show for a
// connection, its kind, its tools and their modes. Pure functions of the wire records and of the
// name of the computer that runs the agents.
#pragma once

#include "TessarontKit/service/Timestamps.h"
#include "contracts/ConnectorRecords.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaront::ConnectionText {

// Where "the computer" is named and the screen knows none.
inline constexpr std::string_view yourComputer = "your computer";

// The computer's name, or "your computer".
std::string computerName(const std::optional<std::string>& computer);

// Kind texts; an unlisted kind gives its raw value for title and chip, "Source" as label, an
// empty note and placeholder, and the REST hint.
std::string kindTitle(const ConnectorKind& kind);
std::string kindChip(const ConnectorKind& kind);
std::string sourceLabel(const ConnectorKind& kind);
std::string sourceNote(const ConnectorKind& kind);
std::string sourceHint(const ConnectorKind& kind, const std::string& computer);
std::string sourcePlaceholder(const ConnectorKind& kind);

// "Always allowed", "Blocked", and "Needs approval" for every other mode.
std::string modeLabel(const ToolMode& mode);
// The modes a mode menu offers, in their fixed order.
const std::vector<ToolMode>& modeChoices();

// The colour a shown mode or status is drawn in, by name; the screens map it to the palette.
enum class Tone { success, warning, danger };
// success for "always_allow", danger for "blocked", warning for any other mode.
Tone modeTone(const ToolMode& mode);
// warning while pending or waiting for a sign-in, danger when failed, success otherwise.
Tone statusTone(const Connector& connector);

// "Reading tools…", "Sign in needed", "Could not read tools", else the count of tools
// ("tool" for MCP, "operation" for every other kind).
std::string statusText(const Connector& connector);
// The kind's title and where the connection stands; a ready connection's last refresh of its
// tools as long ago as of now in zone ("tools refreshed 5 min ago"), its date when it reads as no
// time.
std::string summary(const Connector& connector, const std::optional<std::string>& computer, Instant now,
                    const date::time_zone& zone);

ToolMode groupMode(const Connector& connector, const ToolGroup& group);
// The connection's tools of group, in its order.
std::vector<ConnectorToolPolicy> groupTools(const Connector& connector, const ToolGroup& group);
// Those of them that are not confirmed.
std::vector<ConnectorToolPolicy> groupToolsToConfirm(const Connector& connector, const ToolGroup& group);

// An MCP connection whose source is no web address: a command that this computer starts. The
// same rule as the runner's (connectionWebURL), so the card and the runner never disagree.
bool runsCommand(const Connector& connector);
// An MCP connection reached by address.
bool isURLServer(const Connector& connector);

bool needsConfirm(const ConnectorToolPolicy& tool);
// "New · confirm", "Changed · confirm", "Risk check", or none.
std::optional<std::string> badge(const ConnectorToolPolicy& tool);

// "5 tools · 2 wait for you to confirm them".
std::string toolsLine(std::size_t tools, std::size_t waiting);

struct TitledText {
    std::string title;
    std::string text;
};
// What the runner card says when another computer has to sign in.
TitledText signInElsewhereText(const Connector& connector, const std::optional<std::string>& computer);

// The message line after a removal the service made while this computer's keyring could not
// forget the connection's key, with the keyring's own sentence why.
std::string keyNotForgotten(std::string_view why);

// The fixed words of the connections tab, its detail and runner card, and the add and edit sheets.
inline constexpr std::string_view edit = "Edit";
inline constexpr std::string_view refreshTools = "Refresh tools";
inline constexpr std::string_view remove = "Remove";
// "Confirm all <n>": a group's button for the tools that wait to be confirmed.
std::string confirmAll(std::size_t waiting);
// The add sheet's explanation box for a suggestion: "<computer> signs in to <name>", what
// happens after the connect, and that the sign-in stays on the computer.
std::string signsInTo(std::string_view computer, std::string_view name);
std::string signInExplanation(std::string_view computer, std::string_view name);
std::string signInStays(std::string_view computer);
// The box for a connection of the person's own: "<computer> reads the schema", what the runner
// lists for the kind (which methods need approval is a fact of REST operations only), and that a
// key is entered next on the computer.
std::string readsTheSchema(std::string_view computer);
std::string schemaExplanation(const ConnectorKind& kind);
std::string keyComesNext(std::string_view computer);
// The edit sheet's box title: "<computer> reads the tools again".
std::string readsTheToolsAgain(std::string_view computer);
inline constexpr std::string_view nameField = "Name";
inline constexpr std::string_view namePlaceholder = "Billing API";
inline constexpr std::string_view sourceField = "Source";
inline constexpr std::string_view openSitePrefix = "Open ";
inline constexpr std::string_view openSiteSuffix = "\u2019s site";
inline constexpr std::string_view addConnection = "Add connection";
inline constexpr std::string_view suggested = "Suggested";
inline constexpr std::string_view connect = "Connect";
inline constexpr std::string_view guardNote = "agents reach it only through the guard";
inline constexpr std::string_view connecting = "Connecting\u2026";
inline constexpr std::string_view editConnection = "Edit connection";
inline constexpr std::string_view modesStay = "Modes you set stay with tools of the same name.";
inline constexpr std::string_view followGroup = "Follow the group";
inline constexpr std::string_view connectionsName = "Connections";
inline constexpr std::string_view connectionListName = "Connection list";
inline constexpr std::string_view detailName = "Connection detail";
inline constexpr std::string_view readOnlyGroup = "Read-only";
inline constexpr std::string_view writeGroup = "Write & delete";
inline constexpr std::string_view confirmTool = "Confirm the tool as it is described now";
inline constexpr std::string_view modeSuffix = " mode";
inline constexpr std::string_view toolsSuffix = " tools";
inline constexpr std::string_view runnerCardName = "Runner card";
inline constexpr std::string_view commandName = "Command";
inline constexpr std::string_view keyField = "Key";
inline constexpr std::string_view headerField = "Header";
inline constexpr std::string_view headerPlaceholder = "Authorization: Bearer";
inline constexpr std::string_view headerHint = "Or a header that takes the key as is, such as X-Api-Key";
inline constexpr std::string_view envField = "Environment variable";
inline constexpr std::string_view envPlaceholder = "ACME_API_KEY";
inline constexpr std::string_view envHint = "The name the server expects, from its documentation";
inline constexpr std::string_view scrollCommandFirst = "Scroll through the whole command first";
inline constexpr std::string_view noConnections =
    "No connections yet. Agents reach a service only through a connection, "
    "and only with the modes you set.";
inline constexpr std::string_view newAddressNote =
    "After you save a new address, the runner reads the tools from it, and the "
    "server may ask you to sign in again. Every tool waits for you to confirm it again.";
inline constexpr std::string_view changedToolNote =
    "A new tool or a changed description goes back to Needs approval "
    "until you confirm it.";

}
