/*
 * Replaces a file's contents by way of a temporary file beside it. Each step runs only while no
 * earlier one has failed, and the first error is kept in a local variable. Closing happens in
 * either case, and a failure removes the temporary file before FileError is thrown.
 */
#include "foundation/files/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

namespace tessaront {

namespace {

[[noreturn]] void fail(const std::filesystem::path& file, int error) {
    throw FileError("The file " + file.string() + " could not be written: " + std::generic_category().message(error) +
                    ".");
}

// Writes every byte or gives the errno of the failure.
int writeAll(int fd, std::string_view contents) {
    // write() may take fewer bytes than asked: if 4 of 10 are written, the next round starts at
    // the remaining 6.
    while (!contents.empty()) {
        auto written = ::write(fd, contents.data(), contents.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

}

void writeFileAtomically(const std::filesystem::path& file, std::string_view contents, std::filesystem::perms mode) {
    std::error_code made;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), made);
    if (made)
        fail(file, made.value());

    std::string pattern = file.string() + ".XXXXXX";
    // mkostemp overwrites the X's in place, so it needs a writable, NUL-terminated copy of the
    // pattern.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        fail(file, errno);
    int error = 0;
    // fchmod sets the mode exactly, as the umask does not apply to it, and does so before any
    // content is written.
    if (::fchmod(fd, static_cast<mode_t>(mode)) != 0)
        error = errno;
    if (!error)
        error = writeAll(fd, contents);
    // The data reaches the disk before the name does, so a crash cannot leave an empty file.
    if (!error && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error && ::rename(name.data(), file.c_str()) != 0)
        error = errno;
    if (error) {
        ::unlink(name.data());
        fail(file, error);
    }
}

}
