// The PATH of the user's login shell, merged with the usual tool folders, for every child.
#pragma once

#include "foundation/system/Environment.h"
#include "TessarontRunner/process/ProcessRunner.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessaront {

namespace LoginPath {

// Where and how the login shell is asked. current() is the application's own setting.
struct ShellQuery {
    std::filesystem::path home;
    Environment environment;
    std::chrono::milliseconds timeLimit = std::chrono::seconds(5);
    ProcessTimings timings;

    static ShellQuery current();
};

// The shell to ask: "SHELL" of the environment when set, else the user's shell from the
// password database, else "/bin/sh".
std::string loginShell(const Environment& environment);

// The PATH that the shell reports as an interactive login shell, or nothing when it reports
// none (not found, no markers, nothing between them). Start-up noise is ignored.
std::optional<std::string> loginShellPath(const std::string& shell, const ShellQuery& query);

// The tool folders that are always on the PATH, in order.
std::vector<std::string> extraToolFolders(const std::string& home);

// Joins PATH texts: empty entries dropped, the first of equal entries kept in its place.
std::string mergePath(const std::vector<std::optional<std::string>>& parts);

// The shell's PATH, then the tool folders, then the environment's own PATH, merged.
std::string mergedLoginPath(const ShellQuery& query);

}

// Sets "PATH" of the application's environment snapshot to the merged login PATH. Call it once,
// before any runner starts; it never fails (a shell that says nothing contributes nothing).
void installLoginPath();

}
