#include "TessarontKit/projects/ProjectText.h"

#include <fmt/format.h>

namespace tessaront {

std::string rolesSummary(const Project& project, std::int64_t openCount) {
    auto count = project.roles ? project.roles->size() : 0;
    std::string text = count == 0 ? "No roles yet" : count == 1 ? "1 role" : fmt::format("{} roles", count);
    if (openCount == 1)
        text += " · 1 needs you";
    else if (openCount != 0)
        text += fmt::format(" · {} need you", openCount);
    return text;
}

}
