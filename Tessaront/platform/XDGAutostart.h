// XDGAutostart: "Open Tessaront at login" as the desktop's autostart entry,
// $XDG_CONFIG_HOME/autostart/tessaront.desktop, running this executable.
#pragma once

#include "TessarontKit/computers/LoginItem.h"

#include <filesystem>
#include <string>

namespace tessaront {

class XDGAutostart final : public LoginItem {
public:
    // The entry of the user's autostart folder that runs executable.
    XDGAutostart(std::filesystem::path autostartFolder, std::filesystem::path executable);
    // The current user's folder and the running executable.
    static XDGAutostart current();

    // The entry exists, is not hidden and runs our executable.
    bool enabled() const override;
    // Writes the entry atomically; throws FileError.
    void enable() override;
    // Removes the entry; throws FileError.
    void disable() override;

    const std::filesystem::path& entryFile() const { return m_entry; }
    // The entry's text.
    std::string entryText() const;
    // A path as one argument of an Exec line: quoted, with the reserved characters escaped.
    static std::string quotedArgument(const std::string& path);

private:
    std::filesystem::path m_entry;
    std::filesystem::path m_executable;
};

}
