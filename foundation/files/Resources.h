// Resources: the application's resource folder, share/tessaront beside the bin/ folder of its
// executable, installed or in the build tree.
#pragma once

#include <filesystem>
#include <optional>

namespace tessaront::Resources {

// <folder of executable>/../share/tessaront, without looking at the file system.
std::filesystem::path folderBeside(const std::filesystem::path& executable);

// The running program's own file; none when the system does not tell it.
std::optional<std::filesystem::path> runningExecutable();

// The resource folder of the running program; none when its file is not known.
std::optional<std::filesystem::path> folder();

}
