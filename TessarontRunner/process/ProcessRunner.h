// Runs one child process to its end: input in, output collected, lines handed out as they
// come, with an optional time limit and cancellation.
#pragma once

#include "foundation/system/Environment.h"
#include "TessarontRunner/process/ProcessError.h"
#include "foundation/time/MonotonicClock.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace tessaront {

// How a finished run went.
struct ProcessResult {
    // The exit status; absent when a signal ended the child.
    std::optional<int32_t> exitCode;
    // The first 4 MiB of standard output, as UTF-8 (invalid sequences become U+FFFD).
    std::string stdoutText;
    // The same for standard error.
    std::string stderrText;
    // True when the runner began to stop the child (time limit or cancellation), whatever the
    // child did afterwards.
    bool aborted = false;

    bool operator==(const ProcessResult&) const = default;
};

// The waits of a run and the clock they are measured on. Only tests change them.
struct ProcessTimings {
    // From SIGINT to SIGKILL when a stopped child has not ended.
    std::chrono::milliseconds killDelay = std::chrono::seconds(10);
    // How long each output reader may still take once the child has ended.
    std::chrono::milliseconds readerWait = std::chrono::seconds(2);
    // The time limit, the kill delay and the reader waits run on it.
    MonotonicClock* clock = &MonotonicClock::steady();
};

// Output kept per stream.
inline constexpr std::size_t keptOutputBytes = 4'194'304;
// The longest line handed to a line handler; longer lines are dropped whole.
inline constexpr std::size_t longestLineBytes = 16'777'216;

// One run.
struct ProcessRequest {
    // A bare program name (looked up on the environment's PATH) or a path.
    std::string executable;
    // Passed after the child's own name.
    std::vector<std::string> arguments;
    // The child's working folder.
    std::filesystem::path directory;
    // Written to standard input, which is then closed (also when empty).
    std::string input;
    // Absent: no limit.
    std::optional<std::chrono::milliseconds> timeLimit;
    // The child's whole environment; absent: processEnvironment() at the call.
    std::optional<Environment> environment;
    // Gets each line of standard output (without its line feed, UTF-8) while the child runs,
    // in order, on one reader thread. Absent: lines are not assembled.
    std::function<void(std::string_view line)> onLine;
    ProcessTimings timings;
};

// Runs the child to its end and returns what it did. Throws ProcessError when the executable is
// not found (nothing started) or cannot be started. The child runs under the containment helper
// (see ContainedChild), so everything it starts stays within reach, in its process group or out
// of it. A stop of the token (or the time limit) sends SIGINT to all of it and SIGKILL 10 seconds
// later; the call still waits for the child to end and then returns a result with aborted set.
// After a stop the call also waits, up to the SIGKILL, for everything the child started. A child
// that ended by itself has what it left ended too (SIGTERM, SIGKILL after the kill delay), so no
// process of any run outlives the call.
ProcessResult runProcess(const ProcessRequest& request, std::stop_token stop = {});

// The executable a name means: a name with a "/" is taken as a path (relative to the
// application's working folder); a bare name is looked up in the folders of the search path
// (PATH form; empty entries skipped). Only files the user may execute count.
std::optional<std::filesystem::path> resolveExecutable(std::string_view name,
                                                       std::optional<std::string_view> searchPath);

}
