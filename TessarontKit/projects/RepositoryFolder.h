// RepositoryFolder: where the folder chooser of the repository field opens: the typed path,
// trimmed of spaces and tabs with a leading "~" made the home folder, when it names a folder.
// The typed text itself is never changed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaront::RepositoryFolder {

// The folder to start in; none (the chooser's own default) for an empty text, a file or a path
// that does not exist.
std::optional<std::string> startingFolder(std::string_view typed, std::string_view home);
// The name of a chosen folder: its last path component ("acme-app" of "/home/sam/code/acme-app/").
std::string folderName(std::string_view path);

}
