// Plain reads of /proc files.
#include "foundation/files/ProcFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tessaront {

// Reads until end of file in chunks of up to 4096 bytes, without asking for the size first, since
// /proc files commonly report 0.
std::string readProcFile(const std::string& path)
{
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return {};
    std::string text;
    char buffer[4096];
    while (true) {
        ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // An error partway ends the loop as end of file does, and the text read so far is
        // returned.
        if (got <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(descriptor);
    return text;
}

}
