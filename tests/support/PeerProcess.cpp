// Peer programs of the tests and their collected output.
#include "tests/support/PeerProcess.h"

#include "foundation/files/ProcFile.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <span>
#include <stdexcept>

namespace tessaront::test {

PeerProcess::PeerProcess(const ChildSpec& spec, std::chrono::seconds grace) : m_grace(grace)
{
    // The child must exist before the readers start, because collect() reads from m_child at once.
    m_child = ChildProcess::spawn(spec);
    m_readers[0] = std::jthread([this] { collect(ChildProcess::Stream::output); });
    m_readers[1] = std::jthread([this] { collect(ChildProcess::Stream::error); });
}

PeerProcess::~PeerProcess()
{
    // The readers watch no stop token, so a read still blocked after the child's end, say because
    // a grandchild holds the pipe open, has to be interrupted. The threads are then joined by
    // their own destructors. m_readers is the last member declared and so the first destroyed,
    // while the mutex, the texts and the child still exist.
    m_child->terminate(m_grace);
    m_child->interruptRead(ChildProcess::Stream::output);
    m_child->interruptRead(ChildProcess::Stream::error);
}

std::string PeerProcess::waitForLine(std::string_view marker, std::chrono::seconds limit)
{
    std::unique_lock lock(m_mutex);
    std::string line;
    bool found = m_printed.wait_until(lock, std::chrono::steady_clock::now() + limit, [&] {
        for (const std::string& text : {m_text[0], m_text[1]}) {
            auto at = text.find(marker);
            if (at == std::string::npos)
                continue;
            // With "starting\nport 8080\n" and marker "port", at is 9, the newline before it is at
            // 8 and the one after it at 18, so the line is "port 8080". While the closing newline
            // has not arrived the search goes on waiting, so no half line is returned.
            auto start = text.rfind('\n', at);
            start = start == std::string::npos ? 0 : start + 1;
            auto end = text.find('\n', at);
            if (end == std::string::npos)
                continue;
            line = text.substr(start, end - start);
            return true;
        }
        return m_ended[0] && m_ended[1];
    });
    // The wait also succeeds when both streams have ended, and then line is still empty; that case
    // and the timeout throw alike.
    if (!found || line.empty())
        throw std::runtime_error("the peer did not print \"" + std::string(marker) + "\": " + m_text[0] + m_text[1]);
    return line;
}

std::optional<std::string> PeerProcess::nextLine(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    auto end = std::string::npos;
    m_printed.wait_until(lock, std::chrono::steady_clock::now() + limit, [&] {
        // The search comes before the check for the end, so lines already collected are handed out
        // even after the program has ended. For "a\nbc\n" the first call returns "a" and sets
        // m_taken to 2; the second finds the newline at 4 and returns "bc".
        end = m_text[0].find('\n', m_taken);
        return end != std::string::npos || m_ended[0];
    });
    if (end == std::string::npos)
        return std::nullopt;
    std::string line = m_text[0].substr(m_taken, end - m_taken);
    m_taken = end + 1;
    return line;
}

std::string PeerProcess::printed() const
{
    std::lock_guard lock(m_mutex);
    return m_text[0] + m_text[1];
}

std::string PeerProcess::errorText() const
{
    std::lock_guard lock(m_mutex);
    return m_text[1];
}

void PeerProcess::collect(ChildProcess::Stream stream)
{
    // Enough for any test's conversation with its peer; beyond it standard output stops growing
    // and standard error keeps its newer half, which is what a failure report wants.
    constexpr std::size_t kept = std::size_t(1) << 22;
    int index = stream == ChildProcess::Stream::output ? 0 : 1;
    std::array<char, 4096> buffer;
    for (;;) {
        // Reads without the lock, since the call may block and the waiting methods need the mutex
        // meanwhile.
        auto got = m_child->read(stream, std::span<char>(buffer));
        std::lock_guard lock(m_mutex);
        if (!got || *got == 0) {
            m_ended[index] = true;
            m_printed.notify_all();
            return;
        }
        std::string& text = m_text[index];
        // Only standard error may lose its front: m_taken is an offset into standard output, and
        // erasing there would make nextLine() skip text. Reading goes on past the limit, so the
        // child never blocks on a full pipe.
        if (index == 1 && text.size() > kept)
            text.erase(0, text.size() / 2);
        if (text.size() <= kept)
            text.append(buffer.data(), *got);
        m_printed.notify_all();
    }
}

std::vector<RunningProcess> runningProcesses()
{
    std::vector<RunningProcess> running;
    std::error_code error;
    // With the error code passed in, a /proc that cannot be opened gives an empty list instead of
    // an exception.
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string command = readProcFile(entry.path() / "cmdline");
        for (char& c : command)
            if (c == '\0')
                c = ' ';
        std::string stat = readProcFile(entry.path() / "stat");
        // After the name in parentheses: the state, then the parent's id.
        auto afterName = stat.rfind(')');
        // The name may itself contain a parenthesis, hence the search for the last one: "12 (a) b)
        // S 1" gives state S and parent 1. An empty text, with no parenthesis at all, is skipped.
        char state = 0;
        int parent = 0;
        if (afterName == std::string::npos || std::sscanf(stat.c_str() + afterName + 1, " %c %d", &state, &parent) != 2 ||
            state == 'Z')
            continue;
        running.push_back({std::move(command), parent});
    }
    return running;
}

}
