// UsageCounter: today's calls per connection and tool, so that a tool's daily limit holds across
// the jobs and restarts of one day; FileUsageCounter keeps them in a small JSON file.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace tessaront {

// The guard's view of the daily counts. Both operations are synchronous, safe from any thread,
// and never fail.
class UsageCounter {
public:
    virtual ~UsageCounter() = default;

    // The calls counted today for the connection id and the tool's upstream name.
    virtual std::int64_t count(std::string_view connector, std::string_view tool) = 0;
    // Counts one more call today.
    virtual void increment(std::string_view connector, std::string_view tool) = 0;
};

// The counts in one file {"calls": {key: number}, "day": "yyyy-MM-dd"}, the day being the local
// date. Every operation reads the whole file and an increment replaces it whole, atomically; a
// file that is missing, damaged or of another day reads as no calls. One counter serves every
// guard of a runner start; its lock serialises the operations, so no count is lost between them.
class FileUsageCounter final : public UsageCounter {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // Reads and creates nothing yet.
    FileUsageCounter(std::filesystem::path file, Clock now);

    std::int64_t count(std::string_view connector, std::string_view tool) override;
    void increment(std::string_view connector, std::string_view tool) override;

    // The key of a count: connection id, "/" and tool, each with "%" and "/" percent-encoded so
    // that no two pairs share a key.
    static std::string countKey(std::string_view connector, std::string_view tool);
    // The local calendar date of a moment in the computer's current time zone, "yyyy-MM-dd".
    static std::string dayText(std::chrono::system_clock::time_point moment);
    // "~/.tessaront/usage.json" of the given home folder.
    static std::filesystem::path defaultFile(const std::filesystem::path& home);

private:
    const std::filesystem::path m_file;
    const Clock m_now;
    std::mutex m_mutex;
};

}
