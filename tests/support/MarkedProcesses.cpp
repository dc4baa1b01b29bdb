// The environments are read from /proc, which shows those of this user's processes.
#include "tests/support/MarkedProcesses.h"

#include "TessarontRunner/process/ProcStat.h"
#include "foundation/files/ProcFile.h"

#include <dirent.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace tessaront::test {

std::string freshMark() {
    // The pid separates test processes that run at the same time, the counter the marks within
    // one; it is atomic so that threads may ask at once.
    static std::atomic<int> next{0};
    return std::to_string(::getpid()) + "-" + std::to_string(next++);
}

std::vector<pid_t> processesMarked(const std::string& mark) {
    std::vector<pid_t> found;
    const std::string entry = std::string(markVariable) + "=" + mark;
    DIR* proc = ::opendir("/proc");
    while (dirent* item = proc ? ::readdir(proc) : nullptr) {
        char* end = nullptr;
        long pid = std::strtol(item->d_name, &end, 10);
        // Names that are not wholly a positive number, such as "self", are no process folders.
        if (pid <= 0 || *end != '\0' || pid == ::getpid())
            continue;
        const std::string folder = std::string("/proc/") + item->d_name;
        auto stat = parseProcStat(readProcFile(folder + "/stat"));
        // A zombie no longer runs but would stay listed until its parent reaps it.
        if (!stat || stat->state == 'Z')
            continue;
        std::string environment = readProcFile(folder + "/environ");
        for (std::size_t at = 0; at < environment.size();) {
            auto next = environment.find('\0', at);
            // Entries are separated by NUL and must match whole, so mark 7-1 does not match 7-10.
            // If the last one has no NUL, next is npos and compare stops at the end of the string.
            if (environment.compare(at, next - at, entry) == 0)
                found.push_back(static_cast<pid_t>(pid));
            at = next == std::string::npos ? environment.size() : next + 1;
        }
    }
    if (proc)
        ::closedir(proc);
    return found;
}

bool waitMarkedGone(const std::string& mark, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        auto marked = processesMarked(mark);
        if (marked.empty())
            return true;
        // A pidfd becomes readable when its process ends; a process that ended before its pidfd
        // was made is seen at the next look.
        std::vector<pollfd> ends;
        for (pid_t pid : marked) {
            int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
            if (fd >= 0)
                ends.push_back({fd, POLLIN, 0});
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // poll returns as soon as one process ends, and the loop then scans afresh, which also
        // finds marked children started meanwhile. A negative timeout would wait without limit,
        // hence the check of left; without any pidfd the scan is repeated at once.
        if (left.count() > 0 && !ends.empty())
            ::poll(ends.data(), ends.size(), static_cast<int>(left.count()));
        for (const auto& end : ends)
            ::close(end.fd);
        if (std::chrono::steady_clock::now() >= deadline)
            return processesMarked(mark).empty();
    }
}

}
