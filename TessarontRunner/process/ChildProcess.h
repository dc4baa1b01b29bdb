// One child process in a process group of its own, with pipes to its standard streams.
#pragma once

#include "foundation/system/Environment.h"
#include "foundation/time/MonotonicClock.h"

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace tessaront {

// How a child ended.
struct ExitStatus {
    // The exit status when the child exited by itself.
    std::optional<int32_t> exitCode;
    // The signal that ended it, when one did.
    std::optional<int> signal;

    bool operator==(const ExitStatus&) const = default;
};

// What to start.
struct ChildSpec {
    // Where to send the child's standard error.
    enum class ErrorStream { pipe, discard };

    // An executable's location, already resolved (see resolveExecutable).
    std::filesystem::path executable;
    // The arguments after the child's own name (its name is the executable as given).
    std::vector<std::string> arguments;
    std::filesystem::path workingDirectory;
    // The child's whole environment; nothing else is inherited.
    Environment environment;
    ErrorStream errorStream = ErrorStream::pipe;
    // A descriptor the child gets as its descriptor 3 (the containment helper's control socket);
    // -1 for none. It must not be 3 itself.
    int control = -1;
    // Called once on the waiter thread right after the child has been reaped, before wait()
    // and waitUntil() see the exit. It must not destroy the ChildProcess.
    std::function<void(const ExitStatus&)> onExit;
};

// A started child. The child leads a new process group, so a signal reaches everything it
// started too; it begins with default signal dispositions and an empty signal mask. Only this
// child is ever reaped (by pid, on a waiter thread of its own); no SIGCHLD handler is installed.
// Reads and writes block on the calling thread and can be cut short from any other thread.
// Destroying a child that still runs kills its group and reaps it first.
class ChildProcess {
public:
    enum class Stream { output, error };

    // Starts the child. Throws ProcessError (couldNotStart) when the system refuses.
    // The process ignores SIGPIPE from the first child on.
    static std::unique_ptr<ChildProcess> spawn(const ChildSpec& spec);

    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The child's process id, which is also its process group id.
    pid_t pid() const { return m_pid; }

    // Writes all bytes to the child's standard input. Concurrent writes never interleave: each
    // call's bytes arrive whole. Returns the failure (e.g. broken pipe once the child is gone,
    // operation_canceled after closeInput), or an empty code.
    std::error_code writeInput(std::string_view bytes);
    // Closes standard input; a write blocked at that moment returns operation_canceled.
    // Safe to call any number of times, from any thread.
    void closeInput();

    // Reads what is available from one output pipe, blocking until something arrives.
    // Returns the byte count, 0 at end of file, or nothing once interruptRead was called for
    // that stream (or on a read failure). For Stream::error only with ErrorStream::pipe.
    std::optional<std::size_t> read(Stream stream, std::span<char> buffer);
    // Makes the current and every later read of that stream return nothing.
    void interruptRead(Stream stream);

    // Sends a signal to the child's whole process group. Does nothing once the group is
    // known to be gone.
    void signalGroup(int signal);

    // Stops the group: SIGTERM, then SIGKILL when the child has not ended within the grace
    // (measured on clock); returns once the child is reaped. Blocks for at most about the grace.
    ExitStatus terminate(std::chrono::milliseconds grace, MonotonicClock& clock = MonotonicClock::steady());

    // Whether the child itself has been reaped.
    bool hasExited() const;
    // The exit status once the child has been reaped.
    std::optional<ExitStatus> exitStatus() const;
    // Waits until the child has been reaped or the deadline passes on clock.
    std::optional<ExitStatus> waitUntil(MonotonicClock::TimePoint deadline,
                                        MonotonicClock& clock = MonotonicClock::steady());
    // Waits until the child has been reaped.
    ExitStatus wait();

    // Whether any process of the child's group still runs (zombies don't count: an orphan's
    // zombie may wait a long time for a parent that reaps it).
    bool groupAlive() const;
    // Waits until no process of the group runs, or the deadline passes on clock; returns whether
    // the group is gone. Looks a few times a second (real time): the system offers no notification.
    bool waitGroupGone(MonotonicClock::TimePoint deadline, MonotonicClock& clock = MonotonicClock::steady());

private:
    struct Pipes;
    ChildProcess();
    void waitForExit();

    pid_t m_pid = -1;
    std::unique_ptr<Pipes> m_pipes;
    std::function<void(const ExitStatus&)> m_onExit;

    mutable std::mutex m_mutex;
    std::condition_variable_any m_exited;
    std::optional<ExitStatus> m_status;
    bool m_groupGone = false;

    std::mutex m_inputMutex;

    std::jthread m_waiter;
};

// Whether some process of that group runs and is not a zombie.
bool processGroupAlive(pid_t groupId);

}
