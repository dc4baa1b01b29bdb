/*
 * Starts a child in its own process group with piped streams, and follows it until it is reaped. A
 * waiter thread blocks in waitpid, runs the exit callback, then publishes the status under
 * m_mutex, which the waiting and signalling methods read. Reads and writes poll a non-blocking
 * pipe end together with a wake descriptor, so another thread can end them. Termination goes to
 * the whole group, first SIGTERM and after the grace SIGKILL, and returns once the child has been
 * reaped.
 */
#include "TessarontRunner/process/ChildProcess.h"

#include "TessarontRunner/process/ContainProtocol.h"
#include "TessarontRunner/process/ProcStat.h"
#include "TessarontRunner/process/ProcessError.h"
#include "foundation/files/ProcFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>

namespace tessaront {

namespace {

// Closes a descriptor once, when its owner goes.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    // The source is left at -1, so its destructor closes nothing and the descriptor keeps a single
    // owner.
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }

    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }
    void reset() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

std::pair<Descriptor, Descriptor> makePipe() {
    int ends[2];
    // O_CLOEXEC keeps these ends out of other children started meanwhile; a stray copy of a write
    // end would hold back the end of file.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throw ProcessError::couldNotStart(std::strerror(errno));
    return {Descriptor(ends[0]), Descriptor(ends[1])};
}

void setNonBlocking(int fd) {
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

Descriptor makeWake() {
    int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0)
        throw ProcessError::couldNotStart(std::strerror(errno));
    return Descriptor(fd);
}

// A wake descriptor stays readable once signalled, so every later wait ends at once too.
void signalWake(const Descriptor& wake) {
    // An eventfd takes exactly eight bytes per write. The result can be ignored: the write would
    // fail for a full counter, and then the descriptor is readable already.
    uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wake.get(), &one, sizeof one);
}

