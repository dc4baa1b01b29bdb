/*
 * Keeps settings as one JSON object in a file. Nothing is cached here: each lookup reads and
 * parses the whole file, and set and remove read it, change one entry and write everything back
 * through write.
 */
#include "TessarontKit/frame/UserDefaults.h"

#include "foundation/system/Environment.h"
#include "foundation/files/AtomicFile.h"
#include "foundation/files/XDGFolders.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace tessaront {

std::filesystem::path UserDefaults::standardFile() {
    // An unset variable is passed on as no value, distinct from one set to an empty string.
    const char* variable = std::getenv("XDG_CONFIG_HOME");
    auto config = XDGFolders::configHome(variable ? std::optional<std::string>(variable) : std::nullopt, homeFolder());
    return config / "Tessaront" / "defaults.json";
}

JSON::Object UserDefaults::read() const {
    std::ifstream in(m_file, std::ios::binary);
    // A file that cannot be opened reads as no settings, so a first start needs no file.
    if (!in)
        return {};
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto parsed = parseJSON(text);
    if (!parsed || !parsed->objectValue())
        return {};
    return *parsed->objectValue();
}

void UserDefaults::write(const JSON::Object& values) {
    writeFileAtomically(m_file, encodeJSON(JSON(values)));
}

std::optional<JSON> UserDefaults::value(std::string_view key) const {
    auto values = read();
    auto found = values.find(key);
    if (found == values.end())
        return std::nullopt;
    return found->second;
}

bool UserDefaults::boolValue(std::string_view key) const {
    auto found = value(key);
    // A missing key and a value that is no boolean both give false; use value to tell them apart.
    return found && found->boolValue() && *found->boolValue();
}

void UserDefaults::set(const std::string& key, JSON value) {
    auto values = read();
    values.insert_or_assign(key, std::move(value));
    write(values);
}

void UserDefaults::remove(std::string_view key) {
    auto values = read();
    auto found = values.find(key);
    // An absent key leaves the file unwritten.
    if (found == values.end())
        return;
    values.erase(found);
    write(values);
}

}
