/*
 * Runs Worktrees against real temporary git repositories: prepare makes a folder and a branch for
 * a job, a test commits or edits there, and finish decides what stays. The fixture keeps git away
 * from the settings of the machine and puts the work folder under the repository's scratch folder.
 * Refusals are compared by message, which messageOf takes from the exception. Environment
 * variables and the current folder belong to the whole process, so each change to them is undone
 * before a test ends.
 */
#include "TessarontRunner/jobs/Worktrees.h"

#include "foundation/system/Environment.h"
#include "TessarontRunner/process/ProcessRunner.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TemporaryGitRepository.h"

#include <gtest/gtest.h>

#include <thread>

#include <set>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace tessaront {
namespace {

namespace fs = std::filesystem;
using test::TemporaryGitRepository;

// Sets one variable of the runner's environment for the life of the guard.
class EnvironmentValue {
public:
    // Reads the old value before setting the new one. It looks up m_name because `name` has been
    // moved from by then.
    EnvironmentValue(std::string name, std::string value)
        : m_name(std::move(name)), m_old(processEnvironmentValue(m_name)) {
        setProcessEnvironmentValue(m_name, std::move(value));
    }
    // Guards for the same variable must end in reverse order, which scopes ensure; otherwise an
    // older value would be put back too early.
    ~EnvironmentValue() { setProcessEnvironmentValue(m_name, m_old.value_or("")); }
    // A copy would restore the variable a second time, possibly over a value set in between.
    EnvironmentValue(const EnvironmentValue&) = delete;
    EnvironmentValue& operator=(const EnvironmentValue&) = delete;

private:
    // Must stay declared before m_old: members are initialized in this order, and m_old is read
    // with m_name.
    std::string m_name;
    std::optional<std::string> m_old;
};

// Returns the message of a WorktreeError, or a fixed text when nothing was thrown, so a missing
// refusal shows up as a plain mismatch. Exceptions of other types pass through and fail the test.
std::string messageOf(const auto& operation) {
    try {
        operation();
    } catch (const WorktreeError& error) {
        return error.message();
    }
    return "(no WorktreeError)";
}

// Every test's git reads no configuration of the user or the system running the tests.
class WorktreesTest : public ::testing::Test {
protected:
    // Comes first because the members below build their paths from its scratch folder. Members are
    // destroyed in reverse, so the environment is restored before the repository goes.
    TemporaryGitRepository m_repository;
    // Git looks for the user's configuration under HOME, so names, hooks or aliases set there do
    // not reach these tests.
    EnvironmentValue m_home{"HOME", (m_repository.scratch() / "home").string()};
    EnvironmentValue m_noSystemConfig{"GIT_CONFIG_NOSYSTEM", "1"};
    // Not created here: prepare has to make it, and some tests check that it stays absent after a
    // refusal.
    fs::path m_workRoot = m_repository.scratch() / "tessaront" / "work";

    std::string repository() const { return m_repository.path().string(); }

