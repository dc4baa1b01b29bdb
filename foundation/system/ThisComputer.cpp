/*
 * Asks the system for the host name and scans os-release for the distribution's name and version,
 * with a fixed text when either gives nothing.
 */
#include "foundation/system/ThisComputer.h"

#include <unistd.h>

#include <fstream>

namespace tessaront::ThisComputer {

std::string machineName() {
    char name[256] = {};
    // The last byte stays zero, so a truncated name still ends.
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "this computer";
    return name;
}

std::string operatingSystem() {
    std::ifstream release("/etc/os-release");
    std::string line, name, version;
    auto value = [](std::string text) {
        if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
            text = text.substr(1, text.size() - 2);
        return text;
    };
    while (std::getline(release, line)) {
        if (line.starts_with("NAME="))
            name = value(line.substr(5));
        else if (line.starts_with("VERSION_ID="))
            version = value(line.substr(11));
    }
    if (name.empty())
        return "Linux";
    // "12.5" gives "12"; without a dot, find returns npos and the whole version is kept.
    auto major = version.substr(0, version.find('.'));
    return major.empty() ? name : name + " " + major;
}

}
