// Runs a helper program (a real peer tool, or this test program itself) with a text on its
// standard input and collects what it prints, within a deadline.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessaront::test {

struct ChildRun {
    std::optional<int> exitCode; // none when it ended by a signal or was killed at the deadline
    bool timedOut = false;
    std::string out;
    std::string err;
};

struct ChildOptions {
    std::string input;                                          // written to standard input, then closed
    std::map<std::string, std::optional<std::string>> environment; // set (value) or unset (none) over ours
    std::chrono::milliseconds limit = std::chrono::seconds(60); // killed with SIGKILL when it passes
};

// Starts argv[0] (looked up through PATH when it holds no "/") with argv; throws
// std::runtime_error when it cannot be started.
ChildRun captureChild(const std::vector<std::string>& argv, const ChildOptions& options = {});

}
