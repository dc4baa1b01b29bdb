#include "TessarontRunner/loop/RunnerLog.h"

#include "foundation/system/Environment.h"
#include "foundation/files/XDGFolders.h"
#include "foundation/time/ISO8601.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tessaront {

std::string RunnerLog::line(std::chrono::system_clock::time_point time, std::string_view message)
{
    std::string text = ISO8601::format(time, ISO8601::Precision::seconds) + " ";
    text.reserve(text.size() + message.size() + 1);
    for (char c : message)
        text.push_back(c == '\n' || c == '\r' ? ' ' : c);
    text.push_back('\n');
    return text;
}

FileRunnerLog::FileRunnerLog(std::filesystem::path file) : m_file(std::move(file)) {}

std::filesystem::path FileRunnerLog::defaultPath()
{
    return XDGFolders::stateHome(processEnvironmentValue("XDG_STATE_HOME"), homeFolder()) / "Tessaront" / "runner.log";
}

void FileRunnerLog::write(std::string_view message) noexcept
{
    try {
        auto text = line(std::chrono::system_clock::now(), message);
        std::lock_guard lock(m_mutex);
        std::error_code ignored;
        std::filesystem::create_directories(m_file.parent_path(), ignored);
        int fd = ::open(m_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        std::string_view rest = text;
        while (!rest.empty()) {
            auto written = ::write(fd, rest.data(), rest.size());
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                break;
            rest.remove_prefix(static_cast<std::size_t>(written));
        }
        ::close(fd);
    } catch (...) {
        // Out of memory or a path that cannot be built: the line is lost, the runner goes on.
    }
}

}