    // `git branch --list` succeeds even without a match and then prints nothing, so the output is
    // what tells.
    bool branchExists(const std::string& branch) const {
        return !m_repository.git({"branch", "--list", branch}).empty();
    }
};

// ASCII letters, digits, "_" and "-" stay, and every other code point becomes one "_". A four-byte
// character thus gives one underscore, not four, and ".." turns into "__", which cannot lead out
// of the work folder.
TEST(WorktreeFolderNames, KeepOnlyPlainCharacters) {
    struct Case {
        const char* name;
        std::string job;
        std::string folder;
    };
    // The length 5 in the line feed case keeps the NUL and the letter after it; without it the
    // string would end at the NUL. In the cut case 63 letters and two accented ones make 65
    // characters after replacement, and the cut at 64 leaves one underscore.
    const Case cases[] = {
        {"dot, slash and space", "run.7/b c", "run_7_b_c"},
        {"plain", "Job_42-a", "Job_42-a"},
        {"parent folder", "..", "__"},
        {"leading dash", "-rf", "-rf"},
        {"70 characters", std::string(70, 'x'), std::string(64, 'x')},
        {"precomposed accent", "caf\xc3\xa9", "caf_"},
        {"letter and combining mark", "cafe\xcc\x81", "cafe_"},
        {"four-byte scalar", "a\xf0\x9f\x98\x80z", "a_z"},
        {"line feed and NUL", std::string("a\nb\0c", 5), "a_b_c"},
        {"cut counts replaced characters", std::string(63, 'y') + "\xc3\xa9\xc3\xa9", std::string(63, 'y') + "_"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Worktrees::folderName(c.job), c.folder);
    }
}

// The checks go from cheap to costly: the path must be absolute, then be a folder, then belong to
// git. A plain file gets the same message as a missing path.
TEST_F(WorktreesTest, RefusesRepositoriesItCannotUse) {
    const fs::path file = m_repository.scratch() / "file.txt";
    std::ofstream(file) << "not a folder";
    const fs::path plainFolder = m_repository.scratch() / "plain";
    fs::create_directories(plainFolder);
    // A repository without commits has no HEAD commit to start a branch from. It passes the checks
    // above and fails in a git command.
    test::TemporaryGitRepository empty(TemporaryGitRepository::InitialCommit::no);

    struct Case {
        const char* name;
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {"relative path", "src/app", "The repository path src/app is not absolute."},
        {"empty path", "", "The repository path  is not absolute."},
        {"a file", file.string(), "The repository " + file.string() + " does not exist on this computer."},
        {"nothing there", "/no/such/repository", "The repository /no/such/repository does not exist on this computer."},
        {"outside git", plainFolder.string(), plainFolder.string() + " is not a git repository."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(messageOf([&] { Worktrees::prepare(c.path, m_workRoot, "job"); }), c.message);
    }
    // None of the refusals may leave a work folder behind.
    EXPECT_FALSE(fs::exists(m_workRoot));

    const std::string noCommits = messageOf([&] { Worktrees::prepare(empty.path().string(), m_workRoot, "job"); });
    // The rest of this message is git's own wording, so only its start is fixed. The next line
    // checks that no blank or line feed is left at the end.
    EXPECT_TRUE(noCommits.starts_with("git rev-parse: fatal: ")) << noCommits;
    EXPECT_EQ(noCommits.find_last_not_of(" \n"), noCommits.size() - 1) << noCommits;
}

// PATH leads to an empty folder, so git cannot be started at all. That is told apart from a git
// that runs and fails.
TEST_F(WorktreesTest, TellsWhenGitIsMissing) {
    const fs::path noGit = m_repository.scratch() / "empty-bin";
    fs::create_directories(noGit);
    EnvironmentValue path("PATH", noGit.string());
    EXPECT_EQ(messageOf([&] { Worktrees::runGit(m_repository.path(), {"status"}); }),
              "git is not installed on this computer or not on PATH.");
    // The first git command's failure is dropped in favour of the plainer sentence.
    EXPECT_EQ(messageOf([&] { Worktrees::prepare(repository(), m_workRoot, "job"); }),
              repository() + " is not a git repository.");
    // The path is checked before any git command, so this message does not depend on git being
    // there.
    EXPECT_EQ(messageOf([&] { Worktrees::prepare("src/app", m_workRoot, "job"); }),
              "The repository path src/app is not absolute.");
}

// The repository is given by its subfolder, yet the worktree must hold the whole tree, with
// src/main.c at its usual place.
TEST_F(WorktreesTest, PreparesAWorktreeFromTheTopFolder) {
    m_repository.commitFile("src/main.c", "int main() { return 0; }\n", "Add main");
    const std::string head = m_repository.git({"rev-parse", "HEAD"});
    // Not even the parent of the work folder exists, so prepare has to make several levels.
    ASSERT_FALSE(fs::exists(m_workRoot.parent_path()));

    const Worktree worktree = Worktrees::prepare((m_repository.path() / "src").string(), m_workRoot, "run.7/b c");

    // The third value is the commit the branch starts from. The lines below ask git itself whether
    // the worktree stands on it, and check that the main checkout has not left its own branch.
    EXPECT_EQ(worktree, (Worktree{m_workRoot / "run_7_b_c", "tessaront/run_7_b_c", head}));
    EXPECT_TRUE(fs::exists(worktree.dir / "src" / "main.c"));
    EXPECT_EQ(m_repository.git({"rev-parse", "HEAD"}, worktree.dir), head);
    EXPECT_EQ(m_repository.git({"branch", "--show-current"}, worktree.dir), "tessaront/run_7_b_c");
    EXPECT_EQ(m_repository.git({"branch", "--show-current"}), "main");
}

// A relative work folder is resolved against the process's current folder, not against the
// repository.
TEST_F(WorktreesTest, ARelativeWorkRootMeansTheApplicationsWorkingFolder) {
    const fs::path application = m_repository.scratch() / "application";
    fs::create_directories(application);
    // The current folder is shared by the whole process. It is put back on success and on an
    // exception alike, before any check runs, so later tests do not start in a scratch folder.
    const fs::path previous = fs::current_path();
    fs::current_path(application);
    Worktree worktree;
    try {
        worktree = Worktrees::prepare(repository(), "relative-root", "job");
    } catch (...) {
        fs::current_path(previous);
        throw;
    }
    fs::current_path(previous);

    EXPECT_EQ(worktree.dir, application / "relative-root" / "job");
    EXPECT_TRUE(fs::exists(application / "relative-root" / "job" / "README.md"));
    EXPECT_FALSE(fs::exists(m_repository.path() / "relative-root"));
    // The current folder has changed back by now. Finish still finds the worktree because its path
    // was made absolute.
    EXPECT_EQ(Worktrees::finish(repository(), worktree), (WorktreeOutcome{0, false, false, false}));
    EXPECT_FALSE(fs::exists(worktree.dir));
}

// A taken branch name moves the job to the next free number, and the folder takes the same suffix,
// so the two can be matched by name. No folder x exists here; the branch alone is enough to step
// aside.
TEST_F(WorktreesTest, StepsAroundExistingBranches) {
    m_repository.git({"branch", "tessaront/x"});
    const Worktree second = Worktrees::prepare(repository(), m_workRoot, "x");
    EXPECT_EQ(second.branch, "tessaront/x-2");
    EXPECT_EQ(second.dir, m_workRoot / "x-2");

    const Worktree third = Worktrees::prepare(repository(), m_workRoot, "x");
    EXPECT_EQ(third.branch, "tessaront/x-3");
    EXPECT_EQ(third.dir, m_workRoot / "x-3");

    // A name that git would read as an option still names a plain folder and branch.
    const Worktree dashed = Worktrees::prepare(repository(), m_workRoot, "-b");
    EXPECT_EQ(dashed.branch, "tessaront/-b");
    // In a linked worktree .git is normally a file that points to the main repository; the check
    // accepts either form.
    EXPECT_TRUE(fs::is_directory(m_workRoot / "-b" / ".git") || fs::is_regular_file(m_workRoot / "-b" / ".git"));
}

// Jobs whose ids give one folder name, prepared at once, used to race between the branch check
// and the worktree add (one of four refused with "branch already exists").
TEST_F(WorktreesTest, JobsThatShareAFolderNameArePreparedAtOnce) {
    // All six clean up to a_b, so every job wants the same branch and folder.
    const std::vector<std::string> ids = {"a/b", "a_b", "a b", "a.b", "a:b", "a?b"};
    // Each thread writes to its own slot in a vector sized beforehand, so no lock is needed and no
    // element moves while threads run.
    std::vector<std::string> failures(ids.size());
    std::vector<Worktree> worktrees(ids.size());
    {
        // A jthread joins when it is destroyed, so the inner block ends only after all jobs are
        // done and the results can be read.
        std::vector<std::jthread> jobs;
        for (std::size_t i = 0; i < ids.size(); ++i)
            jobs.emplace_back([&, i] {
                // An exception that leaves a thread ends the whole program, so its text is stored
                // and compared later.
                try {
                    worktrees[i] = Worktrees::prepare(repository(), m_workRoot, ids[i]);
                } catch (const std::exception& error) {
                    failures[i] = error.what();
                }
            });
    }
    std::set<std::string> branches;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(ids[i]);
        EXPECT_EQ(failures[i], "");
        EXPECT_TRUE(branchExists(worktrees[i].branch));
        branches.insert(worktrees[i].branch);
    }
    // A set drops duplicates, so equal sizes mean that no two jobs got the same branch. Which job
    // gets the name without a suffix is left open; one of them must.
    EXPECT_EQ(branches.size(), ids.size());
    EXPECT_TRUE(branches.contains("tessaront/a_b"));
}

// An empty name would make the work folder itself the worktree, so it is refused with its own
// sentence.
TEST_F(WorktreesTest, RefusesAnEmptyName) {
    EXPECT_EQ(messageOf([&] { Worktrees::prepare(repository(), m_workRoot, ""); }),
              "The job has no id to name its worktree after.");
}

// A regular file stands where a parent folder is needed. The message names the full path asked for
// and ends with the system's reason.
TEST_F(WorktreesTest, AWorkRootThatCannotBeMadeIsAWorktreeError) {
    fs::create_directories(m_workRoot.parent_path());
    std::ofstream(m_workRoot.parent_path() / "file") << "in the way";
    const fs::path blocked = m_workRoot.parent_path() / "file" / "work";
    EXPECT_EQ(messageOf([&] { Worktrees::prepare(repository(), blocked, "job-1"); }),
              "The work folder " + blocked.string() + " could not be made: Not a directory.");
}

// Uncommitted changes, in new or known files, keep both folder and branch. Commits in a clean
// folder keep just the branch, since it holds all the work. With neither, both are removed.
TEST_F(WorktreesTest, FinishKeepsOnlyWhatHoldsWork) {
    struct Case {
        const char* name;
        int commits;
        bool untrackedFile;
        bool changedFile;
        WorktreeOutcome outcome;
    };
    const Case cases[] = {
        {"untracked file only", 0, true, false, {0, true, true, true}},
        {"three commits, clean", 3, false, false, {3, false, false, true}},
        {"nothing done", 0, false, false, {0, false, false, false}},
        {"two commits and a change", 2, false, true, {2, true, true, true}},
    };
    int job = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a new id, so branches kept by earlier rows do not lead to suffixes.
        const Worktree worktree = Worktrees::prepare(repository(), m_workRoot, "job-" + std::to_string(++job));
        for (int i = 0; i < c.commits; ++i)
            m_repository.commitFile("file" + std::to_string(i) + ".txt", "work\n", "Work " + std::to_string(i),
                                    worktree.dir);
        if (c.untrackedFile)
            m_repository.writeFile("notes.txt", "draft\n", worktree.dir);
        if (c.changedFile)
            m_repository.writeFile("README.md", "changed\n", worktree.dir);

        EXPECT_EQ(Worktrees::finish(repository(), worktree), c.outcome);
        EXPECT_EQ(fs::exists(worktree.dir), c.outcome.kept);
        EXPECT_EQ(branchExists(worktree.branch), c.outcome.branchKept);
    }
    // Worktrees that were kept must not show up as changes in the main checkout.
    EXPECT_EQ(m_repository.git({"status", "--porcelain"}), "");
}

