// PeerProcess: a real program a test starts beside itself (a server, an emulator, a script),
// whose output is collected so the test can wait for a line it prints, take its output line by
// line or show what it printed; stopped (SIGTERM, then SIGKILL after a grace) and reaped when it
// dies.
#pragma once

#include "TessarontRunner/process/ChildProcess.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tessaront::test {

class PeerProcess {
public:
    PeerProcess(const ChildSpec& spec, std::chrono::seconds grace);
    ~PeerProcess();

    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    ChildProcess& child() { return *m_child; }

    // Waits until the program printed a line holding marker (on either stream) and returns that
    // line; throws std::runtime_error naming what it printed when it ends or limit passes first.
    std::string waitForLine(std::string_view marker, std::chrono::seconds limit);
    // The next line of standard output not taken yet, waiting at most limit; none when the
    // program ends or the limit passes first.
    std::optional<std::string> nextLine(std::chrono::milliseconds limit);
    // What it printed so far: both streams, and standard error alone.
    std::string printed() const;
    std::string errorText() const;

private:
    void collect(ChildProcess::Stream stream);

    std::chrono::seconds m_grace;
    std::unique_ptr<ChildProcess> m_child;
    mutable std::mutex m_mutex;
    std::condition_variable m_printed;
    std::string m_text[2];
    std::size_t m_taken = 0; // how much of standard output nextLine has handed out
    bool m_ended[2] = {false, false};
    std::jthread m_readers[2];
};

// A process of this computer that still runs (not a zombie).
struct RunningProcess {
    // Its command line, NULs as spaces.
    std::string command;
    int parent = 0;
};

// Every process that still runs, read from /proc with plain reads (a process may end while it is
// read).
std::vector<RunningProcess> runningProcesses();

}
