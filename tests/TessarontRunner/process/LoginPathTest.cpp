/*
 * Checks how a PATH is put together from three sources: what the login shell reports, a fixed list
 * of tool folders, and the PATH already in the environment. Merging is tested on plain strings,
 * while the shell tests write start-up files or fake shells into a throw-away home and run them
 * for real. The last test installs the merged value in the application's own environment snapshot
 * and checks that getenv still gives the old one.
 */
#include "TessarontRunner/process/LoginPath.h"

#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace tessaront {
namespace {

using namespace std::chrono_literals;
using test::TemporaryFolder;

// chmod is not subject to the umask, so the file gets exactly this mode. The stream is a temporary
// that closes at the end of its statement, which puts the text on file before the mode is set.
void writeFile(const std::filesystem::path& path, const std::string& text, mode_t mode = 0644) {
    std::ofstream(path, std::ios::binary) << text;
    ::chmod(path.c_str(), mode);
}

// The same list that the first test spells out entry by entry, joined with colons; a change to the
// folders or their order has to be made in both.
std::string toolFoldersOf(const std::string& home) {
    return home + "/.local/bin:" + home + "/.claude/local:" + home + "/.npm-global/bin:" + home + "/.volta/bin:"
           + home + "/.bun/bin:/home/linuxbrew/.linuxbrew/bin:/usr/local/bin";
}

TEST(LoginPath, ToolFoldersComeInTheirFixedOrder) {
    EXPECT_EQ(LoginPath::extraToolFolders("/home/ann"),
              (std::vector<std::string>{"/home/ann/.local/bin", "/home/ann/.claude/local", "/home/ann/.npm-global/bin",
                                        "/home/ann/.volta/bin", "/home/ann/.bun/bin", "/home/linuxbrew/.linuxbrew/bin",
                                        "/usr/local/bin"}));
}

TEST(LoginPath, MergeKeepsTheFirstOfEqualEntriesInPlace) {
    auto tools = toolFoldersOf("/home/ann");
    struct Case {
        const char* name;
        std::vector<std::optional<std::string>> parts;
        std::string expected;
    };
    // In the first case the shell's part already holds the linuxbrew folder and /usr/bin, so the
    // tools add six of their seven entries and the own PATH adds only /bin. An empty piece in a
    // PATH stands for the working folder, so dropping such pieces also keeps that folder out.
    const Case cases[] = {
        {"shell, tools, own PATH with duplicates",
         {"/home/linuxbrew/.linuxbrew/bin:/usr/bin", tools, "/usr/bin:/bin"},
         "/home/linuxbrew/.linuxbrew/bin:/usr/bin:/home/ann/.local/bin:/home/ann/.claude/local:"
         "/home/ann/.npm-global/bin:/home/ann/.volta/bin:/home/ann/.bun/bin:/usr/local/bin:/bin"},
        {"empty pieces vanish", {"::/a::/b:", ":", "/c:"}, "/a:/b:/c"},
        {"absent parts give nothing", {std::nullopt, "/a", std::nullopt}, "/a"},
        {"a trailing slash makes another entry", {"/a:/a/", "/a"}, "/a:/a/"},
        {"nothing at all", {std::nullopt, "", ":"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoginPath::mergePath(c.parts), c.expected);
    }
}

TEST(LoginPath, AsksTheShellNamedBySHELLElseTheUsersShell) {
    EXPECT_EQ(LoginPath::loginShell({{"SHELL", "/opt/odd shell"}}), "/opt/odd shell");
    // An empty SHELL counts as set and comes back as it is; only a missing one leads to the user
    // database.
    EXPECT_EQ(LoginPath::loginShell({{"SHELL", ""}}), "");
    std::string expected = "/bin/sh";
    // Worked out from the system's own entry because the test can run as any user. Without an
    // entry, or with an empty shell field, /bin/sh stays.
    if (passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_shell && *entry->pw_shell)
        expected = entry->pw_shell;
    EXPECT_EQ(LoginPath::loginShell({{"HOME", "/home/ann"}}), expected);
}

// A throw-away home whose start-up files talk before and after the command.
class RealLoginShell : public ::testing::Test {
protected:
    // HOME points at the throw-away folder, so the personal start-up files are the ones a test
    // wrote. A login shell may still read system-wide files such as /etc/profile first, which is
    // why the tests set PATH outright and do not add to it.
    LoginPath::ShellQuery query() const {
        LoginPath::ShellQuery query;
        query.home = home.path();
        query.environment = {{"HOME", home.path().string()}, {"PATH", "/usr/bin:/bin"}, {"TERM", "dumb"}};
        return query;
    }

    TemporaryFolder home;
};

TEST_F(RealLoginShell, BashYieldsExactlyItsPath) {
    if (!std::filesystem::exists("/bin/bash"))
        GTEST_SKIP() << "bash is not installed";
    // Noise on both streams, a percent sign, a colon and an exit trap surround the answer, and
    // none of it may leak into the result. The new PATH names made-up folders, so the command that
    // runs afterwards cannot count on finding programs by name.
    writeFile(home.path() / ".bash_profile",
              "echo 'Welcome back, the weather is fine'\n"
              "printf 'percent %%s and a colon : here\\n' >&2\n"
              "export PATH=/first/bin:/second/bin\n"
              "trap 'echo goodbye from the exit trap' EXIT\n");
    // A login bash can run this file on its way out, which adds text after the answer.
    writeFile(home.path() / ".bash_logout", "echo 'logging out now'\n");
    EXPECT_EQ(LoginPath::loginShellPath("/bin/bash", query()), "/first/bin:/second/bin");
}

TEST_F(RealLoginShell, ShYieldsExactlyItsPath) {
    writeFile(home.path() / ".profile",
              "echo 'Good morning from .profile'\n"
              "PATH=/only/bin:/usr/bin; export PATH\n"
              "trap 'echo farewell' EXIT\n");
    EXPECT_EQ(LoginPath::loginShellPath("/bin/sh", query()), "/only/bin:/usr/bin");
}

TEST_F(RealLoginShell, ShellsThatSayNothingUsableGiveNothing) {
    struct Case {
        const char* name;
        std::string script;
        std::optional<std::string> expected;
    };
    // Each script fixes the output bytes itself, whatever arguments it is given. In the first case
    // the value is what lies between the first two markers, /a:/b, and the third marker is
    // ignored. An answer that is complete counts even when the shell then hangs or fails.
    const Case cases[] = {
        {"noise around and after the markers", "printf 'hi __TESSARONT__/a:/b__TESSARONT__ bye __TESSARONT__x'\n",
         "/a:/b"},
        {"one marker", "printf '__TESSARONT__/a'\n", std::nullopt},
        {"no marker", "echo hello\n", std::nullopt},
        {"empty between the markers", "printf '__TESSARONT____TESSARONT__'\n", std::nullopt},
        {"both markers, then a hang", "printf '__TESSARONT__/a__TESSARONT__'\ntrap '' INT\nsleep 30\n", "/a"},
        {"a hang before the second marker", "printf '__TESSARONT__/a'\ntrap '' INT\nsleep 30\n", std::nullopt},
        {"exit code does not matter", "printf '__TESSARONT__/a__TESSARONT__'\nexit 9\n", "/a"},
    };
    auto shell = home.path() / "fake-shell";
    auto settings = query();
    // Two cases ignore SIGINT and sleep for 30 seconds. With these values they are interrupted
    // after 200 ms and killed about 200 ms later.
    settings.timeLimit = 200ms;
    settings.timings.killDelay = 200ms;
    settings.timings.readerWait = 200ms;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(shell, "#!/bin/sh\n" + c.script, 0755);
        EXPECT_EQ(LoginPath::loginShellPath(shell.string(), settings), c.expected);
    }
    // A shell that cannot be started counts as one that gave no answer; no exception reaches the
    // caller.
    EXPECT_EQ(LoginPath::loginShellPath((home.path() / "no-such-shell").string(), settings), std::nullopt);
}

TEST_F(RealLoginShell, AMissingShellLeavesToolFoldersThenTheOwnPath) {
    auto settings = query();
    settings.environment["SHELL"] = (home.path() / "no-such-shell").string();
    // /usr/local/bin is already among the tool folders and the empty piece is dropped, so only
    // /usr/bin:/bin is left to add at the end.
    settings.environment["PATH"] = "/usr/local/bin:/usr/bin::/bin";
    auto homeText = home.path().string();
    EXPECT_EQ(LoginPath::mergedLoginPath(settings), toolFoldersOf(homeText) + ":/usr/bin:/bin");
}

TEST_F(RealLoginShell, TheShellPathComesFirst) {
    writeFile(home.path() / ".profile", "PATH=/shell/bin:/usr/bin; export PATH\n");
    auto settings = query();
    settings.environment["SHELL"] = "/bin/sh";
    // The shell already gives /usr/bin, so this part adds only /own/bin.
    settings.environment["PATH"] = "/usr/bin:/own/bin";
    EXPECT_EQ(LoginPath::mergedLoginPath(settings),
              "/shell/bin:/usr/bin:" + toolFoldersOf(home.path().string()) + ":/own/bin");
}

TEST(InstallLoginPath, SetsTheSnapshotAndLeavesTheProcessEnvironmentAlone) {
    // getenv points into the environment itself, so the text is copied before the install has a
    // chance to change it.
    const char* before = ::getenv("PATH");
    std::string processPath = before ? before : "";
    auto ownPath = processEnvironmentValue("PATH");

    installLoginPath();

    auto installed = processEnvironmentValue("PATH");
    ASSERT_TRUE(installed);
    auto tools = toolFoldersOf(homeFolder().string());
    // Looks for the first tool folder only, the text before the first colon, and not for its
    // position: the user's real shell decides what comes before it.
    EXPECT_NE(installed->find(tools.substr(0, tools.find(':'))), std::string::npos);
    // Every entry of the previous PATH is still there.
    EXPECT_EQ(LoginPath::mergePath({installed, ownPath}), *installed);
    const char* after = ::getenv("PATH");
    EXPECT_EQ(after ? after : "", processPath);
}

}
}