// The first run's branch holds a commit and outlives its folder, so the next run with the same id
// gets daily-2. That run counts 0 commits, which shows that it starts from the repository and not
// from the earlier branch. Removing daily-2 leaves daily alone.
TEST_F(WorktreesTest, KeptBranchesAreNeverReused) {
    const Worktree first = Worktrees::prepare(repository(), m_workRoot, "daily");
    m_repository.commitFile("report.md", "done\n", "Report", first.dir);
    EXPECT_EQ(Worktrees::finish(repository(), first), (WorktreeOutcome{1, false, false, true}));

    const Worktree next = Worktrees::prepare(repository(), m_workRoot, "daily");
    EXPECT_EQ(next.branch, "tessaront/daily-2");
    EXPECT_EQ(Worktrees::finish(repository(), next), (WorktreeOutcome{0, false, false, false}));
    EXPECT_TRUE(branchExists("tessaront/daily"));
}

// The message is "git", the subcommand and then git's standard error; when that is empty, the exit
// code takes its place. The other arguments are left out.
TEST_F(WorktreesTest, GitFailuresNameTheCommand) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        {"exit code without standard error", {"show-ref", "--verify", "--quiet", "refs/heads/none"}, "git show-ref: exit 1"},
        {"a quiet lookup", {"rev-parse", "--verify", "--quiet", "--end-of-options", "none"}, "git rev-parse: exit 1"},
        {"git's own words", {"branch", "-D", "tessaront/none"},
         "git branch: error: branch 'tessaront/none' not found."},
    };
    // Git translates its messages, so the language is fixed to make the text comparable on any
    // machine.
    EnvironmentValue language("LC_ALL", "C");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(messageOf([&] { Worktrees::runGit(m_repository.path(), c.arguments); }), c.message);
    }
    EXPECT_EQ(Worktrees::runGit(m_repository.path(), {"branch", "--show-current"}), "main");
}

