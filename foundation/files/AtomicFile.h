// AtomicFile: writing a whole file so that readers see the old contents or the new, never a
// part: a temporary file in the same folder, flushed, then renamed over the old one.
#pragma once

#include "foundation/Error.h"

#include <filesystem>
#include <string_view>

namespace tessaront {

// A file that could not be written; the message names the file and the system's reason.
class FileError : public Error {
public:
    using Error::Error;
    std::string_view typeName() const noexcept override { return "FileError"; }
};

// Replaces file with contents, creating its folder when missing; the file gets mode (only the
// user may read it, by default). Throws FileError; the old file is left as it was then, and no
// temporary file stays behind.
void writeFileAtomically(const std::filesystem::path& file, std::string_view contents,
                         std::filesystem::perms mode = std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::owner_write);

}
