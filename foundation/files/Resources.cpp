/*
 * Finds the resource folder from the path of the running executable, by path arithmetic on what
 * the /proc/self/exe link names.
 */
#include "foundation/files/Resources.h"

#include <system_error>

namespace tessaront::Resources {

std::filesystem::path folderBeside(const std::filesystem::path& executable) {
    // The first parent_path drops the file name, the second its folder: /usr/bin/app gives
    // /usr/share/tessaront.
    return (executable.parent_path().parent_path() / "share" / "tessaront").lexically_normal();
}

std::optional<std::filesystem::path> runningExecutable() {
    std::error_code error;
    auto file = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || file.empty())
        return std::nullopt;
    return file;
}

std::optional<std::filesystem::path> folder() {
    auto executable = runningExecutable();
    if (!executable)
        return std::nullopt;
    return folderBeside(*executable);
}

}
