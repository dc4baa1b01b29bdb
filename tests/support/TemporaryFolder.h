// A private temporary folder for one test, removed with everything in it when it dies.
#pragma once

#include <filesystem>

namespace tessaront::test {

class TemporaryFolder {
public:
    // Creates a fresh folder (mode 0700) under $TMPDIR or /tmp; throws on failure.
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}
