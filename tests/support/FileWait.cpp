/*
 * Waits for a matching folder entry by scanning the folder and sleeping on inotify between scans.
 * Events only wake the loop; the scan alone decides what is found.
 */
#include "tests/support/FileWait.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace tessaront::test {

std::optional<std::filesystem::path> waitForEntry(const std::filesystem::path& folder,
                                                  const std::function<bool(const std::string&)>& matches,
                                                  std::chrono::milliseconds limit)
{
    using namespace std::chrono_literals;
    // The watch is set before the first scan, so an entry arriving between scan and poll still
    // leaves an event. Non-blocking mode lets the draining loop below end.
    int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ::inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MOVED_TO);
    auto deadline = std::chrono::steady_clock::now() + limit;
    auto find = [&]() -> std::optional<std::filesystem::path> {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            if (matches(entry.path().filename().string()))
                return entry.path();
        return std::nullopt;
    };
    std::optional<std::filesystem::path> found;
    // The scan comes before the deadline check, so an existing entry is found even with a limit of
    // zero.
    while (!(found = find())) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= 0ms)
            break;
        pollfd ready{watch, POLLIN, 0};
        if (::poll(&ready, 1, int(left.count())) > 0) {
            char events[4096];
            // Drained unread: leftover events would make the next poll return at once.
            while (::read(watch, events, sizeof events) > 0) {
            }
        }
    }
    ::close(watch);
    // An entry counts once its name exists; its content may still be being written.
    return found;
}

bool waitForFile(const std::filesystem::path& folder, const std::string& name, std::chrono::milliseconds limit)
{
    return waitForEntry(folder, [&](const std::string& entry) { return entry == name; }, limit).has_value();
}

}
