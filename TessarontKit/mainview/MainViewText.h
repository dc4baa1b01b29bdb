// MainViewText: the words of the main window's frame: the sidebar's header and names, the
// window's menu, and the notice its first close gives where no tray shows Tessaront.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaront::MainViewText {

// The product's name beside the mark at the top of the sidebar.
inline constexpr std::string_view productName = "Tessaront";
// What assistive technology calls the sidebar.
inline constexpr std::string_view sidebarName = "Sidebar";

// The accessible name of a section row: its title, and the count badge when the row shows one
// ("Inbox, 3").
std::string sectionRowName(std::string_view title, const std::optional<std::string>& badge);
// The accessible name of a computer's card: its name and its status line.
std::string computerCardName(std::string_view machineName, std::string_view line);

// Where no tray shows Tessaront, what the first close of its window tells, and how.
inline constexpr std::string_view closeNoticeTitle = "Tessaront keeps running";
inline constexpr std::string_view closeNoticeBody =
    "Tessaront keeps running its agents on this computer after its window closes. To open the window "
    "again, start Tessaront from the application menu; to stop the agents, choose Quit in the Tessaront menu.";
// The main window's menu and its one item, with the letters a keyboard reaches them by.
inline constexpr std::string_view applicationMenu = "&Tessaront";
inline constexpr std::string_view quitMenuItem = "&Quit";

}
