/*
 * Exercises a spawned child process with real /bin/sh scripts: traffic over its pipes, cutting off
 * blocked calls, exit reporting, staged termination and reaping. Tests build a spec with shellSpec
 * and spawn it; many then use readLine to wait for a line from the script, so that a signal or
 * check comes only after the script has reached a known point. Expected ends are written as an
 * ExitStatus pair, an exit code or a signal number with the other half empty.
 */
#include "TessarontRunner/process/ChildProcess.h"

#include "TessarontRunner/process/ProcessRunner.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <fstream>

namespace tessaront {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The script gets / as its folder and PATH as its only listed variable, so the results do not hang
// on where or how the test program was started.
ChildSpec shellSpec(const std::string& script) {
    ChildSpec spec;
    spec.executable = "/bin/sh";
    spec.arguments = {"-c", script};
    spec.workingDirectory = "/";
    spec.environment = {{"PATH", "/usr/bin:/bin"}};
    return spec;
}

// Reads one stream until a line feed or end of file.
std::string readLine(ChildProcess& child, ChildProcess::Stream stream = ChildProcess::Stream::output) {
    std::string line;
    char byte = 0;
    // Reads one byte at a time, so nothing past the line feed leaves the pipe and the next call
    // starts at the next line. The loop also ends when read gives nullopt. The caller gets
    // whatever came before and cannot tell an empty line from end of file.
    while (auto count = child.read(stream, std::span<char>(&byte, 1))) {
        if (*count == 0 || byte == '\n')
            break;
        line += byte;
    }
    return line;
}

TEST(ChildProcess, TalksOverItsPipesForAsLongAsItRuns) {
    // Each line written is answered by one line, so writes and reads take turns. The script
    // reaches "echo bye" only once its input ends.
    auto child = ChildProcess::spawn(shellSpec("while read line; do echo \"got $line\"; done; echo bye >&2"));
    for (const char* message : {"first", "second", "a much longer third message"}) {
        SCOPED_TRACE(message);
        EXPECT_FALSE(child->writeInput(std::string(message) + "\n"));
        EXPECT_EQ(readLine(*child), std::string("got ") + message);
    }
    child->closeInput();
    EXPECT_EQ(readLine(*child, ChildProcess::Stream::error), "bye");
    char buffer[16];
    // Zero bytes means end of file; nullopt is kept for a stream that cannot be read or whose read
    // was cut short.
    EXPECT_EQ(child->read(ChildProcess::Stream::output, buffer), 0u);
    EXPECT_EQ(child->wait(), (ExitStatus{0, std::nullopt}));
    EXPECT_EQ(child->writeInput("late\n"), std::errc::operation_canceled);
}

// A message of 100,001 bytes is larger than the usual 64 KiB pipe buffer, so it cannot pass in one
// piece and uncoordinated writers would mix their bytes. Lines made of a single letter show that
// one message is finished before the next begins.
TEST(ChildProcess, ConcurrentWritesArriveAsWholeMessages) {
    auto child = ChildProcess::spawn(shellSpec("exec cat"));
    const std::string lineA = std::string(100'000, 'a') + "\n";
    const std::string lineB = std::string(100'000, 'b') + "\n";
    std::vector<std::string> lines;
    {
        // Has to run beside the writers: cat stops reading once its own output pipe is full, and
        // then both writers would block for good.
        std::jthread reader([&] {
            for (int index = 0; index < 40; ++index)
                lines.push_back(readLine(*child));
        });
        std::jthread writerA([&] {
            for (int index = 0; index < 20; ++index)
                EXPECT_FALSE(child->writeInput(lineA));
        });
        std::jthread writerB([&] {
            for (int index = 0; index < 20; ++index)
                EXPECT_FALSE(child->writeInput(lineB));
        });
    }
    // The three threads were joined at the end of the block, so the vector can be read here
    // without a lock.
    ASSERT_EQ(lines.size(), 40u);
    for (const auto& line : lines)
        EXPECT_TRUE(line == lineA.substr(0, 100'000) || line == lineB.substr(0, 100'000));
    child->closeInput();
    child->wait();
}

TEST(ChildProcess, BlockedCallsCanBeCutShort) {
    // sleep neither reads nor writes, so the 4,000,000 byte write fills the pipe and stalls, and
    // the read finds nothing.
    auto child = ChildProcess::spawn(shellSpec("exec sleep 30"));
    std::error_code writeResult;
    // Starts with a value, so a nullopt afterwards can only come from the read.
    std::optional<std::size_t> readResult = 1;
    {
        std::jthread writer([&] { writeResult = child->writeInput(std::string(4'000'000, 'x')); });
        std::jthread reader([&] {
            char buffer[64];
            readResult = child->read(ChildProcess::Stream::output, buffer);
        });
        // Either of these may run before its thread has reached the blocking call; the expected
        // results are the same in both orders.
        child->closeInput();
        child->interruptRead(ChildProcess::Stream::output);
    }
    EXPECT_EQ(writeResult, std::errc::operation_canceled);
    EXPECT_EQ(readResult, std::nullopt);
    child->signalGroup(SIGKILL);
    EXPECT_EQ(child->wait(), (ExitStatus{std::nullopt, SIGKILL}));
}

TEST(ChildProcess, WritingToAChildThatIsGoneFailsWithoutASignal) {
    auto child = ChildProcess::spawn(shellSpec("exit 0"));
    child->wait();
    // By default SIGPIPE ends a process that writes to a pipe without a reader, which would take
    // the test program with it. The input was not closed on this side, hence broken_pipe and not
    // operation_canceled.
    EXPECT_EQ(child->writeInput(std::string(1'000'000, 'x')), std::errc::broken_pipe);
}

TEST(ChildProcess, DiscardedStandardErrorIsNotReadable) {
    auto spec = shellSpec("echo lost >&2; echo kept");
    spec.errorStream = ChildSpec::ErrorStream::discard;
    auto child = ChildProcess::spawn(spec);
    EXPECT_EQ(readLine(*child), "kept");
    char buffer[16];
    EXPECT_EQ(child->read(ChildProcess::Stream::error, buffer), std::nullopt);
    child->wait();
}

TEST(ChildProcess, TellsItsEndBeforeWaitersSeeIt) {
    // Set after toldStatus in the callback, so a thread that sees true here also sees the finished
    // status.
    std::atomic<bool> told = false;
    ExitStatus toldStatus;
    auto spec = shellSpec("exit 7");
    spec.onExit = [&](const ExitStatus& status) {
        toldStatus = status;
        told = true;
    };
    auto child = ChildProcess::spawn(spec);
    EXPECT_EQ(child->wait(), (ExitStatus{7, std::nullopt}));
    EXPECT_TRUE(told);
    EXPECT_EQ(toldStatus, (ExitStatus{7, std::nullopt}));
}

TEST(ChildProcess, TerminatesGentlyThenFirmly) {
    struct Case {
        const char* name;
        std::string script;
        ExitStatus expected;
        // True when something in the group outlives SIGTERM, so that terminate uses up its whole
        // 300 ms.
        bool waitsForGrace;
    };
    // In the third case the child itself dies of SIGTERM, which is the status reported, yet the
    // full wait passes: an ignored signal stays ignored across exec, so the grandchild's sleep
    // lives on. The wait is for the group, not just for the child.
    const Case cases[] = {
        {"ends at SIGTERM", "echo ready; exec sleep 30", {std::nullopt, SIGTERM}, false},
        {"ignores SIGTERM", "trap '' TERM; echo ready; while :; do sleep 1; done", {std::nullopt, SIGKILL}, true},
        {"a grandchild ignores SIGTERM", "(trap '' TERM; echo ready; exec sleep 30) & exec sleep 30",
         {std::nullopt, SIGTERM}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto child = ChildProcess::spawn(shellSpec(c.script));
        // Where a trap is used, "ready" is printed after it is set; a signal sent earlier would
        // end a process that was meant to ignore it.
        ASSERT_EQ(readLine(*child), "ready");
        auto started = Clock::now();
        EXPECT_EQ(child->terminate(300ms), c.expected);
        auto took = Clock::now() - started;
        EXPECT_EQ(took >= 300ms, c.waitsForGrace);
        EXPECT_TRUE(child->waitGroupGone(Clock::now() + 5s));
    }
}

TEST(ChildProcess, AGroupOfZombiesCountsAsGone) {
    // The grandchild exits at once and nobody reaps it: after the child is killed, only its
    // zombie is left in the group.
    auto child = ChildProcess::spawn(shellSpec("true & echo started; exec sleep 30"));
    ASSERT_EQ(readLine(*child), "started");
    EXPECT_TRUE(child->groupAlive());
    EXPECT_TRUE(processGroupAlive(child->pid()));
    child->signalGroup(SIGKILL);
    child->wait();
    EXPECT_TRUE(child->waitGroupGone(Clock::now() + 5s));
    // kill with signal 0 can still succeed for a group that holds only zombies, so that call alone
    // could not give false here.
    EXPECT_FALSE(processGroupAlive(child->pid()));
}

TEST(ChildProcess, DestroyingARunningChildKillsAndReapsIt) {
    auto child = ChildProcess::spawn(shellSpec("echo started; exec sleep 30"));
    ASSERT_EQ(readLine(*child), "started");
    // Taken before the reset, which destroys the object that knows it.
    pid_t pid = child->pid();
    child.reset();
    // Reaped, so not even a zombie is left under that id.
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(pid)));
}

TEST(ChildProcess, RefusedStartsAreProcessErrors) {
    test::TemporaryFolder folder;
    auto spec = shellSpec("exit 0");
    // The shell itself could be started; only the change into this folder fails, and the error
    // carries the system's text for that.
    spec.workingDirectory = folder.path() / "missing";
    try {
        ChildProcess::spawn(spec);
        ADD_FAILURE() << "started in a missing folder";
    } catch (const ProcessError& error) {
        EXPECT_EQ(error, ProcessError::couldNotStart("No such file or directory"));
    }
}

}
}
