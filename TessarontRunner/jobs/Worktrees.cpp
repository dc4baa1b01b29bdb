// Worktrees over git, run through the process runner.
#include "TessarontRunner/jobs/Worktrees.h"

#include "TessarontRunner/process/ProcessRunner.h"

#include "foundation/text/TextUnits.h"
#include "foundation/text/UTF8.h"

#include <charconv>
#include <chrono>
#include <system_error>
#include <vector>
#include <set>
#include <mutex>

namespace tessaront::Worktrees {
namespace {

namespace fs = std::filesystem;

constexpr std::chrono::seconds gitTimeLimit{120};
constexpr std::chrono::seconds branchTestTimeLimit{30};
constexpr std::size_t longestFolderName = 64;
constexpr std::string_view branchPrefix = "tessaront/";


// git's decimal count, with an optional sign; 0 when it is not a number.
std::int64_t countOf(std::string_view text) {
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return 0;
    return value;
}

bool isDirectory(const std::string& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

bool branchExists(const fs::path& top, const std::string& branch, std::stop_token stop) {
    ProcessRequest request;
    request.executable = "git";
    request.arguments = {"show-ref", "--verify", "--quiet", "refs/heads/" + branch};
    request.directory = top;
    request.timeLimit = branchTestTimeLimit;
    try {
        return runProcess(request, stop).exitCode == 0;
    } catch (const ProcessError&) {
        return false;
    }
}

// The branch names being taken right now, from the check that they are free to the worktree made
// on them: two jobs whose ids give one folder name would otherwise both find it free.
class BranchClaims {
public:
    static BranchClaims& get() {
        static BranchClaims claims;
        return claims;
    }
    // Claims key unless another claim holds it.
    bool claim(const std::string& key) {
        std::lock_guard lock(m_mutex);
        return m_claimed.insert(key).second;
    }
    void release(const std::string& key) {
        std::lock_guard lock(m_mutex);
        m_claimed.erase(key);
    }

private:
    std::mutex m_mutex;
    std::set<std::string> m_claimed;
};

// Releases the claims it holds when the worktree is made or its making failed.
class HeldClaims {
public:
    ~HeldClaims() {
        for (const auto& key : m_keys)
            BranchClaims::get().release(key);
    }
    bool claim(std::string key) {
        if (!BranchClaims::get().claim(key))
            return false;
        m_keys.push_back(std::move(key));
        return true;
    }

private:
    std::vector<std::string> m_keys;
};

}

std::string folderName(std::string_view name) {
    std::string folder;
    for (std::size_t at = 0; at < name.size() && folder.size() < longestFolderName;) {
        std::size_t length = 1;
        const char32_t c = UTF8::decodeScalar(name, at, length);
        at += length;
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                          c == '-';
        folder.push_back(kept ? static_cast<char>(c) : '_');
    }
    return folder;
}

std::string runGit(const fs::path& directory, const std::vector<std::string>& arguments, std::stop_token stop) {
    ProcessRequest request;
    request.executable = "git";
    request.arguments = arguments;
    request.directory = directory;
    request.timeLimit = gitTimeLimit;
    ProcessResult result;
    try {
        result = runProcess(request, stop);
    } catch (const ProcessError& error) {
        if (error.kind() == ProcessError::Kind::notFound)
            throw WorktreeError("git is not installed on this computer or not on PATH.");
        throw;
    }
    if (result.exitCode == 0)
        return TextUnits::trimmed(result.stdoutText);
    std::string detail = TextUnits::trimmed(result.stderrText);
    if (detail.empty())
        detail = "exit " + (result.exitCode ? std::to_string(*result.exitCode) : std::string("signal"));
    throw WorktreeError("git " + (arguments.empty() ? std::string() : arguments.front()) + ": " + detail);
}

Worktree prepare(const std::string& repositoryPath, const fs::path& workRoot, std::string_view name,
                 std::stop_token stop) {
    if (!repositoryPath.starts_with('/'))
        throw WorktreeError("The repository path " + repositoryPath + " is not absolute.");
    if (!isDirectory(repositoryPath))
        throw WorktreeError("The repository " + repositoryPath + " does not exist on this computer.");

    std::string topText;
    try {
        topText = runGit(repositoryPath, {"rev-parse", "--show-toplevel"}, stop);
    } catch (const std::exception&) {
        topText.clear();
    }
    if (topText.empty())
        throw WorktreeError(repositoryPath + " is not a git repository.");
    const fs::path top = topText;

    const std::string base = runGit(top, {"rev-parse", "HEAD"}, stop);

    // An empty name would make the work root itself the worktree.
    const std::string folder = folderName(name);
    if (folder.empty())
        throw WorktreeError("The job has no id to name its worktree after.");
    // A name is taken when its branch exists or another job of this runner is taking it now; the
    // claim lasts until the worktree add below has made the branch (or failed).
    HeldClaims claims;
    std::string candidate = folder;
    for (int counter = 2;; ++counter) {
        std::string branch = std::string(branchPrefix) + candidate;
        if (claims.claim(top.string() + '\0' + branch) && !branchExists(top, branch, stop))
            break;
        candidate = folder + "-" + std::to_string(counter);
    }

    // git runs in the top folder: a relative work root must not come to mean a folder there.
    std::error_code failure;
    fs::path root = fs::absolute(workRoot, failure);
    if (!failure)
        fs::create_directories(root, failure);
    if (failure)
        throw WorktreeError("The work folder " + workRoot.string() + " could not be made: " + failure.message() + ".");
    Worktree worktree{root / candidate, std::string(branchPrefix) + candidate, base};
    runGit(top, {"worktree", "add", "-b", worktree.branch, "--", worktree.dir.string(), base}, stop);
    return worktree;
}

WorktreeOutcome finish(const std::string& repositoryPath, const Worktree& worktree, std::stop_token stop) {
    WorktreeOutcome outcome;
    outcome.dirty = !runGit(worktree.dir, {"status", "--porcelain"}, stop).empty();
    outcome.commits = countOf(runGit(worktree.dir, {"rev-list", "--count", worktree.base + "..HEAD"}, stop));
    if (outcome.dirty) {
        outcome.kept = true;
        outcome.branchKept = true;
        return outcome;
    }
    runGit(repositoryPath, {"worktree", "remove", "--", worktree.dir.string()}, stop);
    if (outcome.commits > 0) {
        outcome.branchKept = true;
        return outcome;
    }
    runGit(repositoryPath, {"branch", "-D", worktree.branch}, stop);
    return outcome;
}

}
