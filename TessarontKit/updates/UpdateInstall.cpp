/*
 * Recognises the folder layout that allows updates and installs a new version into it. install()
 * unpacks into a hidden staging folder, checks the program, its helper and the version it reports,
 * and only then renames staging to its final name and switches the link current. The order
 * matters: current is touched last, so a failure before that leaves the old version starting.
 * programVersion() runs the unpacked program itself for the version check.
 */
#include "TessarontKit/updates/UpdateInstall.h"

#include "TessarontKit/updates/UpdateSource.h"
#include "TessarontRunner/process/ChildProcess.h"
#include "TessarontRunner/process/ContainedChild.h"
#include "TessarontRunner/process/ProcessRunner.h"
#include "foundation/crypto/RandomToken.h"

#include <cctype>

#include <unistd.h>
#include <sys/stat.h>

namespace tessaront::UpdateInstall {

namespace fs = std::filesystem;

std::optional<fs::path> rootOf(const fs::path& executable) {
    std::error_code error;
    auto bin = executable.parent_path();
    auto version = bin.parent_path();
    auto versions = version.parent_path();
    auto root = versions.parent_path();
    // Only the names are compared here; the version folder's own name may be anything.
    if (executable.filename() != "tessaront" || bin.filename() != "bin" || versions.filename() != "versions")
        return std::nullopt;
    // With the error code, a missing link or unreadable folder gives false instead of an
    // exception.
    if (!fs::is_symlink(root / "current", error))
        return std::nullopt;
    struct stat info {};
    // The folder must be writable because install() creates and renames the link directly in root.
    if (::stat(root.c_str(), &info) != 0 || info.st_uid != ::getuid() || ::access(root.c_str(), W_OK) != 0)
        return std::nullopt;
    return root;
}

InstallKind kindWithoutUpdates(const fs::path& executable) {
    struct stat info {};
    auto folder = executable.parent_path();
    // An executable that cannot be examined counts as forEveryone as well.
    if (::stat(executable.c_str(), &info) != 0 || info.st_uid != ::getuid() || ::access(folder.c_str(), W_OK) != 0)
        return InstallKind::forEveryone;
    return InstallKind::ownBuild;
}

bool isVersionName(std::string_view version) {
    // The dot names would lead out of or back to versions/. A slash fails the character test
    // below, so the name stays a single path component.
    if (version.empty() || version == "." || version == ".." || version.size() > 64)
        return false;
    for (char c : version)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+'))
            return false;
    return true;
}

std::optional<std::string> programVersion(const fs::path& program) {
    ProcessRequest request;
    request.executable = program.string();
    request.arguments = {"--version"};
    request.directory = program.parent_path();
    request.timeLimit = versionLimit;
    // The application's own environment: the one the new version starts in.
    ProcessResult result;
    try {
        result = runProcess(request);
    } catch (const ProcessError&) {
        return std::nullopt;
    }
    constexpr std::string_view prefix = "tessaront ";
    std::string_view said = result.stdoutText;
    if (result.aborted || result.exitCode != 0 || !said.starts_with(prefix) || !said.ends_with('\n'))
        return std::nullopt;
    // Cuts the prefix and the final line feed: "tessaront 1.5.0\n" has 16 characters, so 16 - 10 -
    // 1 = 5 remain, "1.5.0". The tests above guarantee both ends are there, so the subtraction
    // cannot wrap.
    said = said.substr(prefix.size(), said.size() - prefix.size() - 1);
    if (said.find('\n') != std::string_view::npos)
        return std::nullopt;
    return std::string(said);
}

fs::path install(const fs::path& root, std::string_view version, const fs::path& archive) {
    if (!isVersionName(version))
        throw UpdateError("version " + std::string(version) + " cannot name a folder");
    auto versions = root / "versions";
    auto staging = versions / (".unpacking-" + std::string(version));
    auto target = versions / std::string(version);
    std::error_code error;
    // Clears what an interrupted earlier attempt at this version may have left, so old files do
    // not mix with the new ones.
    fs::remove_all(staging, error);
    fs::create_directories(staging, error);
    if (error)
        throw UpdateError("the folder for version " + std::string(version) + " cannot be made: " + error.message());
    ChildSpec spec;
    spec.executable = "/bin/tar";
    // The two options make the files belong to the user and apply the umask, instead of taking
    // owner and modes from the archive.
    spec.arguments = {"-xzf", archive.string(), "-C", staging.string(), "--no-same-owner", "--no-same-permissions"};
    spec.workingDirectory = staging;
    // A fixed PATH, enough for tar to find its decompressor, in place of the application's
    // environment.
    spec.environment = {{"PATH", "/usr/bin:/bin"}};
    spec.errorStream = ChildSpec::ErrorStream::discard;
    auto status = ChildProcess::spawn(spec)->wait();
    auto started = staging / "bin" / "tessaront";
    if (status.exitCode != 0 || ::access(started.c_str(), X_OK) != 0) {
        fs::remove_all(staging, error);
        throw UpdateError("the archive of version " + std::string(version) + " does not unpack to an application");
    }
    // Every agent runs under the helper beside the program; a version without it could run none.
    auto helper = containmentHelperOf(started);
    if (::access(helper.c_str(), X_OK) != 0) {
        fs::remove_all(staging, error);
        throw UpdateError("the archive of version " + std::string(version) + " has no " +
                          helper.lexically_relative(staging).string() + " beside its program");
    }
    // The signature says which version the archive is; the program must say the same of itself.
    if (auto said = programVersion(started); said != version) {
        fs::remove_all(staging, error);
        throw UpdateError("the program in the archive of version " + std::string(version) +
                          (said ? " says it is version " + *said : std::string(" does not tell its version")));
    }
    // A directory cannot be renamed over one that has contents, so an existing copy of this
    // version goes first. Staging lies in the same folder, which keeps the move a plain rename.
    fs::remove_all(target, error);
    fs::rename(staging, target, error);
    if (error)
        throw UpdateError("version " + std::string(version) + " cannot be put in place: " + error.message());
    // The new link is made beside the old one and renamed over it: one step for every reader.
    auto link = root / (".current-" + randomToken(8));
    // The link's target is relative and resolves from root, so the install folder can be moved as
    // a whole.
    fs::create_directory_symlink(fs::path("versions") / std::string(version), link, error);
    if (!error)
        fs::rename(link, root / "current", error);
    if (error) {
        fs::remove(link);
        throw UpdateError("the current version cannot be switched to " + std::string(version) + ": " + error.message());
    }
    // The path runs through current rather than the version's folder, so it follows the link at
    // each start.
    return root / "current" / "bin" / "tessaront";
}

}
