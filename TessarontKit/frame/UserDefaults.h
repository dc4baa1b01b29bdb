// UserDefaults: the application's small settings of this computer (flags between two launches,
// ids of registrations), one JSON object in a file of its own, written atomically on every change.
// Main thread only.
#pragma once

#include "foundation/json/JSON.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessaront {

class UserDefaults {
public:
    explicit UserDefaults(std::filesystem::path file) : m_file(std::move(file)) {}

    // $XDG_CONFIG_HOME/Tessaront/defaults.json, ~/.config/Tessaront/defaults.json when unset.
    static std::filesystem::path standardFile();

    // The value under key; none when the key or the file is absent, or the file holds no JSON
    // object.
    std::optional<JSON> value(std::string_view key) const;
    // The value under key when it is a Boolean, else false.
    bool boolValue(std::string_view key) const;
    // Sets or removes one key, keeping the others. Throws FileError; the file is unchanged then.
    // Removing a key that is not there writes nothing.
    void set(const std::string& key, JSON value);
    void remove(std::string_view key);

private:
    JSON::Object read() const;
    void write(const JSON::Object& values);

    std::filesystem::path m_file;
};

}
