// ConnectionText: the words, colours and small derived facts the connection screens show for a
// connection, its kind, its tools and their modes. Pure functions of the wire records and of the
// name of the computer that runs the agents.
#pragma once

#include "TessarontKit/service/Timestamps.h"
#include "contracts/ConnectorRecords.h"

#include <cstddef>
#include <optional>
#include <string>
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

}
