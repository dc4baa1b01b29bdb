/*
 * Runs the real git program as a child process for each step, from the setup in the constructor to
 * the commits of a test. git() is the way in: it has spawnGit() start the child with an
 * environment built from scratch, drain() collect both outputs, and then turns any status but a
 * plain exit with 0 into an exception. The repository and the home folder given to git lie side by
 * side in one temporary folder, so the home never shows up as untracked files.
 */
#include "tests/support/TemporaryGitRepository.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tessaront::test {
namespace {

namespace fs = std::filesystem;

struct Output {
    int status = -1;
    std::string out;
    std::string err;
};

// Reads both pipes to their end without letting either fill up.
void drain(int outFd, int errFd, Output& output) {
    // Waiting on both pipes at once matters: reading one to its end first could block forever
    // while git is stuck writing to the other.
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    int open = 2;
    char buffer[8192];
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            // A read of 0 bytes means that every write end is closed. An interrupted read leaves
            // the pipe open for the next round.
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                (i == 0 ? output.out : output.err).append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                // poll skips entries with a negative descriptor, so the finished pipe no longer
                // wakes the loop.
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

Output spawnGit(const fs::path& directory, const std::vector<std::string>& arguments, const fs::path& home) {
    // The child gets only these variables and PATH, so the user's git settings and GIT_ variables
    // cannot change a result. LC_ALL=C keeps git's messages in one language.
    std::vector<std::string> environment = {"HOME=" + home.string(), "GIT_CONFIG_NOSYSTEM=1", "LC_ALL=C"};
    if (const char* path = std::getenv("PATH"))
        environment.push_back(std::string("PATH=") + path);
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    // argv and envp hold pointers into the strings of words and environment, so those vectors must
    // not change from here until the spawn. Both arrays end with a null pointer.
    envp.push_back(nullptr);

    std::vector<std::string> words = {"git", "-C", directory.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int outPipe[2], errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // An empty standard input keeps git from waiting for someone to type.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The pipes are close-on-exec, but the copies that dup2 makes are not, so git keeps just
    // descriptors 1 and 2 of them.
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, "git", &actions, nullptr, argv.data(), envp.data());
    // The parent's write ends are closed before drain(), which would otherwise never see the end
    // of the output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    Output output;
    if (spawned != 0) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        throw std::runtime_error("git could not be started");
    }
    // Read before waiting: git could not exit while blocked on a full pipe.
    drain(outPipe[0], errPipe[0], output);
    while (::waitpid(pid, &output.status, 0) < 0 && errno == EINTR) {
    }
    return output;
}

}

TemporaryGitRepository::TemporaryGitRepository(InitialCommit initialCommit) : m_path(m_folder.path() / "repository") {
    // Both folders must exist before the first git call, which changes into the repository with
    // -C.
    fs::create_directories(m_path);
    fs::create_directories(scratch() / "home");
    git({"init", "--quiet", "--initial-branch=main"});
    git({"config", "user.name", "Tessaront Test"});
    git({"config", "user.email", "test@tessaront.invalid"});
    // Commits must not depend on a signing key.
    git({"config", "commit.gpgsign", "false"});
    if (initialCommit == InitialCommit::yes)
        commitFile("README.md", "A repository for one test.\n", "Initial commit");
}

std::string TemporaryGitRepository::git(const std::vector<std::string>& arguments, const fs::path& directory) const {
    const Output output = spawnGit(directory.empty() ? m_path : directory, arguments, scratch() / "home");
    // A git ended by a signal has no exit code, so WIFEXITED is tested first.
    if (!WIFEXITED(output.status) || WEXITSTATUS(output.status) != 0)
        throw std::runtime_error("git " + (arguments.empty() ? std::string() : arguments.front()) +
                                 " failed: " + output.err);
    std::string out = output.out;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

void TemporaryGitRepository::writeFile(const fs::path& relativePath, const std::string& text,
                                       const fs::path& directory) const {
    const fs::path file = (directory.empty() ? m_path : directory) / relativePath;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << text;
    if (!out)
        throw std::runtime_error("could not write " + file.string());
}

void TemporaryGitRepository::commitFile(const fs::path& relativePath, const std::string& text,
                                        const std::string& message, const fs::path& directory) const {
    writeFile(relativePath, text, directory);
    // The path is relative to directory, which git changes into, and "--" keeps a name that starts
    // with a dash from being read as an option.
    git({"add", "--", relativePath.string()}, directory);
    // Commits the whole index, so changes a test staged earlier go into this commit too.
    git({"commit", "--quiet", "-m", message}, directory);
}

}
