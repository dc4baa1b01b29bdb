// XDGFolders: where the desktop's base-directory rules put our state and settings.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tessaront::XDGFolders {

// The folder of $XDG_STATE_HOME (variable is its value, none when unset): the value when it is
// an absolute path, else home/.local/state. An empty or relative value is ignored, as the rules
// ask.
std::filesystem::path stateHome(const std::optional<std::string>& variable, const std::filesystem::path& home);

// The folder of $XDG_CONFIG_HOME in the same way, else home/.config.
std::filesystem::path configHome(const std::optional<std::string>& variable, const std::filesystem::path& home);

}
