// ProcStat: the few fields of a process's /proc/<pid>/stat line that the runner looks at. Header
// only and free of the foundation, as the containment helper shares it.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <optional>
#include <string>

namespace tessaront {

struct ProcStat {
    // R, S, D, Z (a zombie, ended and not yet reaped), ...
    char state = 0;
    pid_t parent = 0;
    pid_t group = 0;
};

// The fields of a stat line; none when it is not one. They follow the name in parentheses, which
// may itself hold parentheses and spaces.
inline std::optional<ProcStat> parseProcStat(const std::string& line) {
    auto close = line.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    char state = 0;
    long parent = 0;
    long group = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %ld %ld", &state, &parent, &group) != 3)
        return std::nullopt;
    return ProcStat{state, static_cast<pid_t>(parent), static_cast<pid_t>(group)};
}

}
