// Loading and parsing of role files.
#include "TessarontRunner/agents/Role.h"

#include "foundation/text/TextUnits.h"
#include "foundation/text/UTF8.h"


#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace tessaront {
namespace {

namespace fs = std::filesystem;

// Role files are short texts of our own; anything this large is not one.
constexpr std::size_t maxRoleFileBytes = 1 << 20;

[[noreturn]] void throwFileError(const fs::path& path, std::errc code) {
    throw Role::ReadError(path, std::make_error_code(code));
}

std::string readRoleFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throwFileError(path, static_cast<std::errc>(errno));
    std::string text;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is repeated. Any other failure ends the load.
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // errno is saved first, since close may overwrite it before the error is thrown.
            const int error = errno;
            ::close(fd);
            throwFileError(path, static_cast<std::errc>(error));
        }
        if (got == 0)
            break;
        // Checked before appending, so the text never grows past the limit: exactly 1048576 bytes
        // pass, one more throws.
        if (text.size() + static_cast<std::size_t>(got) > maxRoleFileBytes) {
            ::close(fd);
            throwFileError(path, std::errc::file_too_large);
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    if (!UTF8::isValid(text))
        throwFileError(path, std::errc::illegal_byte_sequence);
    return text;
}

}

std::string_view toolsText(Role::Tools tools) {
    switch (tools) {
    case Role::Tools::readOnly: return "read_only";
    case Role::Tools::write: return "write";
    }
    // Reached only by a value outside the enum, which gets the narrower access.
    return "read_only";
}

// With neither "." nor "/" allowed, a valid name cannot lead out of the roles folder when loadRole
// joins it to the path.
bool isValidRoleName(std::string_view name) {
    if (name.empty() || name.size() > 64)
        return false;
    if (name.front() < 'a' || name.front() > 'z')
        return false;
    for (char c : name.substr(1)) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!allowed)
            return false;
    }
    return true;
}

std::optional<Role> loadRole(const fs::path& rolesFolder, std::string_view name) {
    if (!isValidRoleName(name))
        return std::nullopt;
    const fs::path file = rolesFolder / std::string(name) / "ROLE.md";
    std::error_code error;
    const auto status = fs::status(file, error);
    // Tested before the error code, because a missing file may set that as well, and a missing
    // file is a normal "no such role". A file that disappears after this check makes the open fail
    // and ends in ReadError.
    if (status.type() == fs::file_type::not_found)
        return std::nullopt;
    if (error)
        throw Role::ReadError(file, error);
    return parseRole(name, readRoleFile(file));
}

Role parseRole(std::string_view name, std::string_view text) {
    std::string normalised;
    normalised.reserve(text.size());
    // Turns CRLF into LF, so the "---" comparisons below also hold for files with Windows line
    // ends. A lone CR stays.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        normalised.push_back(text[i]);
    }

    std::vector<std::string_view> lines;
    std::string_view rest = normalised;
    for (;;) {
        const auto end = rest.find('\n');
        // Without a further newline, end is npos and substr takes the whole rest. Even an empty
        // text thus gives one line, which lines.front() relies on.
        lines.push_back(rest.substr(0, end));
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }

    const auto noHeader = [&] {
        return Role::ParseError("Role " + std::string(name) + ": ROLE.md has no YAML header");
    };
    if (lines.front() != "---")
        throw noHeader();
    // Starts at 1 so that the opening "---" is not taken as its own closing line.
    std::size_t closing = 1;
    while (closing < lines.size() && lines[closing] != "---")
        ++closing;
    if (closing == lines.size())
        throw noHeader();

    Role role{std::string(name), Role::Tools::readOnly, {}};
    for (std::size_t i = 1; i < closing; ++i) {
        if (lines[i].starts_with("tools:")) {
            // Only the first line that begins with "tools:" counts, and any value but "write"
            // leaves the role read-only. For "tools: write", substr(6) leaves " write", trimmed to
            // "write".
            if (TextUnits::trimmedOfBlanks(lines[i].substr(6)) == "write")
                role.tools = Role::Tools::write;
            break;
        }
    }

    std::string body;
    // Later "---" lines belong to the body. Newlines go between lines only.
    for (std::size_t i = closing + 1; i < lines.size(); ++i) {
        if (i > closing + 1)
            body.push_back('\n');
        body.append(lines[i]);
    }
    role.prompt = TextUnits::trimmed(body);
    return role;
}

}
