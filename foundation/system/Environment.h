// The process environment: the application's own copy of it, the one every child process receives,
// and the user's home folder.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tessaront {

// Environment variables by name; a child's whole environment when handed to it.
using Environment = std::map<std::string, std::string>;

// A copy of the application's environment. The process environment is read once, on first use,
// into a private snapshot; later changes (the login-shell PATH) go to the snapshot only, because
// changing the real environment while other threads may read it is a data race.
Environment processEnvironment();

// One variable of the snapshot, or nothing when it is not set.
std::optional<std::string> processEnvironmentValue(std::string_view name);

// Sets one variable of the snapshot; children started afterwards see it.
void setProcessEnvironmentValue(const std::string& name, std::string value);

// The user's home folder: "HOME" of the snapshot when set and not empty, else the password
// database's entry for this user, else "/".
std::filesystem::path homeFolder();

}
