// Worktrees: the git worktree each job runs in, made on a branch of its own before the agent
// starts and inspected and cleaned up after it ends.
#pragma once

#include "foundation/Error.h"

#include <cstdint>
#include <filesystem>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace tessaront {

// A failure of a worktree operation; the message is the whole sentence for the user.
class WorktreeError : public Error {
public:
    using Error::Error;
    std::string_view typeName() const noexcept override { return "WorktreeError"; }
};

// One prepared worktree.
struct Worktree {
    // The worktree's folder, directly inside the work root.
    std::filesystem::path dir;
    // "tessaront/" and the folder's name.
    std::string branch;
    // The full commit id the branch starts from.
    std::string base;

    friend bool operator==(const Worktree&, const Worktree&) = default;
};

// What finishing a worktree did.
struct WorktreeOutcome {
    // Commits on the worktree's HEAD since its base; 0 when git's count cannot be read.
    std::int64_t commits = 0;
    // The worktree held uncommitted changes, untracked files included.
    bool dirty = false;
    // The worktree's folder was left in place.
    bool kept = false;
    // The branch still exists.
    bool branchKept = false;

    friend bool operator==(const WorktreeOutcome&, const WorktreeOutcome&) = default;
};

namespace Worktrees {

// Makes a worktree of the repository at repositoryPath (an absolute path) in a folder of
// workRoot named after name, on a new branch "tessaront/<folder>" from the repository's HEAD.
// Characters of name other than ASCII letters, digits, "_" and "-" become "_" and the folder
// name keeps 64 of them; a name whose branch exists gets the first free suffix "-2", "-3", ….
// Throws WorktreeError (also when the work root cannot be made) and ProcessError when git
// cannot be started.
Worktree prepare(const std::string& repositoryPath, const std::filesystem::path& workRoot, std::string_view name,
                 std::stop_token stop = {});

// Inspects the worktree and cleans up: a worktree with uncommitted changes stays as it is;
// a clean one is removed, and its branch too unless it received commits. Throws WorktreeError
// or ProcessError; the steps after a failing one do not run.
WorktreeOutcome finish(const std::string& repositoryPath, const Worktree& worktree, std::stop_token stop = {});

// Runs git with arguments (not empty) in directory, with a limit of 120 seconds, and returns
// its standard output trimmed of white space. Throws WorktreeError when git is missing or
// ends without success ("git <first argument>: <its standard error or exit status>"), and
// ProcessError when it cannot be started.
std::string runGit(const std::filesystem::path& directory, const std::vector<std::string>& arguments,
                   std::stop_token stop = {});

// The folder name a job name gives: ASCII letters, digits, "_" and "-" kept, every other
// character one "_", at most 64 characters.
std::string folderName(std::string_view name);

}

}
