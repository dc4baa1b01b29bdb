// ShellText: the words of the main window's frame: the sidebar's header and names, and the page
// of a section that comes later.
#pragma once

#include <optional>
#include <string>
#include <string_view>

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

}
