// The runner's side of the containment helper: it is started as an ordinary child with the
// program behind it and a socket pair as its control, tells how its start went before spawn
// returns, and tells the program's end on a reader thread.
#include "TessarontRunner/process/ContainedChild.h"

#include "TessarontRunner/process/ContainProtocol.h"
#include "TessarontRunner/process/ProcessError.h"
#include "foundation/files/Resources.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

namespace tessaront {

namespace {

// The helper kills what is left as soon as its control closes; SIGKILL is immediate.
constexpr auto helperEndWait = std::chrono::seconds(5);

// The next line from the socket, without its line feed; none once it has ended.
std::optional<std::string> readLine(int fd, std::string& pending) {
    for (;;) {
        if (auto end = pending.find('\n'); end != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            return line;
        }
        char buffer[256];
        auto got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return std::nullopt;
        pending.append(buffer, static_cast<std::size_t>(got));
    }
}

// The number after word and a space, when line is that report.
std::optional<long> reported(std::string_view line, std::string_view word) {
    if (!line.starts_with(word) || line.size() < word.size() + 2 || line[word.size()] != ' ')
        return std::nullopt;
    long value = 0;
    auto digits = line.substr(word.size() + 1);
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

}

std::filesystem::path containmentHelperOf(const std::filesystem::path& executable) {
    return (executable.parent_path().parent_path() / "libexec" / "tessaront" / "tessaront-contain").lexically_normal();
}

std::optional<std::filesystem::path> containmentHelper() {
    auto executable = Resources::runningExecutable();
    if (!executable)
        return std::nullopt;
    auto helper = containmentHelperOf(*executable);
    if (::access(helper.c_str(), X_OK) != 0)
        return std::nullopt;
    return helper;
}

std::unique_ptr<ContainedChild> ContainedChild::spawn(const ChildSpec& spec, ProgramExit onExit) {
    auto helper = containmentHelper();
    if (!helper)
        throw ProcessError::couldNotStart("the helper tessaront-contain is not installed beside the application");
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw ProcessError::couldNotStart(std::strerror(errno));
    std::unique_ptr<ContainedChild> child(new ContainedChild);
    child->m_control = ends[0];
    int theirs = ends[1];
    if (theirs == ContainProtocol::controlDescriptor) {
        // Handed on as itself, it would keep its close-on-exec flag.
        int moved = ::fcntl(theirs, F_DUPFD_CLOEXEC, ContainProtocol::controlDescriptor + 1);
        ::close(theirs);
        if (moved < 0)
            throw ProcessError::couldNotStart(std::strerror(errno));
        theirs = moved;
    }

    ChildSpec helperSpec = spec;
    helperSpec.executable = *helper;
    helperSpec.arguments = {spec.executable.string()};
    helperSpec.arguments.insert(helperSpec.arguments.end(), spec.arguments.begin(), spec.arguments.end());
    helperSpec.control = theirs;
    helperSpec.onExit = {};
    try {
        child->m_helper = ChildProcess::spawn(helperSpec);
    } catch (...) {
        ::close(theirs);
        throw;
    }
    ::close(theirs);

    std::string pending;
    auto first = readLine(child->m_control, pending);
    if (auto program = first ? reported(*first, ContainProtocol::started) : std::nullopt) {
        child->m_program = static_cast<pid_t>(*program);
    } else {
        child->m_helper->wait();
        auto failure = first ? reported(*first, ContainProtocol::failed) : std::nullopt;
        throw ProcessError::couldNotStart(failure ? std::strerror(static_cast<int>(*failure))
                                                  : "the helper tessaront-contain ended before the program started");
    }
    child->m_reader = std::jthread([raw = child.get(), onExit = std::move(onExit), pending]() mutable {
        raw->readReports(std::move(onExit), std::move(pending));
    });
    return child;
}

ContainedChild::~ContainedChild() {
    if (m_helper) {
        // Its end of the control reads the end of the stream: it kills what is left and ends.
        ::shutdown(m_control, SHUT_WR);
        if (!m_helper->waitUntil(deadlineAfter(MonotonicClock::steady(), helperEndWait)))
            m_helper.reset();
    }
    if (m_reader.joinable())
        m_reader.join();
    m_helper.reset();
    ::close(m_control);
}

void ContainedChild::readReports(ProgramExit onExit, std::string pending) {
    bool told = false;
    while (auto line = readLine(m_control, pending)) {
        if (told)
            continue;
        if (auto code = reported(*line, ContainProtocol::exited)) {
            told = true;
            onExit(ExitStatus{static_cast<int32_t>(*code), std::nullopt});
        } else if (auto signal = reported(*line, ContainProtocol::signaled)) {
            told = true;
            onExit(ExitStatus{std::nullopt, static_cast<int>(*signal)});
        }
    }
    // The helper is gone without a word about the program (killed from outside): how the program
    // ended is not known, but it is not running.
    if (!told)
        onExit(ExitStatus{});
}

void ContainedChild::ask(char command) {
    // One byte goes whole or not at all; a helper that is gone needs nothing more.
    (void)::send(m_control, &command, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
}

void ContainedChild::interrupt() { ask(ContainProtocol::interrupt); }

void ContainedChild::terminate() { ask(ContainProtocol::terminate); }

void ContainedChild::kill() { ask(ContainProtocol::kill); }

bool ContainedChild::waitGone(MonotonicClock::TimePoint deadline, MonotonicClock& clock) {
    return m_helper->waitUntil(deadline, clock).has_value();
}

}
