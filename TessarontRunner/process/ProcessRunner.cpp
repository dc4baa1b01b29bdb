#include "TessarontRunner/process/ProcessRunner.h"

#include "TessarontRunner/process/ContainedChild.h"
#include "foundation/text/UTF8.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tessaront {

namespace {

// After SIGKILL a process is gone as soon as its current system call returns.
constexpr auto killedWait = std::chrono::seconds(5);

constexpr std::size_t readChunkBytes = 65536;

// Cuts standard output into lines for the handler; lines longer than the bound are dropped whole.
class LineAssembler {
public:
    explicit LineAssembler(const std::function<void(std::string_view)>& handler) : m_handler(handler) {}

    void feed(std::string_view chunk) {
        std::size_t start = 0;
        for (auto end = chunk.find('\n'); end != std::string_view::npos; end = chunk.find('\n', start)) {
            if (m_skipping) {
                m_skipping = false;
            } else {
                m_pending.append(chunk.substr(start, end - start));
                deliver();
            }
            start = end + 1;
        }
        if (m_skipping)
            return;
        m_pending.append(chunk.substr(start));
        if (m_pending.size() > longestLineBytes) {
            std::string().swap(m_pending);
            m_skipping = true;
        }
    }

    void finish() {
        if (!m_skipping && !m_pending.empty())
            deliver();
        m_pending.clear();
    }

private:
    void deliver() {
        auto line = UTF8::sanitized(m_pending);
        m_pending.clear();
        try {
            m_handler(line);
        } catch (...) {
            // The handler's failure is its own business; the output still has to be drained.
        }
    }

    const std::function<void(std::string_view)>& m_handler;
    std::string m_pending;
    bool m_skipping = false;
};

// One output pipe's bytes, shared by its reader thread and the waiting caller.
class Collector {
public:
    void append(std::string_view chunk) {
        std::lock_guard lock(m_mutex);
        if (m_data.size() < keptOutputBytes)
            m_data.append(chunk.substr(0, keptOutputBytes - m_data.size()));
    }

    void markDone() {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_doneChanged.notify_all();
    }

    void waitDone(MonotonicClock& clock, MonotonicClock::TimePoint deadline) {
        std::unique_lock lock(m_mutex);
        clock.waitUntil(lock, m_doneChanged, {}, deadline, [this] { return m_done; });
    }

    std::string text() {
        std::lock_guard lock(m_mutex);
        return UTF8::sanitized(m_data);
    }

private:
    std::mutex m_mutex;
    std::condition_variable_any m_doneChanged;
    std::string m_data;
    bool m_done = false;
};

void readPipe(ChildProcess& child, ChildProcess::Stream stream, Collector& collector,
              const std::function<void(std::string_view)>* handler) {
    std::optional<LineAssembler> lines;
    if (handler && *handler)
        lines.emplace(*handler);
    std::string buffer(readChunkBytes, '\0');
    for (;;) {
        auto count = child.read(stream, buffer);
        // Cut short by the caller: what was not delivered by now stays missing.
        if (!count)
            return;
        if (*count == 0)
            break;
        std::string_view chunk(buffer.data(), *count);
        collector.append(chunk);
        if (lines)
            lines->feed(chunk);
    }
    if (lines)
        lines->finish();
    collector.markDone();
}

// The one stop of a run, shared by the time limit, the caller's cancellation and the SIGKILL.
// Its signals reach everything the child started (see ContainedChild).
class Stopper {
public:
    Stopper(ContainedChild& child, std::chrono::milliseconds killDelay, MonotonicClock& clock)
        : m_child(child), m_killDelay(killDelay), m_clock(clock) {}

    void stop() {
        {
            std::lock_guard lock(m_mutex);
            // A child that has ended is not stopped any more, even before the runner noticed.
            if (m_stopping || m_done || m_exited)
                return;
            m_stopping = true;
            m_killAt = deadlineAfter(m_clock, m_killDelay);
        }
        m_child.interrupt();
        m_changed.notify_all();
    }

    void childExited() {
        {
            std::lock_guard lock(m_mutex);
            m_exited = true;
        }
        m_changed.notify_all();
    }

    // Waits for the child's end, stopping it at the time limit and killing it at the kill time.
    // Returns whether the run was stopped.
    bool waitForExit(std::optional<MonotonicClock::TimePoint> limitAt) {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (m_exited) {
                m_done = true;
                return m_stopping;
            }
            auto now = m_clock.now();
            if (!m_stopping && limitAt && now >= *limitAt) {
                lock.unlock();
                stop();
                lock.lock();
                continue;
            }
            if (m_stopping && !m_killed && now >= *m_killAt) {
                m_killed = true;
                lock.unlock();
                m_child.kill();
                lock.lock();
                continue;
            }
            auto wakeAt = MonotonicClock::never;
            if (!m_stopping && limitAt)
                wakeAt = *limitAt;
            if (m_stopping && !m_killed)
                wakeAt = *m_killAt;
            bool stoppingSeen = m_stopping;
            m_clock.waitUntil(lock, m_changed, {}, wakeAt, [&] { return m_exited || m_stopping != stoppingSeen; });
        }
    }