// A stand-in for git shows the messages of endings real git rarely gives.
TEST_F(WorktreesTest, ReportsHowAFailingGitEnded) {
    const fs::path bin = m_repository.scratch() / "fake-bin";
    fs::create_directories(bin);
    {
        // The block closes the file before it is run. Until then the text may sit in a buffer, and
        // Linux refuses to execute a file that is open for writing.
        std::ofstream script(bin / "git");
        // FAKE_GIT picks the ending. Output on standard output is not quoted in an error, blank
        // standard error counts as none, and a process killed by a signal has no exit code, so the
        // message says "exit signal".
        script << "#!/bin/sh\n"
                  "case \"$FAKE_GIT\" in\n"
                  "  output) printf '  out put \\n\\n'; exit 0 ;;\n"
                  "  quiet) printf 'standard output stays out'; exit 128 ;;\n"
                  "  noisy) printf ' \\n  boom  \\n\\n' >&2; exit 3 ;;\n"
                  "  blank) printf ' \\n\\t\\n' >&2; exit 2 ;;\n"
                  "  signal) kill -TERM $$ ;;\n"
                  "esac\n";
    }
    // The search along PATH passes over files without execute permission.
    fs::permissions(bin / "git", fs::perms::owner_all);
    EnvironmentValue path("PATH", bin.string());

    struct Case {
        const char* mode;
        std::string message;
    };
    const Case cases[] = {
        {"quiet", "git status: exit 128"},
        {"noisy", "git status: boom"},
        {"blank", "git status: exit 2"},
        {"signal", "git status: exit signal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        EnvironmentValue mode("FAKE_GIT", c.mode);
        EXPECT_EQ(messageOf([&] { Worktrees::runGit(m_repository.path(), {"status", "--porcelain"}); }), c.message);
    }
    EnvironmentValue mode("FAKE_GIT", "output");
    // Output is trimmed at both ends on success, while the blank inside "out put" stays.
    EXPECT_EQ(Worktrees::runGit(m_repository.path(), {"status"}), "out put");
}

}
}
