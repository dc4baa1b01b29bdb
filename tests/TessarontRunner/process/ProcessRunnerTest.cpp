/*
 * Checks runProcess from finding the program to the end of everything a run started, with small
 * shell scripts written into temporary folders. scriptRequest gives a script a small environment
 * and short stop waits; output is checked in the collected result or line by line through onLine,
 * and errorOf turns an expected start failure into a value. The detailed time limit test uses a
 * ManualClock and a BackgroundRun, which keeps the run on another thread so that the test can move
 * the clock meanwhile. A script's "ready" line often marks the moment to cancel or to move that
 * clock.
 */
#include "TessarontRunner/process/ProcessRunner.h"

#include "TessarontRunner/process/ChildProcess.h"
#include "tests/support/ManualClock.h"
#include "tests/support/MarkedProcesses.h"
#include "tests/support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

namespace tessaront {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::ManualClock;
using test::TemporaryFolder;
using ::testing::ElementsAre;

std::filesystem::path writeFile(const std::filesystem::path& path, const std::string& text, mode_t mode) {
    // The temporary stream closes at the end of this statement. That matters for files that are
    // run next, since Linux refuses to execute a program file that is still open for writing.
    std::ofstream(path, std::ios::binary) << text;
    ::chmod(path.c_str(), mode);
    return path;
}

std::filesystem::path writeScript(const std::filesystem::path& folder, const std::string& name,
                                  const std::string& body) {
    return writeFile(folder / name, "#!/bin/sh\n" + body, 0755);
}

Environment baseEnvironment() { return {{"PATH", "/usr/bin:/bin"}}; }

// A request for a script, with timings that keep stop tests short.
ProcessRequest scriptRequest(const std::filesystem::path& script) {
    ProcessRequest request;
    request.executable = script.string();
    request.directory = script.parent_path();
    request.environment = baseEnvironment();
    // These replace the defaults of 10 s and 2 s. A test that needs the real waits has to put a
    // fresh ProcessTimings back.
    request.timings.killDelay = 400ms;
    request.timings.readerWait = 300ms;
    return request;
}

// Collects the line handler's lines.
struct Lines {
    std::mutex mutex;
    std::vector<std::string> lines;

    // The returned function holds a pointer to this object, so the object has to outlive the run.
    // Each line is copied because a string_view does not own its text.
    std::function<void(std::string_view)> handler() {
        return [this](std::string_view line) {
            std::lock_guard lock(mutex);
            lines.emplace_back(line);
        };
    }
};

ProcessError errorOf(const ProcessRequest& request) {
    try {
        runProcess(request);
    } catch (const ProcessError& error) {
        return error;
    }
    // Marks the test as failed but still returns an error, so the caller's comparisons have
    // something to work on.
    ADD_FAILURE() << "no ProcessError for " << request.executable;
    return ProcessError::couldNotStart("none");
}

TEST(ProcessTimings, DefaultsAreTheProductionWaits) {
    // Other tests shorten the waits, so a changed default would go unnoticed without this check.
    // The two sizes come to 4,194,304 and 16,777,216 bytes, which the test of overlong lines
    // depends on.
    ProcessTimings timings;
    EXPECT_EQ(timings.killDelay, 10s);
    EXPECT_EQ(timings.readerWait, 2s);
    EXPECT_EQ(keptOutputBytes, 4u * 1024 * 1024);
    EXPECT_EQ(longestLineBytes, 16u * 1024 * 1024);
}

class ResolveExecutable : public ::testing::Test {
protected:
    // Each folder stands for one outcome of the search: nothing called tool, a tool that can run,
    // one without execute permission, and a folder of that name.
    void SetUp() override {
        std::filesystem::create_directories(empty);
        std::filesystem::create_directories(withTool);
        std::filesystem::create_directories(withPlainFile);
        std::filesystem::create_directories(withFolder / "tool");
        writeScript(withTool, "tool", "exit 0\n");
        writeFile(withPlainFile / "tool", "not a program", 0644);
    }