// Waits until fd is ready for events or the wake is signalled; false when woken.
bool awaitReady(int fd, short events, const Descriptor& wake) {
    pollfd entries[2] = {{fd, events, 0}, {wake.get(), POLLIN, 0}};
    for (;;) {
        int ready = ::poll(entries, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return false;
        // The wake is looked at first, so an interrupted caller stops even while its pipe still
        // has data or room.
        if (entries[1].revents != 0)
            return false;
        // Hang-ups and errors count as ready too; the read or write that follows then reports the
        // end of file or the error.
        if (entries[0].revents != 0)
            return true;
    }
}

void ignoreBrokenPipesOnce() {
    // With SIGPIPE ignored in the whole process, writing to a child that closed its input gives
    // EPIPE, which writeInput returns, instead of killing this process.
    static std::once_flag once;
    std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

ExitStatus exitStatusOf(int status) {
    // Exit code 3 fills only exitCode, and death by SIGKILL fills only signal, with 9.
    ExitStatus result;
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    return result;
}

// Owns what posix_spawn needs, so every exit path frees it.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;

    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
};

// The pointers lead into the strings themselves, so texts must stay alive and unchanged until
// posix_spawn has returned. The closing null ends the list as argv and envp require.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (auto& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}

// Each stream has its own wake, so interrupting the output reader leaves a blocked writer or error
// reader alone.
struct ChildProcess::Pipes {
    Descriptor input;
    Descriptor output;
    Descriptor error;
    Descriptor inputWake = makeWake();
    Descriptor outputWake = makeWake();
    Descriptor errorWake = makeWake();
};

ChildProcess::ChildProcess() : m_pipes(std::make_unique<Pipes>()) {}

std::unique_ptr<ChildProcess> ChildProcess::spawn(const ChildSpec& spec) {
    ignoreBrokenPipesOnce();
    std::unique_ptr<ChildProcess> child(new ChildProcess);
    auto& pipes = *child->m_pipes;

    // The child's ends stay in these locals and close when spawn returns or throws. If this
    // process kept outputWrite, read would never see the end of the output; if it kept inputRead,
    // a write to a dead child would not fail.
    auto [inputRead, inputWrite] = makePipe();
    auto [outputRead, outputWrite] = makePipe();
    Descriptor errorRead;
    Descriptor errorWrite;
    if (spec.errorStream == ChildSpec::ErrorStream::pipe) {
        std::tie(errorRead, errorWrite) = makePipe();
    } else {
        errorWrite = Descriptor(::open("/dev/null", O_WRONLY | O_CLOEXEC));
        if (!errorWrite)
            throw ProcessError::couldNotStart(std::strerror(errno));
    }

    SpawnSetup setup;
    // The copies made by dup2 lose the close-on-exec flag, so the child keeps just these standard
    // streams, and the control descriptor if given, out of the descriptors opened here.
    posix_spawn_file_actions_adddup2(&setup.actions, inputRead.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, outputWrite.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, errorWrite.get(), STDERR_FILENO);
    if (spec.control >= 0)
        posix_spawn_file_actions_adddup2(&setup.actions, spec.control, ContainProtocol::controlDescriptor);
    if (!spec.workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&setup.actions, spec.workingDirectory.c_str());

    // A new process group lets one signal reach everything the child starts; the toolkit's
    // signal mask and the ignored SIGPIPE are not handed on.
    sigset_t noSignals;
    sigset_t allSignals;
    sigemptyset(&noSignals);
    sigfillset(&allSignals);
    posix_spawnattr_setflags(&setup.attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // Group 0 means a new group whose id is the child's own pid, which is why signalGroup can
    // address it as -m_pid.
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    posix_spawnattr_setsigmask(&setup.attributes, &noSignals);
    posix_spawnattr_setsigdefault(&setup.attributes, &allSignals);

    std::vector<std::string> argumentTexts;
    argumentTexts.push_back(spec.executable.string());
    argumentTexts.insert(argumentTexts.end(), spec.arguments.begin(), spec.arguments.end());
    std::vector<std::string> environmentTexts;
    for (const auto& [name, value] : spec.environment)
        environmentTexts.push_back(name + "=" + value);
    auto argv = pointersTo(argumentTexts);
    auto envp = pointersTo(environmentTexts);

    pid_t pid = -1;
    int failure = ::posix_spawn(&pid, spec.executable.c_str(), &setup.actions, &setup.attributes, argv.data(),
                                envp.data());
    if (failure != 0)
        throw ProcessError::couldNotStart(std::strerror(failure));

    // The waiter thread reads m_pid and m_onExit without a lock, so both must be set before it
    // starts.
    child->m_pid = pid;
    child->m_onExit = spec.onExit;
    child->m_waiter = std::jthread([raw = child.get()] { raw->waitForExit(); });
    pipes.input = std::move(inputWrite);
    pipes.output = std::move(outputRead);
    pipes.error = std::move(errorRead);
    // Our ends never block a thread that someone may need to wake.
    setNonBlocking(pipes.input.get());
    setNonBlocking(pipes.output.get());
    if (pipes.error)
        setNonBlocking(pipes.error.get());
    return child;
}

// The waiter uses this object through a raw pointer, so it must be joined before the members go. A
// child still running is killed first, or the join would last as long as the child does.
ChildProcess::~ChildProcess() {
    if (m_pid > 0 && !hasExited())
        signalGroup(SIGKILL);
    if (m_waiter.joinable())
        m_waiter.join();
}

// The callback runs on the waiter thread without m_mutex held and before the status is set. It may
// therefore ask hasExited, which still says false, but calling wait from it would never return.
void ChildProcess::waitForExit() {
    int status = 0;
    pid_t reaped;
    do {
        reaped = ::waitpid(m_pid, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    // Someone else reaped our child (it should not happen): the status is unknown.
    ExitStatus result = reaped == m_pid ? exitStatusOf(status) : ExitStatus{};
    // Before waiters wake, so an owner that waits may destroy what the callback touches.
    if (m_onExit)
        m_onExit(result);
    {
        std::lock_guard lock(m_mutex);
        m_status = result;
    }
    m_exited.notify_all();
}

std::error_code ChildProcess::writeInput(std::string_view bytes) {
    auto& pipes = *m_pipes;
    // Held for the whole message, so messages from several threads never mix within the pipe.
    std::lock_guard lock(m_inputMutex);
    while (!bytes.empty()) {
        if (!pipes.input)
            return std::make_error_code(std::errc::operation_canceled);
        ssize_t written = ::write(pipes.input.get(), bytes.data(), bytes.size());
        if (written > 0) {
            // A pipe may take only part: of 100,000 bytes it might accept 65,536, and the loop
            // goes on with the other 34,464.
            bytes.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno != EAGAIN)
            return {errno, std::generic_category()};
        if (!awaitReady(pipes.input.get(), POLLOUT, pipes.inputWake))
            return std::make_error_code(std::errc::operation_canceled);
    }
    return {};
}

void ChildProcess::closeInput() {
    // The wake must come before the lock: a writer stuck on a full pipe holds m_inputMutex until
    // woken. Later writes find the descriptor reset and return operation_canceled.
    signalWake(m_pipes->inputWake);
    std::lock_guard lock(m_inputMutex);
    m_pipes->input.reset();
}

// Zero means end of file; no value means interrupted, failed, or a stream that was not piped. The
// buffer must not be empty, since a read of no bytes would look like the end.
std::optional<std::size_t> ChildProcess::read(Stream stream, std::span<char> buffer) {
    auto& pipes = *m_pipes;
    const Descriptor& fd = stream == Stream::output ? pipes.output : pipes.error;
    const Descriptor& wake = stream == Stream::output ? pipes.outputWake : pipes.errorWake;
    if (!fd)
        return std::nullopt;
    for (;;) {
        if (!awaitReady(fd.get(), POLLIN, wake))
            return std::nullopt;
        ssize_t count = ::read(fd.get(), buffer.data(), buffer.size());
        if (count >= 0)
            return static_cast<std::size_t>(count);
        if (errno != EINTR && errno != EAGAIN)
            return std::nullopt;
    }
}

void ChildProcess::interruptRead(Stream stream) {
    signalWake(stream == Stream::output ? m_pipes->outputWake : m_pipes->errorWake);
}

void ChildProcess::signalGroup(int signal) {
    std::lock_guard lock(m_mutex);
    if (m_groupGone)
        return;
    if (::kill(-m_pid, signal) == 0)
        return;
    if (errno != ESRCH)
        return;
    // Without a status the child is not known to be reaped, so its pid is still tried directly
    // below.
    if (m_status) {
        // Nothing of the group is left; its id may be handed out again, so never signal it.
        m_groupGone = true;
        return;
    }
    // The child left its group; it is still ours until reaped.
    ::kill(m_pid, signal);
}

ExitStatus ChildProcess::terminate(std::chrono::milliseconds grace, MonotonicClock& clock) {
    // One deadline covers both waits: with a grace of 2000 ms and a child gone after 300 ms, the
    // rest of its group has 1700 ms left before SIGKILL.
    auto deadline = deadlineAfter(clock, grace);
    signalGroup(SIGTERM);
    if (!waitUntil(deadline, clock) || !waitGroupGone(deadline, clock))
        signalGroup(SIGKILL);
    return wait();
}

bool ChildProcess::hasExited() const {
    std::lock_guard lock(m_mutex);
    return m_status.has_value();
}

std::optional<ExitStatus> ChildProcess::exitStatus() const {
    std::lock_guard lock(m_mutex);
    return m_status;
}

std::optional<ExitStatus> ChildProcess::waitUntil(MonotonicClock::TimePoint deadline, MonotonicClock& clock) {
    std::unique_lock lock(m_mutex);
    clock.waitUntil(lock, m_exited, {}, deadline, [this] { return m_status.has_value(); });
    return m_status;
}

ExitStatus ChildProcess::wait() {
    std::unique_lock lock(m_mutex);
    m_exited.wait(lock, [this] { return m_status.has_value(); });
    return *m_status;
}

bool ChildProcess::groupAlive() const {
    {
        std::lock_guard lock(m_mutex);
        if (!m_status)
            return true;
        if (m_groupGone)
            return false;
    }
    // Called without m_mutex, so the scan of /proc does not hold up the waiter thread or other
    // callers.
    return processGroupAlive(m_pid);
}

bool ChildProcess::waitGroupGone(MonotonicClock::TimePoint deadline, MonotonicClock& clock) {
    constexpr auto checkPeriod = std::chrono::milliseconds(20);
    for (;;) {
        if (!groupAlive())
            return true;
        if (clock.now() >= deadline)
            return false;
        std::unique_lock lock(m_mutex);
        // The predicate is never true, so this is a plain pause of 20 ms between checks, in real
        // time even though the deadline is judged by clock. groupAlive takes m_mutex itself, so
        // the lock may only be taken after it.
        m_exited.wait_for(lock, checkPeriod, [] { return false; });
    }
}

bool processGroupAlive(pid_t groupId) {
    // Negating 0 would address the caller's own group, and a negative id would turn into the pid
    // of a single process.
    if (groupId <= 0)
        return false;
    // Signal 0 delivers nothing and only tests whether the group exists. A refusal for lack of
    // permission still proves members, so only ESRCH ends the search here.
    if (::kill(-groupId, 0) != 0 && errno == ESRCH)
        return false;
    // Members remain; they may all be zombies waiting for a parent that reaps them.
    DIR* folder = ::opendir("/proc");
    if (!folder)
        return true;
    bool alive = false;
    while (dirent* entry = ::readdir(folder)) {
        char* end = nullptr;
        long pid = std::strtol(entry->d_name, &end, 10);
        // Only wholly numeric names are processes: "1234" passes, while "self" gives 0 and is
        // skipped.
        if (pid <= 0 || *end != '\0')
            continue;
        auto stat = parseProcStat(readProcFile(std::string("/proc/") + entry->d_name + "/stat"));
        if (stat && stat->group == groupId && stat->state != 'Z' && stat->state != 'X') {
            alive = true;
            break;
        }
    }
    ::closedir(folder);
    return alive;
}

}
