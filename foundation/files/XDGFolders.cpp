/*
 * Picks the state and settings folders from values the caller passes in; it reads no environment
 * variable itself and creates nothing.
 */
#include "foundation/files/XDGFolders.h"

namespace tessaront::XDGFolders {

namespace {

std::filesystem::path chosen(const std::optional<std::string>& variable, std::filesystem::path fallback) {
    // Unset, empty and relative values all fail this test and give the fallback.
    if (variable && variable->starts_with('/'))
        return *variable;
    return fallback;
}

}

std::filesystem::path stateHome(const std::optional<std::string>& variable, const std::filesystem::path& home) {
    return chosen(variable, home / ".local" / "state");
}

std::filesystem::path configHome(const std::optional<std::string>& variable, const std::filesystem::path& home) {
    return chosen(variable, home / ".config");
}

}
