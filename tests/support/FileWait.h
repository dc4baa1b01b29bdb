// Waiting for a file that another process makes, with inotify rather than polling.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tessaront::test {

// Waits (at most limit) until a file of that name appears in folder; whether it did.
bool waitForFile(const std::filesystem::path& folder, const std::string& name, std::chrono::milliseconds limit);

// Waits (at most limit) until an entry whose name matches appears in folder; its path if one did.
std::optional<std::filesystem::path> waitForEntry(const std::filesystem::path& folder,
                                                  const std::function<bool(const std::string&)>& matches,
                                                  std::chrono::milliseconds limit);

}
