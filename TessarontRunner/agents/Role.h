// Role: what one role of the team is told to do and whether its agent may write, read from
// the role's ROLE.md in the application's roles folder.
#pragma once

#include "foundation/Error.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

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

    // A ROLE.md that exists but cannot be read as UTF-8 text.
    class ReadError : public Error {
    public:
        ReadError(std::filesystem::path path, std::error_code code)
            : Error("The role file " + path.string() + " could not be read: " + code.message() + "."),
              m_path(std::move(path)), m_code(code) {}

        const std::filesystem::path& path() const noexcept { return m_path; }
        std::error_code code() const noexcept { return m_code; }
        std::string_view typeName() const noexcept override { return "Role.ReadError"; }

    private:
        std::filesystem::path m_path;
        std::error_code m_code;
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
// touched then) or the role has no ROLE.md. Throws Role::ReadError when the file exists but
// cannot be read as UTF-8 text, Role::ParseError when it has no front matter.
std::optional<Role> loadRole(const std::filesystem::path& rolesFolder, std::string_view name);

// The role named name from the text of its ROLE.md; throws Role::ParseError when the text does
// not open with a front matter between two "---" lines.
Role parseRole(std::string_view name, std::string_view text);

}
