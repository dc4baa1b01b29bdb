// ProjectText: the short texts of a project row.
#pragma once

#include "contracts/ProjectRecords.h"

#include <cstdint>
#include <string>

namespace tessaront {

// "No roles yet", "1 role" or "N roles", then " · 1 needs you" or " · N need you" when
// openCount is not 0.
std::string rolesSummary(const Project& project, std::int64_t openCount);

}
