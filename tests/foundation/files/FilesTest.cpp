/*
 * Checks the folder lookups against fixed paths and the running test binary, and the atomic writer
 * against a real temporary folder. The writer's tests judge by what is left on disk: the contents,
 * the mode bits and the number of entries.
 */
#include "foundation/files/AtomicFile.h"
#include "foundation/files/Resources.h"
#include "foundation/files/XDGFolders.h"

#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace tessaront {
namespace {

namespace fs = std::filesystem;

// Reads in binary, so a NUL or a line ending comes back as written. A file that cannot be opened
// gives an empty string.
std::string contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(FilesTest, XDGFoldersTakeAnAbsoluteValueElseTheHomeDefault)
{
    struct Case {
        const char* name;
        std::optional<std::string> variable;
        fs::path state;
        fs::path config;
    };
    const std::vector<Case> cases = {
        {"unset", std::nullopt, "/home/u/.local/state", "/home/u/.config"},
        {"empty", "", "/home/u/.local/state", "/home/u/.config"},
        {"relative", "state", "/home/u/.local/state", "/home/u/.config"},
        {"absolute", "/var/x", "/var/x", "/var/x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XDGFolders::stateHome(c.variable, "/home/u"), c.state);
        EXPECT_EQ(XDGFolders::configHome(c.variable, "/home/u"), c.config);
    }
}

TEST(FilesTest, ResourcesLiveInShareBesideBin)
{
    EXPECT_EQ(Resources::folderBeside("/usr/bin/tessaront"), fs::path("/usr/share/tessaront"));
    EXPECT_EQ(Resources::folderBeside("/opt/t/bin/tessaront"), fs::path("/opt/t/share/tessaront"));
    auto running = Resources::runningExecutable();
    ASSERT_TRUE(running);
    // Compares the files and not the spelling of their paths, since /proc/self/exe is a link.
    EXPECT_TRUE(fs::equivalent(*running, "/proc/self/exe"));
    EXPECT_EQ(Resources::folder(), Resources::folderBeside(*running));
}

TEST(FilesTest, AnAtomicWriteReplacesTheWholeFileAndLeavesNothingElse)
{
    test::TemporaryFolder folder;
    // Nothing here creates the settings folder, so the first write has to.
    const fs::path file = folder.path() / "settings" / "defaults.json";
    writeFileAtomically(file, "first");
    EXPECT_EQ(contents(file), "first");
    // The length of 7 keeps the NUL and what follows; built from the bare literal, the string
    // would end after "se".
    writeFileAtomically(file, std::string("se\0cond", 7));
    EXPECT_EQ(contents(file), std::string("se\0cond", 7));
    struct stat info{};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner
    // alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

TEST(FilesTest, AFailedAtomicWriteKeepsTheOldFileAndSaysWhy)
{
    test::TemporaryFolder folder;
    const fs::path file = folder.path() / "kept.json";
    writeFileAtomically(file, "old");
    // A folder in the way of the new name: the rename fails after the temporary file was written.
    const fs::path blocked = folder.path() / "blocked";
    fs::create_directories(blocked / "inside");
    try {
        writeFileAtomically(blocked, "new");
        ADD_FAILURE() << "written over a folder";
    } catch (const FileError& error) {
        EXPECT_NE(error.message().find(blocked.string()), std::string::npos) << error.message();
    }
    EXPECT_EQ(contents(file), "old");
    // The two entries are kept.json and blocked, so the temporary file of the failed write is
    // gone. The iterator does not descend, so "inside" is not counted.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2);
}

}
}
