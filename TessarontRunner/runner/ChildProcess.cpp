/*
 * Answers as for a child that has already ended: spawn throws ProcessError for every spec, so it
 * never hands back a ChildProcess. The other methods keep no state and give fixed results that
 * agree with one another: the child has exited, its group is gone and input fails with
 * broken_pipe. None of them blocks, so deadlines and stop tokens have no effect.
 */
#include "TessarontRunner/runner/ChildProcess.h"

#include "TessarontRunner/runner/ProcessRunner.h"

namespace tessaront {

struct ChildProcess::Pipes {};

ChildProcess::ChildProcess() = default;
ChildProcess::~ChildProcess() = default;

std::unique_ptr<ChildProcess> ChildProcess::spawn(const ChildSpec& spec) {
    throw ProcessError::couldNotStart("not built yet: " + spec.executable.string());
}

std::error_code ChildProcess::writeInput(std::string_view) { return std::make_error_code(std::errc::broken_pipe); }
void ChildProcess::closeInput() {}
std::optional<std::size_t> ChildProcess::read(Stream, std::span<char>) { return std::nullopt; }
void ChildProcess::interruptRead(Stream) {}
void ChildProcess::signalGroup(int) {}
ExitStatus ChildProcess::terminate(std::chrono::milliseconds) { return {}; }
bool ChildProcess::hasExited() const { return true; }
// Never nullopt, in step with hasExited(); wait() and terminate() give the same value-initialized
// status.
std::optional<ExitStatus> ChildProcess::exitStatus() const { return ExitStatus{}; }
std::optional<ExitStatus> ChildProcess::waitUntil(std::chrono::steady_clock::time_point) { return ExitStatus{}; }
std::optional<ExitStatus> ChildProcess::waitUntil(std::chrono::steady_clock::time_point, std::stop_token) { return ExitStatus{}; }
ExitStatus ChildProcess::wait() { return {}; }
bool ChildProcess::groupAlive() const { return false; }
bool ChildProcess::waitGroupGone(std::chrono::steady_clock::time_point) { return true; }
void ChildProcess::waitForExit() {}
bool processGroupAlive(pid_t) { return false; }

}
