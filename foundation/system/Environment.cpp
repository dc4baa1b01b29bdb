/*
 * Copies the process's variables into one mutex-guarded map on first use and serves later reads
 * and writes from that map. Readers receive copies made under the lock, so a later change never
 * alters what they hold. The home folder lookup consults the same map before it asks the password
 * database.
 */
#include "foundation/system/Environment.h"

#include <pwd.h>
#include <unistd.h>

#include <mutex>
#include <vector>

extern char** environ;

namespace tessaront {

namespace {

struct Snapshot {
    std::mutex mutex;
    Environment variables;
};

Snapshot& snapshot() {
    // Never deleted, so threads still running while statics are destroyed at exit can use the map
    // and its mutex.
    static Snapshot* instance = [] {
        auto* made = new Snapshot;
        for (char** entry = environ; entry && *entry; ++entry) {
            std::string_view text(*entry);
            auto equals = text.find('=');
            // Skips an entry without a name; "A=b=c" splits at its first equals sign into A and
            // "b=c".
            if (equals == std::string_view::npos || equals == 0)
                continue;
            made->variables.emplace(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
        }
        return made;
    }();
    return *instance;
}

}

Environment processEnvironment() {
    auto& shared = snapshot();
    std::lock_guard lock(shared.mutex);
    return shared.variables;
}

std::optional<std::string> processEnvironmentValue(std::string_view name) {
    auto& shared = snapshot();
    std::lock_guard lock(shared.mutex);
    auto found = shared.variables.find(std::string(name));
    if (found == shared.variables.end())
        return std::nullopt;
    return found->second;
}

void setProcessEnvironmentValue(const std::string& name, std::string value) {
    auto& shared = snapshot();
    std::lock_guard lock(shared.mutex);
    shared.variables[name] = std::move(value);
}

std::filesystem::path homeFolder() {
    if (auto home = processEnvironmentValue("HOME"); home && !home->empty())
        return *home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* result = nullptr;
    // The strings of entry live in buffer, so the path is built before buffer goes away.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir
        && *result->pw_dir)
        return result->pw_dir;
    return "/";
}

}
