// The usage file: read whole under the counter's lock, written whole and atomically, so a reader
// never sees half a file.
#include "TessarontRunner/guard/UsageCounter.h"

#include "foundation/files/AtomicFile.h"
#include "foundation/json/JSON.h"

#include <cmath>
#include <ctime>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <system_error>

namespace tessaront {

namespace {

// The usage file stays small; anything larger is not ours and reads as empty.
constexpr std::uintmax_t mostFileBytes = 16 * 1024 * 1024;

void appendEncoded(std::string& key, std::string_view part) {
    for (char c : part) {
        if (c == '%')
            key += "%25";
        else if (c == '/')
            key += "%2F";
        else
            key.push_back(c);
    }
}

std::optional<std::string> readWhole(const std::filesystem::path& file) {
    std::error_code error;
    auto size = std::filesystem::file_size(file, error);
    if (error || size > mostFileBytes)
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return std::move(text).str();
}

// Today's counts as the file holds them; empty for a missing, damaged or stale file.
JSON::Object todaysCounts(const std::filesystem::path& file, const std::string& today) {
    auto text = readWhole(file);
    if (!text)
        return {};
    auto value = parseJSON(*text);
    if (!value)
        return {};
    const JSON* day = value->find("day");
    if (!day || !day->stringValue() || *day->stringValue() != today)
        return {};
    const JSON* calls = value->find("calls");
    if (!calls || !calls->objectValue())
        return {};
    return *calls->objectValue();
}

}

FileUsageCounter::FileUsageCounter(std::filesystem::path file, Clock now) : m_file(std::move(file)), m_now(std::move(now)) {}

std::string FileUsageCounter::countKey(std::string_view connector, std::string_view tool) {
    std::string key;
    key.reserve(connector.size() + tool.size() + 1);
    appendEncoded(key, connector);
    key.push_back('/');
    appendEncoded(key, tool);
    return key;
}

std::string FileUsageCounter::dayText(std::chrono::system_clock::time_point moment) {
    // Read the zone afresh, so a change of the computer's time zone is followed.
    ::tzset();
    std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
    std::tm local{};
    if (!::localtime_r(&seconds, &local))
        return "";
    char text[32];
    std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return std::string(text, length);
}

std::filesystem::path FileUsageCounter::defaultFile(const std::filesystem::path& home) {
    return home / ".tessaront" / "usage.json";
}

std::int64_t FileUsageCounter::count(std::string_view connector, std::string_view tool) {
    std::lock_guard lock(m_mutex);
    JSON::Object counts = todaysCounts(m_file, dayText(m_now()));
    auto entry = counts.find(countKey(connector, tool));
    if (entry == counts.end() || !entry->second.numberValue())
        return 0;
    double value = std::trunc(*entry->second.numberValue());
    // Counts beyond the 64-bit range are held at its ends.
    if (!(value > static_cast<double>(std::numeric_limits<std::int64_t>::min())))
        return std::numeric_limits<std::int64_t>::min();
    if (!(value < static_cast<double>(std::numeric_limits<std::int64_t>::max())))
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(value);
}

void FileUsageCounter::increment(std::string_view connector, std::string_view tool) {
    std::lock_guard lock(m_mutex);
    std::string today = dayText(m_now());
    JSON::Object counts = todaysCounts(m_file, today);
    JSON& entry = counts[countKey(connector, tool)];
    const double* number = entry.numberValue();
    entry = JSON(number ? *number + 1 : 1.0);

    try {
        writeFileAtomically(m_file, encodeJSON(JSON::object({{"calls", JSON(std::move(counts))}, {"day", today}})));
    } catch (const FileError&) {
        // The call has been made; it goes uncounted, and the next operation reads what the file holds.
    }
}

}