    // Once a child that was not stopped has ended: what it left running gets SIGTERM, and
    // SIGKILL after the kill delay, so nothing of a finished run keeps running.
    void endLeft() {
        m_child.terminate();
        if (m_child.waitGone(deadlineAfter(m_clock, m_killDelay), m_clock))
            return;
        m_child.kill();
        m_child.waitGone(deadlineAfter(m_clock, killedWait), m_clock);
    }

    // Once a stopped child has ended: what it started may not outlive the run. They had their
    // SIGINT; whatever still runs at the kill time gets SIGKILL.
    void endStopped() {
        MonotonicClock::TimePoint killAt;
        bool killed = false;
        {
            std::lock_guard lock(m_mutex);
            killAt = *m_killAt;
            killed = m_killed;
        }
        if (!killed && m_child.waitGone(killAt, m_clock))
            return;
        if (!killed)
            m_child.kill();
        m_child.waitGone(deadlineAfter(m_clock, killedWait), m_clock);
    }

private:
    ContainedChild& m_child;
    std::chrono::milliseconds m_killDelay;
    MonotonicClock& m_clock;
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    bool m_stopping = false;
    bool m_done = false;
    bool m_exited = false;
    bool m_killed = false;
    std::optional<MonotonicClock::TimePoint> m_killAt;
};

bool isExecutableFile(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return false;
    return ::access(path.c_str(), X_OK) == 0;
}

}

std::optional<std::filesystem::path> resolveExecutable(std::string_view name,
                                                       std::optional<std::string_view> searchPath) {
    if (name.empty())
        return std::nullopt;
    if (name.find('/') != std::string_view::npos) {
        std::error_code error;
        auto path = std::filesystem::absolute(std::filesystem::path(name), error);
        if (error || !isExecutableFile(path))
            return std::nullopt;
        return path;
    }
    std::string_view rest = searchPath.value_or("");
    while (!rest.empty()) {
        auto colon = rest.find(':');
        auto folder = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (folder.empty())
            continue;
        // A relative entry means the application's working folder: the child changes folder
        // before it starts the program.
        std::error_code error;
        auto candidate = std::filesystem::absolute(std::filesystem::path(folder) / name, error);
        if (!error && isExecutableFile(candidate))
            return candidate;
    }
    return std::nullopt;
}

ProcessResult runProcess(const ProcessRequest& request, std::stop_token stop) {
    auto environment = request.environment ? *request.environment : processEnvironment();
    std::optional<std::string_view> searchPath;
    if (auto path = environment.find("PATH"); path != environment.end())
        searchPath = path->second;
    auto executable = resolveExecutable(request.executable, searchPath);
    if (!executable)
        throw ProcessError::notFound(request.executable);

    // The child's end reaches the stopper through this, set before the stopper exists.
    struct ExitRelay {
        std::mutex mutex;
        Stopper* stopper = nullptr;
        std::optional<ExitStatus> status;
    } relay;

    ChildSpec spec;
    spec.executable = *executable;
    spec.arguments = request.arguments;
    spec.workingDirectory = request.directory;
    spec.environment = std::move(environment);
    MonotonicClock& clock = *request.timings.clock;
    auto child = ContainedChild::spawn(spec, [&relay](const ExitStatus& status) {
        std::lock_guard lock(relay.mutex);
        relay.status = status;
        if (relay.stopper)
            relay.stopper->childExited();
    });
    std::optional<MonotonicClock::TimePoint> limitAt;
    if (request.timeLimit)
        limitAt = deadlineAfter(clock, *request.timeLimit);

    Stopper stopper(*child, request.timings.killDelay, clock);
    {
        std::lock_guard lock(relay.mutex);
        relay.stopper = &stopper;
        if (relay.status)
            stopper.childExited();
    }

    ChildProcess& process = child->process();
    Collector output;
    Collector error;
    std::jthread outputReader([&] { readPipe(process, ChildProcess::Stream::output, output, &request.onLine); });
    std::jthread errorReader([&] { readPipe(process, ChildProcess::Stream::error, error, nullptr); });
    std::jthread inputWriter([&] {
        // A child that does not read, or is gone, makes the write fail; that is its business.
        (void)process.writeInput(request.input);
        process.closeInput();
    });

    bool aborted = false;
    {
        std::stop_callback cancel(stop, [&stopper] { stopper.stop(); });
        aborted = stopper.waitForExit(limitAt);
    }
    ExitStatus status;
    {
        std::lock_guard lock(relay.mutex);
        status = *relay.status;
        relay.stopper = nullptr;
    }
    // Nothing the child started outlives the run, in its group or out of it.
    if (aborted)
        stopper.endStopped();
    else
        stopper.endLeft();

    output.waitDone(clock, deadlineAfter(clock, request.timings.readerWait));
    auto stdoutText = output.text();
    process.interruptRead(ChildProcess::Stream::output);
    error.waitDone(clock, deadlineAfter(clock, request.timings.readerWait));
    auto stderrText = error.text();
    process.interruptRead(ChildProcess::Stream::error);
    process.closeInput();
    outputReader.join();
    errorReader.join();
    inputWriter.join();

    ProcessResult result;
    result.exitCode = status.exitCode;
    result.stdoutText = std::move(stdoutText);
    result.stderrText = std::move(stderrText);
    result.aborted = aborted;
    return result;
}

}
