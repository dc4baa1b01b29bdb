// AppIcon: the application's icon, the mark on a dark rounded tile. It is drawn here at any size
// (the icon theme's PNG files in resources/icons are drawn from this, by tessaront-icons), and the
// windows take it from the files installed beside the executable.
#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

#include <array>
#include <filesystem>

namespace tessaront::AppIcon {

// The sizes of the icon theme's PNG files, in pixels.
inline constexpr std::array<int, 9> sizes{16, 22, 24, 32, 48, 64, 128, 256, 512};
// The name of the icon in the theme, as the desktop entry gives it.
inline constexpr const char* name = "tessaront";

// The icon size by size pixels, transparent around the tile.
QImage draw(int size);

// The icon theme's folder beside an executable's bin/: share/icons/hicolor.
std::filesystem::path themeFolderBeside(const std::filesystem::path& executable);

// The icon of the application's windows: the files of the theme folder beside the running
// executable, else the desktop's icon theme by name.
QIcon icon();

// The icon a notification names: the file URI of a picture in the theme folder beside the running
// executable, which every notification server can read (few look into a theme folder of a user's
// own), else the icon's name in the desktop's theme.
QString notificationIcon();

}
