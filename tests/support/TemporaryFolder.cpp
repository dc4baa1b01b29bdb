/*
 * Makes a uniquely named folder and keeps its resolved path, by which the destructor deletes the
 * tree.
 */
#include "tests/support/TemporaryFolder.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace tessaront::test {

TemporaryFolder::TemporaryFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tessaront-test.XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("could not create a temporary folder");
    // mkdtemp has put the real name into pattern in place; canonical also resolves symbolic links.
    m_path = std::filesystem::canonical(pattern);
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

}
