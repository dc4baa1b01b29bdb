/*
 * Resolves typed and chosen folder paths with std::filesystem.
 */
#include "TessarontKit/projects/RepositoryFolder.h"

#include "foundation/text/TextUnits.h"

#include <filesystem>
#include <system_error>

namespace tessaront::RepositoryFolder {

std::optional<std::string> startingFolder(std::string_view typed, std::string_view home) {
    auto path = TextUnits::trimmedOfBlanks(typed);
    // With home "/home/sam", "~/code" becomes "/home/sam/code"; "~sam" is not expanded.
    if (path == "~" || path.starts_with("~/"))
        path = std::string(home) + path.substr(1);
    if (path.empty())
        return std::nullopt;
    // With an error code, a failed lookup returns false instead of throwing.
    std::error_code error;
    if (!std::filesystem::is_directory(path, error))
        return std::nullopt;
    return path;
}

std::string folderName(std::string_view path) {
    auto folder = std::filesystem::path(path);
    // A trailing slash leaves the filename empty, so the parent path supplies it.
    return (folder.has_filename() ? folder.filename() : folder.parent_path().filename()).string();
}

}
