// RunnerLog: where the runner writes its log lines, and the runner.log file that holds them.
#pragma once

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace tessaront {

// A sink of runner log lines. Writing never fails and never throws: a log that cannot be written
// must not stop the runner. Safe to call from any thread.
class RunnerLog {
public:
    virtual ~RunnerLog() = default;

    // Writes one line: the current UTC time, one space, message.
    virtual void write(std::string_view message) noexcept = 0;

    // The line for message at time: "2024-05-01T12:00:00Z message" (whole seconds, UTC), with a
    // line feed. Line breaks inside message become blanks so that every entry is one line.
    static std::string line(std::chrono::system_clock::time_point time, std::string_view message);
};

// Appends to a file, creating it and its folder when missing; no levels, no rotation.
class FileRunnerLog final : public RunnerLog {
public:
    explicit FileRunnerLog(std::filesystem::path file);

    // $XDG_STATE_HOME/Tessaront/runner.log, with ~/.local/state when XDG_STATE_HOME is unset,
    // empty or not absolute.
    static std::filesystem::path defaultPath();

    void write(std::string_view message) noexcept override;

    const std::filesystem::path& path() const { return m_file; }

private:
    std::filesystem::path m_file;
    std::mutex m_mutex;
};

}
