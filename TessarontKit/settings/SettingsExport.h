// SettingsExport: writing the account's export to the file the person chose. The file holds the
// bytes exactly as the service sent them and only its owner may read it (it holds the account's
// projects and journal); the write is atomic, so a failure leaves an older file as it was.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessaront::SettingsExport {

// Blocking: run it off the GUI thread. None when the file was written; else the sentence shown.
std::optional<std::string> save(const std::filesystem::path& file, std::string_view bytes);

}