    // Must stay above the paths: members are initialised in the order of declaration, and the
    // paths are built from this one.
    TemporaryFolder folder;
    std::filesystem::path empty = folder.path() / "empty";
    std::filesystem::path withTool = folder.path() / "with-tool";
    std::filesystem::path withPlainFile = folder.path() / "with-plain-file";
    std::filesystem::path withFolder = folder.path() / "with-folder";
};

TEST_F(ResolveExecutable, SearchesThePathInOrderSkippingWhatCannotRun) {
    struct Case {
        const char* name;
        std::string program;
        // nullopt means that there is no PATH at all, as opposed to an empty one; neither finds
        // anything.
        std::optional<std::string> path;
        std::optional<std::filesystem::path> expected;
    };
    // A name with a slash is checked where it points and not searched for. The plain file
    // therefore gives nothing, although the search path beside it holds a tool that could run.
    const Case cases[] = {
        {"empty entries and a folder without it come first", "tool",
         ":" + empty.string() + "::" + withTool.string() + ":", withTool / "tool"},
        {"a file without execute permission is passed over", "tool",
         withPlainFile.string() + ":" + withTool.string(), withTool / "tool"},
        {"a folder of that name is passed over", "tool", withFolder.string() + ":" + withTool.string(),
         withTool / "tool"},
        {"an empty entry is not the working folder", "tool", std::string(":"), std::nullopt},
        {"no search path", "tool", std::nullopt, std::nullopt},
        {"empty search path", "tool", std::string(), std::nullopt},
        {"empty name", "", withTool.string(), std::nullopt},
        {"an absolute path is taken as it stands", (withTool / "tool").string(), std::nullopt, withTool / "tool"},
        {"a path that cannot run", (withPlainFile / "tool").string(), withTool.string(), std::nullopt},
        {"a missing path is not searched for", (empty / "tool").string(), withTool.string(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only a path that is present is converted, so the difference between none and empty
        // reaches the call. The view points into the case, which outlives it.
        std::optional<std::string_view> path;
        if (c.path)
            path = *c.path;
        EXPECT_EQ(resolveExecutable(c.program, path), c.expected);
    }
}

// Changes the working folder of the whole test program for one test.
class WorkingFolder {
public:
    // The old folder is saved in the initialiser list, before the body changes it. The working
    // folder belongs to the whole process, so no other thread should depend on relative paths
    // while such an object lives.
    explicit WorkingFolder(const std::filesystem::path& folder) : m_previous(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    // Runs on each way out of the test, also when a failed ASSERT returns early.
    ~WorkingFolder() { std::filesystem::current_path(m_previous); }

private:
    std::filesystem::path m_previous;
};

TEST(RunProcess, RelativePathsMeanTheApplicationsWorkingFolderNotTheChilds) {
    TemporaryFolder application;
    TemporaryFolder child;
    // Both folders get a tool at the same two places, and each prints where it belongs. The output
    // thus tells which of them was run.
    for (const auto& [where, text] : {std::pair{application.path(), "application"}, std::pair{child.path(), "child"}}) {
        std::filesystem::create_directories(where / "bin");
        writeScript(where, "tool", std::string("echo ") + text + "\n");
        writeScript(where / "bin", "tool", std::string("echo ") + text + "\n");
    }
    // Declared after the temporary folders and so destroyed before them: the process has left the
    // folder by the time its object goes away.
    WorkingFolder here(application.path());

    struct Case {
        const char* name;
        std::string executable;
        std::string path;
    };
    // Both relative names would also resolve in the child's folder. If they were looked up after
    // the change into it, the output would be "child".
    const Case cases[] = {
        {"a name with a slash", "./tool", "/usr/bin:/bin"},
        {"a bare name found in a relative PATH entry", "tool", "bin:/usr/bin:/bin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessRequest request;
        request.executable = c.executable;
        request.directory = child.path();
        request.environment = Environment{{"PATH", c.path}};
        EXPECT_EQ(runProcess(request).stdoutText, "application\n");
    }
}

TEST(RunProcess, LooksBareNamesUpOnTheChildEnvironmentsPath) {
    TemporaryFolder folder;
    auto empty = folder.path() / "empty";
    auto tools = folder.path() / "tools";
    std::filesystem::create_directories(empty);
    std::filesystem::create_directories(tools);
    // Carries the name of a common program on purpose: a lookup on the test program's own PATH
    // could find an installed git, and the output would differ. $PWD shows the child's working
    // folder as well.
    writeScript(tools, "git", "echo \"fake git in $PWD\"\n");

    ProcessRequest request;
    request.executable = "git";
    request.directory = folder.path();
    request.environment = Environment{{"PATH", ":" + empty.string() + ":" + tools.string()}};
    EXPECT_EQ(runProcess(request).stdoutText, "fake git in " + folder.path().string() + "\n");

    // With no PATH in the child's environment there is no fallback, neither to a default list nor
    // to the application's own PATH.
    request.environment = Environment{{"HOME", folder.path().string()}};
    EXPECT_EQ(errorOf(request), ProcessError::notFound("git"));
}

TEST(RunProcess, FailsToStartWithTheKindOfFailure) {
    TemporaryFolder folder;
    auto plain = writeFile(folder.path() / "plain", "echo hi\n", 0644);
    // The literal is split because a hex escape takes in every hex digit that follows it, and the
    // E of ELF is one.
    auto garbage = writeFile(folder.path() / "garbage", std::string("\x7f" "ELF junk that no loader takes"), 0755);
    auto noInterpreter = writeFile(folder.path() / "no-interpreter", "#!/nowhere/shell\necho hi\n", 0755);
    auto fine = writeScript(folder.path(), "fine", "exit 0\n");

    struct Case {
        const char* name;
        std::string executable;
        std::filesystem::path directory;
        ProcessError::Kind kind;
        std::string detail;
    };
    // A failed lookup gives notFound with the requested name as its detail. A file that passes the
    // lookup but does not start gives couldNotStart with the system's text. A missing interpreter
    // reads like a missing file because exec reports the same error for both.
    const Case cases[] = {
        {"unknown bare name", "no-such-tool-anywhere", folder.path(), ProcessError::Kind::notFound,
         "no-such-tool-anywhere"},
        {"file without execute permission", plain.string(), folder.path(), ProcessError::Kind::notFound,
         plain.string()},
        {"executable the system cannot load", garbage.string(), folder.path(), ProcessError::Kind::couldNotStart,
         "Exec format error"},
        {"script whose interpreter is missing", noInterpreter.string(), folder.path(),
         ProcessError::Kind::couldNotStart, "No such file or directory"},
        {"working folder that does not exist", fine.string(), folder.path() / "missing",
         ProcessError::Kind::couldNotStart, "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessRequest request;
        request.executable = c.executable;
        request.directory = c.directory;
        request.environment = baseEnvironment();
        auto error = errorOf(request);
        EXPECT_EQ(error.kind(), c.kind);
        EXPECT_EQ(error.detail(), c.detail);
        EXPECT_EQ(error.message(), c.detail);
    }
}

TEST(RunProcess, ReportsExitCodesAndSeparateStreams) {
    TemporaryFolder folder;
    auto script = writeScript(folder.path(), "streams", "echo out; echo err >&2; exit 3\n");
    auto result = runProcess(scriptRequest(script));
    // The fields are exit code, standard output, standard error and whether the run was aborted.
    EXPECT_EQ(result, (ProcessResult{3, "out\n", "err\n", false}));
}

TEST(RunProcess, FeedsInputAndAlwaysClosesIt) {
    TemporaryFolder folder;
    auto cat = writeScript(folder.path(), "cat", "exec cat\n");
    auto count = writeScript(folder.path(), "count", "wc -c\n");
    struct Case {
        const char* name;
        std::filesystem::path script;
        std::string input;
        std::string expected;
    };
    // cat and wc read until end of file, so a run that left the input open would not end, not even
    // with empty input. The large text is counted and not echoed, which keeps the expected output
    // down to one number.
    const Case cases[] = {
        {"empty input ends a reader at once", cat, "", ""},
        {"text comes back", cat, "line one\nline two", "line one\nline two"},
        {"input larger than a pipe arrives whole", count, std::string(3'000'000, 'x'), "3000000\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto request = scriptRequest(c.script);
        request.input = c.input;
        auto result = runProcess(request);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.stdoutText, c.expected);
    }
}

TEST(RunProcess, AChildThatDoesNotReadItsInputStillEnds) {
    TemporaryFolder folder;
    auto script = writeScript(folder.path(), "ignore-input", "echo done\nexit 0\n");
    auto request = scriptRequest(script);
    // Far more than a pipe holds, so most of it is still unwritten when the script exits. The
    // write that fails then must neither keep the run from ending nor show up in its result.
    request.input = std::string(8'000'000, 'x');
    auto result = runProcess(request);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.stdoutText, "done\n");
    EXPECT_FALSE(result.aborted);
}

TEST(RunProcess, HandsOutLinesExactly) {
    TemporaryFolder folder;
    struct Case {
        const char* name;
        // A format for the shell's printf; raw strings pass the backslashes on to it untouched.
        std::string printf;
        std::vector<std::string> lines;
    };
    // \377 is the byte FF, which never occurs in UTF-8. \303 opens a two-byte sequence that the
    // line feed cuts off, while \342\202\254 is a complete character and passes unchanged.
    // \360\237\230 is three bytes of a four-byte sequence and gives one replacement, EF BF BD, not
    // three.
    const Case cases[] = {
        {"carriage return stays, last line without line feed", R"(a\r\nb)", {"a\r", "b"}},
        {"two line feeds are two empty lines", R"(\n\n)", {"", ""}},
        {"nothing gives no line", "", {}},
        {"invalid UTF-8 becomes replacement characters", R"(ok\377\n\303\n\342\202\254\n)",
         {"ok\xEF\xBF\xBD", "\xEF\xBF\xBD", "\xE2\x82\xAC"}},
        {"a truncated sequence is one replacement", R"(\360\237\230x\n)", {"\xEF\xBF\xBDx"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto script = writeScript(folder.path(), "print", "printf '" + c.printf + "'\n");
        Lines lines;
        auto request = scriptRequest(script);
        request.onLine = lines.handler();
        runProcess(request);
        EXPECT_EQ(lines.lines, c.lines);
    }
}

TEST(RunProcess, DecodesCollectedOutputWithReplacements) {
    TemporaryFolder folder;
    // \200 is a continuation byte with nothing before it to continue, so it is invalid on its own.
    auto script = writeScript(folder.path(), "bytes", R"(printf 'a\377b'; printf '\200' >&2)" "\n");
    auto result = runProcess(scriptRequest(script));
    // Split before the b, which would otherwise be read as one more hex digit of \xBD.
    EXPECT_EQ(result.stdoutText, "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(result.stderrText, "\xEF\xBF\xBD");
}

TEST(RunProcess, DropsOverlongLinesAndKeepsOnlyTheFirstBytes) {
    TemporaryFolder folder;
    // The x line has 20,000,000 bytes, over the limit of 16,777,216, and is dropped; the y line
    // has 16,000,000 and arrives. The lone echo commands end these lines. Standard error gets
    // 5,000,000 bytes, more than the 4,194,304 that are kept.
    auto script = writeScript(folder.path(), "long",
                              "head -c 20000000 /dev/zero | tr '\\0' x\necho\necho short\n"
                              "head -c 16000000 /dev/zero | tr '\\0' y\necho\n"
                              "head -c 5000000 /dev/zero | tr '\\0' z >&2\n");
    std::vector<std::size_t> lengths;
    std::vector<char> firstBytes;
    auto request = scriptRequest(script);
    request.onLine = [&](std::string_view line) {
        lengths.push_back(line.size());
        // An empty line has no first character, so it is recorded as a dash.
        firstBytes.push_back(line.empty() ? '-' : line[0]);
    };
    auto result = runProcess(request);
    EXPECT_THAT(lengths, ElementsAre(5u, 16'000'000u));
    EXPECT_THAT(firstBytes, ElementsAre('s', 'y'));
    // The collected text is independent of the line handler: it begins with the very line that the
    // handler did not get, cut off at the limit.
    EXPECT_EQ(result.stdoutText, std::string(keptOutputBytes, 'x'));
    EXPECT_EQ(result.stderrText, std::string(keptOutputBytes, 'z'));
}

TEST(RunProcess, GivesChildrenTheEnvironmentAsTheirWholeEnvironment) {
    TemporaryFolder folder;
    ProcessRequest request;
    request.executable = "/usr/bin/env";
    request.directory = folder.path();
    // env prints all it was given, so the exact comparison leaves no room for an inherited
    // variable.
    request.environment = Environment{{"ONLY", "this"}, {"PATH", "/usr/bin:/bin"}};
    EXPECT_EQ(runProcess(request).stdoutText, "ONLY=this\nPATH=/usr/bin:/bin\n");

    // Without one, the child gets our snapshot, which is not the process environment.
    setProcessEnvironmentValue("TESSARONT_SNAPSHOT_MARK", "from the snapshot");
    // Shows that the process environment lacks the mark, so the child can only have it from the
    // snapshot.
    ASSERT_EQ(::getenv("TESSARONT_SNAPSHOT_MARK"), nullptr);
    request.environment.reset();
    auto result = runProcess(request);
    EXPECT_THAT(result.stdoutText, ::testing::HasSubstr("\nTESSARONT_SNAPSHOT_MARK=from the snapshot\n"));
}

// Runs a program directly (no shell in between, which blocks signals of its own at times).
ProcessResult runDirectly(const std::string& program, std::vector<std::string> arguments) {
    ProcessRequest request;
    request.executable = program;
    request.arguments = std::move(arguments);
    request.directory = "/";
    request.environment = baseEnvironment();
    return runProcess(request);
}

TEST(RunProcess, StartsChildrenInTheirOwnGroupWithCleanSignals) {
    // What a GUI toolkit's thread might have: ignored and blocked signals.
    struct sigaction ignore {};
    // Ignored signals and the blocked mask both survive exec, so a child would inherit these
    // settings unless they are reset when it starts.
    ignore.sa_handler = SIG_IGN;
    struct sigaction previousInt {};
    struct sigaction previousTerm {};
    ::sigaction(SIGINT, &ignore, &previousInt);
    ::sigaction(SIGTERM, &ignore, &previousTerm);
    sigset_t blocked;
    sigset_t previousMask;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    sigaddset(&blocked, SIGCHLD);
    ::pthread_sigmask(SIG_BLOCK, &blocked, &previousMask);

    // /proc/self is the entry of the process that reads it, so grep reports its own masks and cut
    // its own ids.
    auto signals = runDirectly("grep", {"-E", "^(SigBlk|SigIgn):", "/proc/self/status"});
    // Fields 1 and 5 are the process id and the process group. Cutting at blanks works because the
    // second field, the program name in brackets, has no blank for cut.
    auto ids = runDirectly("cut", {"-d", " ", "-f", "1,5", "/proc/self/stat"});

    ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    ::sigaction(SIGINT, &previousInt, nullptr);
    ::sigaction(SIGTERM, &previousTerm, nullptr);

    // The checks come after the signal settings are restored, because a failed ASSERT leaves the
    // test at once. Both masks start with all bits set, so a value that was never read cannot pass
    // for zero.
    unsigned long long blockedMask = ~0ull;
    unsigned long long ignoredMask = ~0ull;
    // A blank in the format matches any white space, including the line feed between the two
    // lines.
    ASSERT_EQ(std::sscanf(signals.stdoutText.c_str(), "SigBlk: %llx SigIgn: %llx", &blockedMask, &ignoredMask), 2)
        << signals.stdoutText;
    // Bit n - 1 stands for signal n. Signals 32 and 33 are therefore bits 31 and 32, which
    // together make the 0x180000000 masked out below.
    EXPECT_EQ(blockedMask, 0u);
    // The C library keeps its two internal signals (32 and 33) to itself.
    EXPECT_EQ(ignoredMask & ~0x180000000ull, 0u);

    int pid = 0;
    int group = 0;
    ASSERT_EQ(std::sscanf(ids.stdoutText.c_str(), "%d %d", &pid, &group), 2) << ids.stdoutText;
    // The leader of a process group has the group's number as its own pid.
    EXPECT_EQ(pid, group);
    EXPECT_NE(group, ::getpgrp());
}

TEST(RunProcess, AChildKilledFromOutsideIsNoAbort) {
    TemporaryFolder folder;
    // $$ is the script's own pid, and SIGTERM ends the shell before it gets to the second echo.
    auto script = writeScript(folder.path(), "self-term", "echo before\nkill -TERM $$\necho after\n");
    auto result = runProcess(scriptRequest(script));
    // A death by signal leaves no exit code. It is not an abort, since neither a time limit nor
    // the caller stopped the run.
    EXPECT_EQ(result, (ProcessResult{std::nullopt, "before\n", "", false}));
}

// A run on a thread of its own, so that a test can move the run's clock while it waits.
class BackgroundRun {
public:
    BackgroundRun(ProcessRequest request, std::stop_token stop = {})
    {
        // Moved out first, because the wrapper is assigned to the same field and has to hold the
        // old handler.
        auto lines = std::move(request.onLine);
        // The caller's handler runs before the line is recorded, so it has already seen any line
        // that waitForLine reports. It runs without the lock and cannot hold up the waiting
        // methods.
        request.onLine = [this, lines](std::string_view line) {
            if (lines)
                lines(line);
            std::lock_guard lock(m_mutex);
            m_lines.emplace_back(line);
            m_changed.notify_all();
        };
        m_thread = std::jthread([this, request = std::move(request), stop] {
            // The lock is taken only after the run has ended. Held during the run it would block
            // the line handler, which needs it too, and the run could not finish.
            auto result = runProcess(request, stop);
            std::lock_guard lock(m_mutex);
            m_result = std::move(result);
            m_changed.notify_all();
        });
    }

    // Searches all lines so far, so one that arrived before the call counts as well. The 10 s are
    // real time, also when the run itself goes by a manual clock; after them the answer is false.
    bool waitForLine(const std::string& line)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [&] { return std::ranges::count(m_lines, line) > 0; });
    }

    // Gives nullopt when the run has not ended within 10 s of real time.
    std::optional<ProcessResult> waitForResult()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, 10s, [&] { return m_result.has_value(); });
        return m_result;
    }

    bool finished()
    {
        std::lock_guard lock(m_mutex);
        return m_result.has_value();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
    std::optional<ProcessResult> m_result;
    // Must stay the last member. Members are destroyed in reverse order, so the thread is joined
    // while the mutex, the condition and the results it uses still exist. The join waits for the
    // run to end: the jthread's own stop request does not reach it, as the run listens only to the
    // token passed in.
    std::jthread m_thread;
};

TEST(RunProcess, TimeLimitInterruptsAndThenKillsTenSecondsLater) {
    TemporaryFolder folder;
    struct Case {
        const char* name;
        std::string body;
        std::optional<int32_t> exitCode;
        bool killed;
    };
    // In the second case exec replaces the shell with sleep, which has no handler, so the signal
    // ends it and no code is left. In the third the trap only prints, and the loop goes on until
    // the kill.
    const Case cases[] = {
        {"a child that exits on SIGINT keeps its code",
         "trap 'echo interrupted; exit 130' INT\necho ready\nwhile :; do sleep 1; done\n", 130, false},
        {"a child that SIGINT ends has no code", "echo ready\nexec sleep 1000\n", std::nullopt, false},
        {"a child that ignores SIGINT is killed",
         "trap 'echo interrupted' INT\necho ready\nwhile :; do sleep 1; done\n", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the run, which uses it through a pointer until its thread has been
        // joined.
        ManualClock clock;
        auto request = scriptRequest(writeScript(folder.path(), "limited", c.body));
        // Back to the default delay of 10 s, which costs no real time on a manual clock.
        request.timings = ProcessTimings{};
        request.timings.clock = &clock;
        request.timeLimit = 1s;
        BackgroundRun run(request);
        ASSERT_TRUE(run.waitForLine("ready"));
        ASSERT_TRUE(clock.settle(1));
        // One millisecond short of the limit of 1 s, where the run must still be going; the next
        // advance reaches the limit exactly.
        clock.advance(999ms);
        ASSERT_TRUE(clock.settle(1));
        EXPECT_FALSE(run.finished());
        clock.advance(1ms);
        if (c.killed) {
            // It goes on after its SIGINT, until the kill delay has passed to the last nanosecond.
            ASSERT_TRUE(run.waitForLine("interrupted"));
            ASSERT_TRUE(clock.settle(1));
            clock.advance(10s - 1ns);
            ASSERT_TRUE(clock.settle(1));
            EXPECT_FALSE(run.finished());
            clock.advance(1ns);
        }
        auto result = run.waitForResult();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->exitCode, c.exitCode);
        EXPECT_TRUE(result->aborted);
        // Only the beginning is compared, because a trap may have added "interrupted" after it.
        EXPECT_TRUE(result->stdoutText.starts_with("ready\n"));
    }
}

// The same on the real clock, with short waits.
TEST(RunProcess, TimeLimitAndKillDelayRunOnTheRealClock) {
    TemporaryFolder folder;
    auto request = scriptRequest(writeScript(folder.path(), "stubborn", "trap '' INT\necho ready\nwhile :; do sleep 1; done\n"));
    request.timeLimit = 300ms;
    auto started = Clock::now();
    auto result = runProcess(request);
    auto took = Clock::now() - started;
    EXPECT_EQ(result.exitCode, std::nullopt);
    EXPECT_TRUE(result.aborted);
    EXPECT_EQ(result.stdoutText, "ready\n");
    // The script ignores SIGINT, so only the kill ends it: 300 ms to the limit and 400 ms more to
    // the kill make at least 700 ms.
    EXPECT_GE(took, 300ms + request.timings.killDelay);
}

TEST(RunProcess, CancellationStopsOnceAndWaitsForTheEnd) {
    TemporaryFolder folder;
    // Tells each SIGINT it gets; after the first it outlives the time limit and exits by itself.
    auto script = writeScript(folder.path(), "counting",
                              "trap 'echo interrupted; sleep 1; exit 4' INT\necho ready\n"
                              "while :; do sleep 1; done\n");
    auto request = scriptRequest(script);
    // The cancellation comes first, the time limit at 500 ms, the script's own exit after about a
    // second, and the kill not before 5 s. The limit therefore passes while the run is already
    // stopping and must not start a second stop.
    request.timings.killDelay = 5s;
    request.timeLimit = 500ms;
    std::stop_source stop;
    request.onLine = [&](std::string_view line) {
        if (line == "ready") {
            stop.request_stop();
            // A stop source takes only its first request, so this one changes nothing.
            stop.request_stop();
        }
    };
    auto started = Clock::now();
    auto result = runProcess(request, stop.get_token());
    auto took = Clock::now() - started;
    // Exit code 4: it ended by itself, never killed.
    EXPECT_EQ(result, (ProcessResult{4, "ready\ninterrupted\n", "", true}));
    // A second SIGINT to the group would cut the trap's sleep short, so the full second shows that
    // only one was sent.
    EXPECT_GE(took, 1s);
}

TEST(RunProcess, AlreadyCancelledCallerStopsTheChildAtOnce) {
    TemporaryFolder folder;
    auto script = writeScript(folder.path(), "sleeper", "exec sleep 30\n");
    std::stop_source stop;
    // Set before the run begins, so the run has to notice a request that is already there and not
    // only one that arrives later.
    stop.request_stop();
    auto result = runProcess(scriptRequest(script), stop.get_token());
    // Had it run, sleep would have exited with 0.
    EXPECT_EQ(result.exitCode, std::nullopt);
    EXPECT_TRUE(result.aborted);
}

// atoi stops at the first character that is not a digit: "4711\nready\n" gives 4711. Text without
// a leading number gives 0.
int firstNumber(const std::string& text) { return std::atoi(text.c_str()); }

TEST(RunProcess, AStoppedRunLeavesNothingOfItsGroupRunning) {
    TemporaryFolder folder;
    struct Case {
        const char* name;
        std::string body;
    };
    // The scripts print $$ first, which is also the group's number because the child leads its own
    // group. An ignored signal stays ignored across exec, so the grandchild's sleep survives
    // SIGINT in both cases.
    const Case cases[] = {
        {"child and grandchild ignore SIGINT",
         "trap '' INT\necho $$\n(trap '' INT; echo ready; exec sleep 30) &\nwhile :; do sleep 1; done\n"},
        {"child ends at SIGINT, grandchild ignores it and holds the output",
         "echo $$\n(trap '' INT; echo ready; exec sleep 30) &\nexec sleep 30\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto request = scriptRequest(writeScript(folder.path(), "family", c.body));
        std::stop_source stop;
        request.onLine = [&](std::string_view line) {
            if (line == "ready")
                stop.request_stop();
        };
        auto started = Clock::now();
        auto result = runProcess(request, stop.get_token());
        auto took = Clock::now() - started;
        EXPECT_TRUE(result.aborted);
        int group = firstNumber(result.stdoutText);
        // Also guards the kill at the end of the loop. With 0 it would signal the test program's
        // own group, and with 1 it would become kill(-1), which reaches every process the user may
        // signal.
        ASSERT_GT(group, 1);
        EXPECT_FALSE(processGroupAlive(group));
        // Holds for the second case too: the child is gone at once, but the grandchild still gets
        // the whole 400 ms before it is killed.
        EXPECT_GE(took, request.timings.killDelay);
        ::kill(-group, SIGKILL);
    }
}

TEST(RunProcess, AGrandchildHoldingTheOutputIsEndedWithTheRun) {
    TemporaryFolder folder;
    // The background sleep inherits both output pipes, so neither reaches end of file while it
    // runs. A script's shell has no job control, which leaves the sleep in the run's group.
    auto script = writeScript(folder.path(), "daemon", "echo $$\necho err >&2\nsleep 120 &\nexit 0\n");
    auto request = scriptRequest(script);
    auto started = Clock::now();
    auto result = runProcess(request);
    auto took = Clock::now() - started;
    int group = firstNumber(result.stdoutText);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_FALSE(result.aborted);
    EXPECT_EQ(result.stderrText, "err\n");
    // The grandchild held the pipes for two minutes; it was ended, not waited for.
    EXPECT_LT(took, 60s);
    EXPECT_FALSE(processGroupAlive(group));
}

// An agent that exits normally used to leave its children running: three in its group, and one
// that left the group with setsid and kept running in a worktree that was then removed.
TEST(RunProcess, AChildThatExitsNormallyLeavesNothingRunningInOrOutOfItsGroup) {
    TemporaryFolder folder;
    // $! is the pid of the latest background command, so the script prints four pids, one on each
    // line. setsid forks only when it leads a group, which it does not here, so its pid is also
    // that of the sleep it turns into.
    auto script = writeScript(folder.path(), "agent",
                              "for i in 1 2 3; do sleep 600 & echo $!; done\n"
                              "setsid sleep 600 & echo $!\n"
                              "exit 0\n");
    auto request = scriptRequest(script);
    auto result = runProcess(request);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_FALSE(result.aborted);
    std::vector<pid_t> left;
    std::istringstream lines(result.stdoutText);
    for (std::string line; std::getline(lines, line);)
        left.push_back(static_cast<pid_t>(std::stoi(line)));
    ASSERT_EQ(left.size(), 4u);
    for (pid_t pid : left) {
        SCOPED_TRACE(pid);
        // Gone and reaped: not even a zombie is left for the pid.
        EXPECT_NE(::kill(pid, 0), 0);
        EXPECT_EQ(errno, ESRCH);
    }
    for (pid_t pid : left)
        ::kill(pid, SIGKILL);
}

// Children that left the run's group with setsid and its folder used to outlive the run (and the
// runner, re-parented to init): the escapee scan looked only at the group and the folder, and
// once, so the children of an escapee it ended were missed too. Every process a run starts is now
// a descendant of a subreaper of the run's own and is ended with it.
TEST(RunProcess, NothingTheRunStartedOutlivesIt) {
    TemporaryFolder folder;
    struct Case {
        const char* name;
        std::string body;
        bool stopped;
    };
    // Each body uses setsid to leave the group and cd to leave the folder, so neither ties the
    // process to the run any more. The parentheses start a subshell that ends at once, which
    // leaves the background process without its parent. In the stopped case the final sleep keeps
    // the child alive until the stop arrives.
    const Case cases[] = {
        {"setsid with cd /", "(cd / && setsid sleep 603 &)\necho ready\n", false},
        {"a double fork out of the session", "(setsid sh -c 'cd /; (sleep 604 &); sleep 605' &)\necho ready\n", false},
        {"setsid whose own child lives on", "(setsid sh -c 'cd /tmp; sleep 606 & sleep 607' &)\necho ready\n", false},
        {"an escapee that ignores SIGTERM", "(setsid sh -c \"trap '' TERM; cd /; while :; do sleep 1; done\" &)\necho ready\n",
         false},
        {"a stopped run whose escapee ignores SIGINT and SIGTERM",
         "(setsid sh -c \"trap '' INT TERM; cd /; while :; do sleep 1; done\" &)\necho ready\nexec sleep 30\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Environment variables pass on to descendants, so a mark of its own finds the processes
        // of this one run, whatever group, session or folder they moved to.
        std::string mark = test::freshMark();
        auto request = scriptRequest(writeScript(folder.path(), "agent", c.body));
        request.environment = Environment{{"PATH", "/usr/bin:/bin"}, {test::markVariable, mark}};
        std::stop_source stop;
        request.onLine = [&](std::string_view line) {
            if (line == "ready" && c.stopped)
                stop.request_stop();
        };
        auto result = runProcess(request, stop.get_token());
        EXPECT_EQ(result.aborted, c.stopped);
        auto left = test::processesMarked(mark);
        EXPECT_TRUE(left.empty()) << left.size() << " processes of the run still run, the first " << left.front();
        // Has nothing to do when the case passed; otherwise it keeps leftovers from outliving the
        // test.
        for (pid_t pid : left)
            ::kill(pid, SIGKILL);
    }
}

TEST(RunProcess, RunsManyAtOnce) {
    TemporaryFolder folder;
    auto script = writeScript(folder.path(), "echo-args", "echo \"$@\"\n");
    // Sized before the threads start. Each thread writes only its own element, which needs no lock
    // as long as the vector does not grow.
    std::vector<std::string> outputs(8);
    {
        // Destroyed at the end of the block, which joins all threads, so the outputs are complete
        // when they are compared.
        std::vector<std::jthread> runs;
        for (std::size_t index = 0; index < outputs.size(); ++index) {
            // The index is captured by value, because the loop goes on changing its variable while
            // the threads run.
            runs.emplace_back([&, index] {
                auto request = scriptRequest(script);
                request.arguments = {"run", std::to_string(index)};
                outputs[index] = runProcess(request).stdoutText;
            });
        }
    }
    for (std::size_t index = 0; index < outputs.size(); ++index)
        EXPECT_EQ(outputs[index], "run " + std::to_string(index) + "\n");
}

}
}
