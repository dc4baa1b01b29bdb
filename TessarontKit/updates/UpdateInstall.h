// UpdateInstall: the install folder the application updates itself in, and putting a checked
// archive in place. The folder belongs to the user and holds versions/<version>/ (each a whole
// installation: bin/tessaront with share/tessaront/ beside it) and the link current, which names
// the version that starts; a new version is unpacked beside the others and the link is replaced
// in one rename, so a start always finds a whole version. An installation elsewhere (a system
// package) is never updated by the application.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace tessaront::UpdateInstall {

// The install folder of the running executable when it is <root>/versions/<v>/bin/tessaront, root
// holds the link current, and root is the user's own and writable; none otherwise.
std::optional<std::filesystem::path> rootOf(const std::filesystem::path& executable);
// A version that may name a folder: letters, digits, ".", "-", "+", not "." or "..".
bool isVersionName(std::string_view version);
// Unpacks archive into versions/<version> and points current at it; returns the executable the
// new version starts with. Throws UpdateError; current is unchanged then.
std::filesystem::path install(const std::filesystem::path& root, std::string_view version,
                              const std::filesystem::path& archive);

}
