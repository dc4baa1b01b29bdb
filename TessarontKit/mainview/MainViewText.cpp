/*
 * Joins the parts of an accessible name with a comma and a space, leaving out a badge that is
 * absent.
 */
#include "TessarontKit/mainview/MainViewText.h"

namespace tessaront::MainViewText {

std::string sectionRowName(std::string_view title, const std::optional<std::string>& badge) {
    std::string name(title);
    if (badge)
        name += ", " + *badge;
    return name;
}

std::string computerCardName(std::string_view machineName, std::string_view line) {
    return std::string(machineName) + ", " + std::string(line);
}

}
