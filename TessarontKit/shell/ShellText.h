// ShellText: the words of the main window's frame (the sidebar's header and names, and the page
// of a section that comes later) and of the tray's popup.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessaront {
struct ToolCallRequest;
}

namespace tessaront::ShellText {

// The product's name beside the mark at the top of the sidebar.
inline constexpr std::string_view productName = "Tessaront";
// What assistive technology calls the sidebar.
inline constexpr std::string_view sidebarName = "Sidebar";

// The accessible name of a section row: its title, and the count badge when the row shows one
// ("Inbox, 3").
std::string sectionRowName(std::string_view title, const std::optional<std::string>& badge);
// The accessible name of a computer's card: its name and its status line.
std::string computerCardName(std::string_view machineName, std::string_view line);
// The line below the title of a section's page that comes later: "Journal comes in a later version."
std::string comesLater(std::string_view title);

// Where no tray shows Tessaront, what the first close of its window tells, and how.
inline constexpr std::string_view closeNoticeTitle = "Tessaront keeps running";
inline constexpr std::string_view closeNoticeBody =
    "Tessaront keeps running its agents on this computer after its window closes. To open the window "
    "again, start Tessaront from the application menu; to stop the agents, choose Quit in the Tessaront menu.";
// The main window's menu and its one item, with the letters a keyboard reaches them by.
inline constexpr std::string_view applicationMenu = "&Tessaront";
inline constexpr std::string_view quitMenuItem = "&Quit";

// The tray popup's header while nobody is signed in.
inline constexpr std::string_view traySignedOutTitle = "Sign in to see what needs you";
// The settings menu: its button's name and its items.
inline constexpr std::string_view settingsMenuName = "Settings";
inline constexpr std::string_view settingsItem = "Settings…";
inline constexpr std::string_view quitItem = "Quit Tessaront";
inline constexpr std::string_view openTessaront = "Open Tessaront";
// A card's buttons.
inline constexpr std::string_view approve = "Approve";
inline constexpr std::string_view reject = "Reject";
inline constexpr std::string_view open = "Open";
// What the tray calls its icon and its popup.
inline constexpr std::string_view trayPopupName = "Tessaront tray";
// "Runner online", "Runner online · 1 run", "Runner online · <n> runs", "Runner offline".
std::string runnerStatus(bool online, std::int64_t runs);
// What Approve lets through for a held tool call: "Approve lets the agent call <tool> on
// <server>." (the connection's name, its id where it has none).
std::string heldCallLine(const ToolCallRequest& call);
// The accessible name of a popup card: its source and its verdict ("Reviewer · Shop: Merge?").
std::string trayCardName(std::string_view source, std::string_view verdict);
// The tray icon's tool tip: the product's name and, from 1 on, the open count.
std::string trayToolTip(std::int64_t count);

}
