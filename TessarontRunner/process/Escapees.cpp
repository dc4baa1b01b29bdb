// Orphans are found in /proc: children of this process that ChildProcess did not start.
#include "TessarontRunner/process/Escapees.h"

#include "TessarontRunner/process/ChildProcess.h"
#include "foundation/files/ProcFile.h"

#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace tessaront::Escapees {

namespace {

// After SIGKILL a process is gone as soon as its current system call returns.
constexpr auto killedWait = std::chrono::seconds(5);
constexpr auto lookPeriod = std::chrono::milliseconds(20);

struct ProcStat {
    char state = 0;
    long parent = 0;
    long group = 0;
};

std::optional<ProcStat> statOf(const std::string& pid) {
    std::string stat = readProcFile("/proc/" + pid + "/stat");
    // After the name in parentheses (which may itself hold parentheses): state ppid pgrp.
    auto close = stat.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    ProcStat result;
    if (std::sscanf(stat.c_str() + close + 1, " %c %ld %ld", &result.state, &result.parent, &result.group) != 3)
        return std::nullopt;
    return result;
}

// Whether the process works in folder or below it; a removed folder reads " (deleted)" after it.
bool worksIn(const std::string& pid, const std::string& folder) {
    std::error_code error;
    auto cwd = std::filesystem::read_symlink("/proc/" + pid + "/cwd", error).string();
    if (error || folder.empty())
        return false;
    constexpr std::string_view removed = " (deleted)";
    if (cwd.ends_with(removed))
        cwd.resize(cwd.size() - removed.size());
    return cwd == folder || (cwd.starts_with(folder) && cwd[folder.size()] == '/');
}

std::vector<pid_t> orphansOf(pid_t group, const std::string& folder) {
    std::vector<pid_t> found;
    const long self = ::getpid();
    SpawnedChildren spawned;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return found;
    while (dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0' || spawned.contains(static_cast<pid_t>(pid)))
            continue;
        auto stat = statOf(entry->d_name);
        if (!stat || stat->parent != self)
            continue;
        if (stat->group == group || (stat->state != 'Z' && worksIn(entry->d_name, folder)))
            found.push_back(static_cast<pid_t>(pid));
    }
    ::closedir(proc);
    return found;
}

// Reaps what has ended; returns what still runs.
std::vector<pid_t> reapEnded(const std::vector<pid_t>& pids) {
    std::vector<pid_t> running;
    for (pid_t pid : pids) {
        int status = 0;
        pid_t reaped = ::waitpid(pid, &status, WNOHANG);
        if (reaped == 0 || (reaped < 0 && errno == EINTR))
            running.push_back(pid);
    }
    return running;
}

std::vector<pid_t> waitEnded(std::vector<pid_t> pids, MonotonicClock::TimePoint deadline, MonotonicClock& clock) {
    std::mutex mutex;
    std::condition_variable_any never;
    for (;;) {
        pids = reapEnded(pids);
        if (pids.empty() || clock.now() >= deadline)
            return pids;
        std::unique_lock lock(mutex);
        never.wait_for(lock, lookPeriod, [] { return false; });
    }
}

}

void adoptOrphans() {
    static std::once_flag once;
    std::call_once(once, [] { (void)::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0); });
}

void endOrphansOfRun(pid_t group, const std::filesystem::path& folder, std::chrono::milliseconds killDelay,
                     MonotonicClock& clock) {
    // A run without a folder of its own shares the runner's: only its group is looked for.
    std::string where;
    if (!folder.empty()) {
        std::error_code error;
        auto canonical = std::filesystem::weakly_canonical(folder, error);
        if (!error)
            where = canonical.string();
    }
    auto orphans = orphansOf(group, where);
    if (orphans.empty())
        return;
    for (pid_t pid : orphans)
        ::kill(pid, SIGTERM);
    auto left = waitEnded(std::move(orphans), deadlineAfter(clock, killDelay), clock);
    for (pid_t pid : left)
        ::kill(pid, SIGKILL);
    waitEnded(std::move(left), deadlineAfter(clock, killedWait), clock);
}

}
