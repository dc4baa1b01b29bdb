// MarkedProcesses: finding the processes a test started, however they left their parents: each
// carries a mark in its environment, which every process it starts inherits.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace tessaront::test {

// The environment variable that carries the mark.
inline constexpr const char* markVariable = "TESSARONT_TEST_MARK";

// A mark no other test process carries.
std::string freshMark();

// The running processes (zombies left out) whose environment holds markVariable=mark, this one
// left out.
std::vector<pid_t> processesMarked(const std::string& mark);

// Waits (at most limit) until none of the processes marked so is left; whether none is.
bool waitMarkedGone(const std::string& mark, std::chrono::milliseconds limit);

}
