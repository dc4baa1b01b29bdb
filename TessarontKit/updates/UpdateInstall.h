// UpdateInstall: the install folder the application updates itself in, and putting a checked
// archive in place. The folder belongs to the user and holds versions/<version>/ (each a whole
// installation: bin/tessaront with libexec/tessaront/tessaront-contain, the helper every agent
// runs under, and share/tessaront/ beside it) and the link current, which names the version that
// starts; a new version is unpacked beside the others and the link is replaced in one rename, so
// a start always finds a whole version, and only once the unpacked program itself says it is the
// version the signed feed named. An installation elsewhere (a system
// package) is never updated by the application.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessaront {

// What kind of installation runs, which decides whether it updates itself and, when not, what
// "Check for Updates…" says of it.
enum class InstallKind {
    // A user-owned install folder of versions whose Info.json names a feed and its key.
    updatable,
    // Installed for every user of the computer (a system package): it is not the user's to change.
    forEveryone,
    // The user's own copy without a feed and key, or outside an install folder of versions (a
    // build of one's own, a build tree).
    ownBuild,
};

}

namespace tessaront::UpdateInstall {

// The install folder of the running executable when it is <root>/versions/<v>/bin/tessaront, root
// holds the link current, and root is the user's own and writable; none otherwise.
std::optional<std::filesystem::path> rootOf(const std::filesystem::path& executable);
// The kind of an installation that does not update itself, by the owner of executable and its
// folder: forEveryone unless both are the user's own, ownBuild then.
InstallKind kindWithoutUpdates(const std::filesystem::path& executable);
// A version that may name a folder: letters, digits, ".", "-", "+", not "." or "..".
bool isVersionName(std::string_view version);
// How long the unpacked program may take to tell its version.
inline constexpr std::chrono::seconds versionLimit{30};
// The version program says it is ("tessaront <version>" on one line for --version); none when it
// says nothing of the kind within versionLimit.
std::optional<std::string> programVersion(const std::filesystem::path& program);
// Unpacks archive into versions/<version> and points current at it once the unpacked program has
// its helper beside it and says it is version; returns the executable the new version starts with. Throws UpdateError; current
// is unchanged then and nothing of the archive stays in versions/.
std::filesystem::path install(const std::filesystem::path& root, std::string_view version,
                              const std::filesystem::path& archive);

}
