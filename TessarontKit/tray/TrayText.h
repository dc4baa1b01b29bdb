// TrayText: the words of the tray's popup and icon: the header while nobody is signed in, the
// settings menu, the cards' buttons and names, the runner's status line and the icon's tool tip.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessaront::TrayText {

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
// The accessible name of a popup card: its source and its verdict ("Reviewer · Shop: Merge?").
std::string trayCardName(std::string_view source, std::string_view verdict);
// The tray icon's tool tip: the product's name and, from 1 on, the open count.
std::string trayToolTip(std::int64_t count);

}
