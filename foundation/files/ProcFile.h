// Reading the small files of /proc, whose process may end while they are read.
#pragma once

#include <string>

namespace tessaront {

// The whole text of the file, empty when it cannot be opened or read. Plain reads: a /proc file of
// a process that ends while it is read fails with ESRCH, which a file stream reports by throwing.
std::string readProcFile(const std::string& path);

}
