// Role: what one role of the team is told to do and whether its agent may write, read from
// the role's ROLE.md in the application's roles folder.
#pragma once

#include "foundation/Error.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessaront {

struct Role {
    // The role's tool access; the agents apply it.
    enum class Tools { readOnly, write };

    // A ROLE.md that the runner cannot use; the message names the role.
    class ParseError : public Error {
    public:
        using Error::Error;
        std::string_view typeName() const noexcept override { return "Role.ParseError"; }
    };

    // The role's name as the job gave it, which is also its folder's name.
    std::string name;
    Tools tools = Tools::readOnly;
    // The role's instructions: the body of ROLE.md, trimmed.
    std::string prompt;

    friend bool operator==(const Role&, const Role&) = default;
};

// "read_only" or "write".
std::string_view toolsText(Role::Tools tools);

// Whether name may name a role folder: a lower-case ASCII letter, then up to 63 lower-case
// letters, digits, "_" or "-". Checked before the name touches the file system.
bool isValidRoleName(std::string_view name);

// The role of <rolesFolder>/<name>/ROLE.md. None when the name is not valid (nothing is
// touched then) or the role has no ROLE.md. Throws std::filesystem::filesystem_error when the
// file exists but cannot be read as UTF-8 text, Role::ParseError when it has no front matter.
std::optional<Role> loadRole(const std::filesystem::path& rolesFolder, std::string_view name);

// The role named name from the text of its ROLE.md; throws Role::ParseError when the text does
// not open with a front matter between two "---" lines.
Role parseRole(std::string_view name, std::string_view text);

}
