// tessaront-contain: the helper that contains one run of the process runner. The runner starts it
// in the program's place; it makes itself a child subreaper, starts the program in a process
// group of its own and, on the runner's word, signals everything the program started, which
// stays its descendant whatever it does (setsid, a double fork, another working folder): an
// orphan comes back to the nearest subreaper above it, which is this helper. The runner itself
// stays no subreaper, so the application's other children are reaped as before.
//
//   tessaront-contain PROGRAM [ARGUMENTS...]
//
// Descriptor 3 is the control socket (ContainProtocol). Standard input, output and error are the
// program's; the helper itself lets go of them once the program runs. It ends when the program
// has ended and nothing it started is left; when the control socket closes (the runner is gone)
// or SIGTERM or SIGHUP reaches it, it kills everything first.
#include "TessarontRunner/process/ContainProtocol.h"
#include "TessarontRunner/process/ProcStat.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace {

using namespace tessaront;

constexpr int control = ContainProtocol::controlDescriptor;
constexpr int exitStartFailed = 127;
// While killing, how long to wait for a death before looking again for what is left.
constexpr int killLookMilliseconds = 20;

void tell(std::string_view word, long value) {
    std::string line = std::string(word) + " " + std::to_string(value) + "\n";
    std::string_view rest = line;
    while (!rest.empty()) {
        auto sent = ::send(control, rest.data(), rest.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        // The runner is gone; the closed socket says the rest.
        if (sent <= 0)
            return;
        rest.remove_prefix(static_cast<std::size_t>(sent));
    }
}

std::optional<ProcStat> statOf(pid_t pid) {
    std::string path = "/proc/" + std::to_string(pid) + "/stat";
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string text;
    char buffer[1024];
    for (;;) {
        auto got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return parseProcStat(text);
}

struct Descendant {
    pid_t pid;
    pid_t parent;
    pid_t group;
};

// Every process below this one, as /proc shows them now.
std::vector<Descendant> descendants() {
    std::map<pid_t, std::vector<Descendant>> children;
    if (DIR* proc = ::opendir("/proc")) {
        while (dirent* entry = ::readdir(proc)) {
            char* end = nullptr;
            long pid = std::strtol(entry->d_name, &end, 10);
            if (pid <= 0 || *end != '\0')
                continue;
            if (auto stat = statOf(static_cast<pid_t>(pid)); stat && stat->state != 'Z')
                children[stat->parent].push_back({static_cast<pid_t>(pid), stat->parent, stat->group});
        }
        ::closedir(proc);
    }
    std::vector<Descendant> found;
    std::vector<pid_t> parents{::getpid()};
    std::set<pid_t> seen;
    while (!parents.empty()) {
        pid_t parent = parents.back();
        parents.pop_back();
        for (const auto& child : children[parent]) {
            if (!seen.insert(child.pid).second)
                continue;
            found.push_back(child);
            parents.push_back(child.pid);
        }
    }
    return found;
}

// Signals one descendant found in /proc. Its process id is certain to be the same process for a
// child of this helper, which alone can reap it; a deeper one could have ended and its id been
// given to another process meanwhile, so it is held by a pidfd and signalled only while its
// parent is still the one seen (or this helper, when that parent has ended since).
void signalDescendant(const Descendant& descendant, int signal) {
    if (descendant.parent == ::getpid()) {
        ::kill(descendant.pid, signal);
        return;
    }
    int handle = static_cast<int>(::syscall(SYS_pidfd_open, descendant.pid, 0));
    if (handle < 0) {
        // A system without pidfds: the id as it was seen a moment ago.
        if (errno == ENOSYS)
            ::kill(descendant.pid, signal);
        return;
    }
    auto now = statOf(descendant.pid);
    if (now && (now->parent == descendant.parent || now->parent == ::getpid()))
        ::syscall(SYS_pidfd_send_signal, handle, signal, nullptr, 0);
    ::close(handle);
}

class Helper {
public:
    explicit Helper(pid_t program) : m_program(program) {}

    // Signals everything the program started, the program included: its group at once while the
    // program has not been reaped (so the group's id is still its own), then every descendant
    // outside that group one by one.
    void signalAll(int signal) {
        bool groupSignalled = false;
        if (!m_programReaped)
            groupSignalled = ::kill(-m_program, signal) == 0;
        for (const auto& descendant : descendants())
            if (!(groupSignalled && descendant.group == m_program))
                signalDescendant(descendant, signal);
    }

    // Reaps every child that has ended (the program's end is told to the runner); false once no
    // child is left, which for a subreaper means no descendant is left either.
    bool reap() {
        for (;;) {
            int status = 0;
            pid_t pid = ::waitpid(-1, &status, WNOHANG);
            if (pid > 0) {
                if (pid == m_program) {
                    m_programReaped = true;
                    if (WIFEXITED(status))
                        tell(ContainProtocol::exited, WEXITSTATUS(status));
                    else
                        tell(ContainProtocol::signaled, WIFSIGNALED(status) ? WTERMSIG(status) : 0);
                }
                continue;
            }
            if (pid < 0 && errno == EINTR)
                continue;
            return pid == 0;
        }
    }

    // Until the program has ended and nothing it started is left.
    void run(int signals) {
        bool controlOpen = true;
        bool killing = false;
        for (;;) {
            if (killing)
                signalAll(SIGKILL);
            if (!reap())
                return;
            pollfd watched[2] = {{signals, POLLIN, 0}, {controlOpen ? control : -1, POLLIN, 0}};
            if (::poll(watched, 2, killing ? killLookMilliseconds : -1) < 0 && errno != EINTR)
                killing = true;
            if (watched[0].revents & POLLIN) {
                signalfd_siginfo info{};
                if (::read(signals, &info, sizeof info) == sizeof info &&
                    (info.ssi_signo == SIGTERM || info.ssi_signo == SIGHUP))
                    killing = true;
            }
            if (watched[1].revents != 0) {
                char command = 0;
                auto got = ::recv(control, &command, 1, MSG_DONTWAIT);
                if (got < 0 && (errno == EAGAIN || errno == EINTR))
                    continue;
                if (got <= 0) {
                    controlOpen = false;
                    killing = true;
                } else if (command == ContainProtocol::interrupt) {
                    signalAll(SIGINT);
                } else if (command == ContainProtocol::terminate) {
                    signalAll(SIGTERM);
                } else if (command == ContainProtocol::kill) {
                    killing = true;
                }
            }
        }
    }

private:
    const pid_t m_program;
    bool m_programReaped = false;
};

// Standard input, output and error to /dev/null, so that only the program and what it started
// hold the runner's pipes.
void letGoOfStandardStreams() {
    int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0)
        return;
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        ::dup2(null, fd);
    ::close(null);
}

}

int main(int argc, char** argv) {
    if (argc < 2 || ::fcntl(control, F_SETFD, FD_CLOEXEC) != 0)
        return exitStartFailed;
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0) {
        tell(ContainProtocol::failed, errno);
        return exitStartFailed;
    }
    // The helper's own signals come through a descriptor; the program starts with none blocked
    // and every disposition at its default.
    sigset_t handled;
    sigemptyset(&handled);
    for (int signal : {SIGCHLD, SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE})
        sigaddset(&handled, signal);
    ::sigprocmask(SIG_BLOCK, &handled, nullptr);
    int signals = ::signalfd(-1, &handled, SFD_CLOEXEC | SFD_NONBLOCK);
    if (signals < 0) {
        tell(ContainProtocol::failed, errno);
        return exitStartFailed;
    }

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    pid_t program = -1;
    int failure = ::posix_spawn(&program, argv[1], nullptr, &attributes, argv + 1, environ);
    posix_spawnattr_destroy(&attributes);
    if (failure != 0) {
        tell(ContainProtocol::failed, failure);
        return exitStartFailed;
    }
    tell(ContainProtocol::started, program);
    letGoOfStandardStreams();

    Helper helper(program);
    helper.run(signals);
    return 0;
}
