/*
 * Spawns a program with its three standard streams on pipes, then feeds its input and gathers its
 * output in one poll loop until both output pipes end or the deadline passes. Pipe owns the
 * descriptors, so they are closed on a throw as well. The order matters: the child's ends are
 * closed here right after the spawn, and the child is reaped only after the loop.
 */
#include "tests/support/ChildCapture.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tessaront::test {

namespace {

class Pipe {
public:
    Pipe() {
        // Close-on-exec keeps our ends out of the child, while the dup2 copies on 0, 1 and 2 stay
        // open. A child holding the write end of its own input would never see it end.
        if (pipe2(m_ends, O_CLOEXEC) != 0)
            throw std::runtime_error("could not create a pipe");
    }
    ~Pipe() {
        closeEnd(0);
        closeEnd(1);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    int end(int which) const { return m_ends[which]; }
    void closeEnd(int which) {
        if (m_ends[which] >= 0)
            close(m_ends[which]);
        // The -1 marks the end as closed, so the destructor cannot close a descriptor number that
        // has since been reused.
        m_ends[which] = -1;
    }

private:
    int m_ends[2] = {-1, -1};
};

// Inherited entries named in changes are dropped first, then those with a value are added. With
// HOME set to "/t" and LANG to none, the result has one HOME=/t and no LANG.
std::vector<std::string> mergedEnvironment(const std::map<std::string, std::optional<std::string>>& changes) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        std::string line(*entry);
        auto name = line.substr(0, line.find('='));
        if (!changes.contains(name))
            result.push_back(std::move(line));
    }
    for (const auto& [name, value] : changes)
        if (value)
            result.push_back(name + "=" + *value);
    return result;
}

// The pointers lead into texts, which must outlive the result and stay unchanged. The closing null
// is how posix_spawnp finds the end.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (auto& text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

}

ChildRun captureChild(const std::vector<std::string>& argv, const ChildOptions& options) {
    Pipe in, out, err;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.end(0), 0);
    posix_spawn_file_actions_adddup2(&actions, out.end(1), 1);
    posix_spawn_file_actions_adddup2(&actions, err.end(1), 2);

    auto arguments = argv;
    auto argumentPointers = pointers(arguments);
    auto environment = mergedEnvironment(options.environment);
    auto environmentPointers = pointers(environment);
    pid_t pid = -1;
    // The error number is the return value, not errno. An empty argv throws std::out_of_range from
    // at(0).
    int spawned = posix_spawnp(&pid, argv.at(0).c_str(), &actions, nullptr, argumentPointers.data(),
                               environmentPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("could not start " + argv[0] + ": " + std::strerror(spawned));
    in.closeEnd(0);
    // While we held a write end ourselves, reading the child's output would never reach its end.
    out.closeEnd(1);
    err.closeEnd(1);
    // A blocking write of a long input could stall while the child itself waits for us to read its
    // output.
    for (int fd : {in.end(1), out.end(0), err.end(0)})
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);

    // A child that stops reading must not kill us with SIGPIPE.
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    // Set after the spawn, since an ignored signal stays ignored across exec. It holds for the
    // whole process, so the previous action is restored at the end.
    sigaction(SIGPIPE, &ignore, &previous);

    ChildRun run;
    std::size_t written = 0;
    if (options.input.empty())
        in.closeEnd(1);
    auto deadline = std::chrono::steady_clock::now() + options.limit;
    char buffer[65536];
    while (out.end(0) >= 0 || err.end(0) >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The cast truncates, so with 0.4 ms left the count is 0 and the child is killed.
        if (left.count() <= 0) {
            run.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        // A closed end is -1 here, and poll skips negative descriptors.
        pollfd fds[3] = {{out.end(0), POLLIN, 0}, {err.end(0), POLLIN, 0}, {in.end(1), POLLOUT, 0}};
        if (poll(fds, 3, static_cast<int>(left.count())) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            auto got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0)
                (i == 0 ? run.out : run.err).append(buffer, static_cast<std::size_t>(got));
            else if (got == 0 || (errno != EAGAIN && errno != EINTR))
                (i == 0 ? out : err).closeEnd(0);
        }
        if (fds[2].fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            auto put = ::write(in.end(1), options.input.data() + written, options.input.size() - written);
            if (put > 0)
                written += static_cast<std::size_t>(put);
            // A child that closed its input makes the write fail with EPIPE; only the input is
            // given up, and its output is still collected.
            if ((put < 0 && errno != EAGAIN && errno != EINTR) || written == options.input.size())
                in.closeEnd(1);
        }
    }
    in.closeEnd(1);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    sigaction(SIGPIPE, &previous, nullptr);
    if (!run.timedOut && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    return run;
}

}
