// A real git repository in a private temporary folder for one test, removed when it dies.
#pragma once

#include "tests/support/TemporaryFolder.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tessaront::test {

class TemporaryGitRepository {
public:
    enum class InitialCommit { yes, no };

    // "git init" on branch main, with a committer set in the repository's own configuration and
    // (by default) one commit holding README.md. Throws std::runtime_error when git fails.
    explicit TemporaryGitRepository(InitialCommit initialCommit = InitialCommit::yes);

    // The repository's top folder (canonical, absolute).
    const std::filesystem::path& path() const { return m_path; }
    // A private folder beside the repository for homes, work roots and the like.
    std::filesystem::path scratch() const { return m_folder.path() / "scratch"; }

    // Runs git with arguments in directory (the repository when empty) and returns its standard
    // output without trailing line ends; throws std::runtime_error with git's standard error
    // when it does not exit with 0. Runs outside any code under test, with no global or system
    // configuration.
    std::string git(const std::vector<std::string>& arguments, const std::filesystem::path& directory = {}) const;

    // Writes text to relativePath below directory (the repository when empty).
    void writeFile(const std::filesystem::path& relativePath, const std::string& text,
                   const std::filesystem::path& directory = {}) const;
    // Writes a file, adds it and commits it with message in directory (the repository when empty).
    void commitFile(const std::filesystem::path& relativePath, const std::string& text, const std::string& message,
                    const std::filesystem::path& directory = {}) const;

private:
    TemporaryFolder m_folder;
    std::filesystem::path m_path;
};

}
