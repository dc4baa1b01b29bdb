/*
 * Switches the start at login on and off by writing or removing one desktop entry file, and reads
 * the state back from that file. enable() writes entryText(), and enabled() looks for the same
 * Exec line, so both build it through quotedArgument() and have to stay in step. Nothing is
 * cached: an edit made by the desktop or the user shows at the next call.
 */
#include "Tessaront/platform/XDGAutostart.h"

#include "foundation/files/AtomicFile.h"
#include "foundation/files/Resources.h"
#include "foundation/files/XDGFolders.h"
#include "foundation/system/Environment.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tessaront {

XDGAutostart::XDGAutostart(std::filesystem::path autostartFolder, std::filesystem::path executable)
    : m_entry(std::move(autostartFolder) / "tessaront.desktop"), m_executable(std::move(executable)) {}

XDGAutostart XDGAutostart::current() {
    const char* variable = std::getenv("XDG_CONFIG_HOME");
    auto config = XDGFolders::configHome(variable ? std::optional<std::string>(variable) : std::nullopt, homeFolder());
    // Without a known path the bare name is used, which the desktop looks up in PATH.
    auto executable = Resources::runningExecutable().value_or("tessaront");
    return XDGAutostart(config / "autostart", executable);
}

std::string XDGAutostart::quotedArgument(const std::string& path) {
    // Inside double quotes the characters ", `, $ and \ are escaped with a backslash; the
    // desktop file's own string escaping then doubles each backslash.
    std::string quoted = "\"";
    for (char c : path) {
        // These characters get two backslashes in the file and a backslash becomes four: /opt/a$b
        // is written as "/opt/a\\$b".
        if (c == '"' || c == '`' || c == '$')
            quoted += "\\\\";
        quoted += c;
        if (c == '\\')
            quoted += "\\\\\\";
    }
    return quoted + "\"";
}

std::string XDGAutostart::entryText() const {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tessaront\n"
           "Comment=Runs your Tessaront agents on this computer\n"
           "Exec=" + quotedArgument(m_executable.string()) + "\n"
           "Icon=tessaront\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool XDGAutostart::enabled() const {
    std::ifstream file(m_entry);
    if (!file)
        return false;
    std::string line;
    bool runsUs = false;
    bool hidden = false;
    bool inEntry = false;
    while (std::getline(file, line)) {
        // Keys count only inside the main group; an Exec line under a desktop action's heading is
        // passed over.
        if (line.starts_with('['))
            inEntry = line == "[Desktop Entry]";
        if (!inEntry)
            continue;
        if (line == "Hidden=true")
            hidden = true;
        // The whole line must match, so an entry for an executable at another path reads as off.
        if (line == "Exec=" + quotedArgument(m_executable.string()))
            runsUs = true;
    }
    return runsUs && !hidden;
}

void XDGAutostart::enable() {
    using std::filesystem::perms;
    writeFileAtomically(m_entry, entryText(), perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);
}

void XDGAutostart::disable() {
    std::error_code error;
    // An entry that is already gone sets no error, so disabling twice succeeds.
    std::filesystem::remove(m_entry, error);
    if (error)
        throw FileError("The autostart entry could not be removed: " + error.message() + ".");
}

}
