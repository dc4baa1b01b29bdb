// StdioConnection: MCP over a child process's standard input and output, one JSON message per
// line; and the helpers that turn a connection's command line and environment into a child.
#pragma once

#include "TessarontRunner/mcp/MCPConnection.h"
#include "foundation/system/Environment.h"
#include "foundation/time/MonotonicClock.h"

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tessaront {

class ChildProcess;

// One started server. Requests from several threads may be in flight; each waits for the answer
// with its id. The connection ends when the child exits or closes its output: waiting requests
// then fail with "Connection closed", and so does every later one.
class StdioConnection final : public MCPConnection {
public:
    // The longest message read from a server; a longer one ends the connection.
    static constexpr std::size_t messageCap = 16 * 1024 * 1024;
    // From SIGTERM to SIGKILL when closing a server that does not end.
    static constexpr std::chrono::milliseconds closeGrace = std::chrono::seconds(2);

    // Closes: the server never outlives its connection.
    ~StdioConnection() override;

    JSON request(const std::string& method, const JSON& params, std::stop_token stop) override;
    void notify(const std::string& method, std::stop_token stop) override;
    // Closes the server's input, stops it (SIGTERM, then SIGKILL after closeGrace) and reaps it;
    // blocks for at most about closeGrace.
    void close() noexcept override;

    // The server's process id (also its process group).
    pid_t pid() const;

private:
    friend std::shared_ptr<StdioConnection> startStdioServer(const std::string& program,
                                                             const std::vector<std::string>& arguments,
                                                             const Environment& environment, MonotonicClock& clock);
    struct Completion {
        bool settled = false;
        std::optional<JSON> value;
        std::exception_ptr failure;
    };

    StdioConnection() = default;
    void readLoop();
    void handle(const JSON& message);
    void end(const std::exception_ptr& failure);

    std::mutex m_mutex;
    std::condition_variable_any m_settled;
    std::int64_t m_nextId = 1;
    std::map<std::int64_t, std::shared_ptr<Completion>> m_waiting;
    bool m_ended = false;

    MonotonicClock* m_clock = &MonotonicClock::steady(); // the close grace runs on it
    std::mutex m_closeMutex;
    std::unique_ptr<ChildProcess> m_child;
    std::jthread m_reader;
};

// Starts program with arguments and the reduced environment with environment merged over it
// (its values win), in the home folder, standard error discarded. Throws MCPFailure
// "spawn <program> ENOENT" when the program is not found on the merged PATH, ProcessError when
// the system refuses to start it. The close grace is measured on clock.
std::shared_ptr<StdioConnection> startStdioServer(const std::string& program, const std::vector<std::string>& arguments,
                                                  const Environment& environment,
                                                  MonotonicClock& clock = MonotonicClock::steady());

// The only variables of the application's environment a server receives: HOME, LOGNAME, PATH,
// SHELL, TERM and USER, when set and not an exported shell function.
Environment stdioEnvironment();

// A connection's command line: the program and its arguments.
struct CommandLine {
    std::string program;
    std::vector<std::string> arguments;

    bool operator==(const CommandLine&) const = default;
};

// Splits a command line at white space; single or double quotes group (and are dropped), with
// no escape character. Throws SchemaError for an unclosed quote or an empty command.
CommandLine splitCommandLine(std::string_view commandLine);

}
