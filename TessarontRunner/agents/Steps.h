// Steps: progress steps read from the agents' event streams, with a short target only when it
// is safe to leave the computer (a file name, a command label, a tool name).
#pragma once

#include "foundation/json/JSON.h"
#include "contracts/ActivityRecords.h"

#include <optional>
#include <string>
#include <string_view>

namespace tessaront::Steps {

// The step one Claude Code stream event stands for, if any: the last tool use of an assistant
// message.
std::optional<JobStep> claudeStep(const JSON& event);
// The step one Codex stream event stands for, if any.
std::optional<JobStep> codexStep(const JSON& event);

// A label of one or two words for a shell command line ("npm test", "git push", "build.sh"):
// the program of its first meaningful simple command. None when no part of the line gives a
// plain, short label. Only the first 16 KiB of the line and eight nested "sh -c" levels are
// looked at.
std::optional<std::string> summarizeCommand(std::optional<std::string_view> command);

}
