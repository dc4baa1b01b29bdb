/*
 * Finds a role by scanning the constant table in order, so the first row with the key wins, and
 * the summary views handed out stay valid throughout the program.
 */
#include "TessarontKit/projects/RoleLibrary.h"

#include <algorithm>

namespace tessaront {

namespace {

const LibraryRole* find(std::string_view role) {
    auto found = std::ranges::find(roleLibrary, role, &LibraryRole::role);
    return found == roleLibrary.end() ? nullptr : &*found;
}

}

std::string roleTitle(std::string_view role) {
    auto* found = find(role);
    return std::string(found ? found->title : role);
}

std::optional<std::string_view> roleSummary(std::string_view role) {
    auto* found = find(role);
    if (!found)
        return std::nullopt;
    return found->summary;
}

}
