// RunPrompt: the task prompt of one run, built from the job alone: who the agent is, where it
// works, how it ends and when it escalates, then what the job carries.
#pragma once

#include <string>
#include <string_view>

namespace tessaront {

struct Job;

// The task prompt of job on branch, as lines joined with "\n" (no final newline), blocks
// separated by one empty line.
std::string buildRunPrompt(const Job& job, std::string_view branch);

}
