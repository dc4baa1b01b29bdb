// ContainedChild: a program run under the containment helper (tessaront-contain), which makes
// itself a child subreaper and starts the program below it, so that nothing the program starts
// can leave: a process that calls setsid, forks twice or moves to another folder is still the
// helper's descendant, and is signalled with the rest when the runner asks.
#pragma once

#include "TessarontRunner/process/ChildProcess.h"
#include "foundation/time/MonotonicClock.h"

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace tessaront {

class ContainedChild {
public:
    // How the program itself ended; called once, on a thread of this object. It must not destroy
    // the ContainedChild.
    using ProgramExit = std::function<void(const ExitStatus&)>;

    // Starts spec's program (its executable, arguments, folder, environment and standard streams)
    // under the helper. Throws ProcessError (couldNotStart) when the helper is not installed, or
    // the helper or the program cannot be started.
    static std::unique_ptr<ContainedChild> spawn(const ChildSpec& spec, ProgramExit onExit);

    // Closes the control socket, which makes the helper kill whatever of the run is left, and
    // waits a moment for it to end.
    ~ContainedChild();
    ContainedChild(const ContainedChild&) = delete;
    ContainedChild& operator=(const ContainedChild&) = delete;

    // The helper: its standard streams are the program's.
    ChildProcess& process() { return *m_helper; }
    // The program's process id, which is also its process group's.
    pid_t pid() const { return m_program; }

    // Signals everything the program started, the program included: SIGINT, SIGTERM, or SIGKILL
    // again and again until nothing is left. Any thread; nothing once the run is gone.
    void interrupt();
    void terminate();
    void kill();

    // Waits until the program and everything it started are gone (the helper has ended), or the
    // deadline passes on clock; whether they are.
    bool waitGone(MonotonicClock::TimePoint deadline, MonotonicClock& clock = MonotonicClock::steady());

private:
    ContainedChild() = default;
    void ask(char command);
    void readReports(ProgramExit onExit, std::string pending);

    int m_control = -1;
    pid_t m_program = -1;
    std::unique_ptr<ChildProcess> m_helper;
    std::jthread m_reader;
};

// Where the containment helper of the program at executable lies in its installation:
// <its folder>/../libexec/tessaront/tessaront-contain.
std::filesystem::path containmentHelperOf(const std::filesystem::path& executable);
// The containment helper of the running program (installed or in the build tree); none when it
// is not there.
std::optional<std::filesystem::path> containmentHelper();

}
