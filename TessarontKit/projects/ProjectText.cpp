/*
 * Builds the short texts of a project and reads its run limits with their defaults.
 * withFirstUpper() relies on monogram() for its first character.
 */
#include "TessarontKit/projects/ProjectText.h"

#include "foundation/text/Graphemes.h"
#include "foundation/text/TextCase.h"

#include <fmt/format.h>

namespace tessaront {

// Cutting by grapheme keeps a letter and its combining accent together.
std::string monogram(std::string_view text) {
    return TextCase::upper(Graphemes::prefix(text, 1));
}

std::string withFirstUpper(std::string_view text) {
    auto first = Graphemes::prefix(text, 1);
    // The rest starts after the byte length of the original character, since its upper case may
    // take a different number of bytes.
    return monogram(first) + std::string(text.substr(first.size()));
}

std::string rolesSummary(const Project& project, std::int64_t openCount) {
    // Absent roles count as 0. Three roles with openCount 2 give "3 roles · 2 need you".
    auto count = project.roles ? project.roles->size() : 0;
    std::string text = count == 0 ? "No roles yet" : count == 1 ? "1 role" : fmt::format("{} roles", count);
    if (openCount == 1)
        text += " · 1 needs you";
    else if (openCount != 0)
        text += fmt::format(" · {} need you", openCount);
    return text;
}

std::string projectCountText(std::int64_t count) {
    return count == 1 ? std::string("1 project") : fmt::format("{} projects", count);
}

bool isOpen(const Escalation& escalation) { return escalation.status == EscalationStatus::open; }

std::int64_t effectiveRunsPerDay(const Project& project) {
    // Limits may be present without this number; the default of 20 applies then too.
    if (project.limits && project.limits->runsPerDay)
        return *project.limits->runsPerDay;
    return RunLimits::defaultRunsPerDay;
}

std::int64_t effectiveParallelRuns(const Project& project) {
    if (project.limits && project.limits->parallelRuns)
        return *project.limits->parallelRuns;
    return RunLimits::defaultParallelRuns;
}

}
