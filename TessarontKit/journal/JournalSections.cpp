/*
 * Groups journal entries under day headers in one pass and collects the distinct role keys of
 * projects.
 */
#include "TessarontKit/journal/JournalSections.h"

#include "TessarontKit/journal/JournalText.h"

#include <algorithm>

namespace tessaront {

std::vector<JournalSection> journalSections(const std::vector<JournalEntry>& entries, Instant now,
                                            const date::time_zone& zone) {
    std::vector<JournalSection> sections;
    for (const auto& entry : entries) {
        auto header = JournalText::dayHeader(entry.at, now, zone);
        // Only the last section is compared, so headers TODAY, TODAY, YESTERDAY, TODAY give three
        // sections. Entries whose time can't be read have the empty header.
        if (sections.empty() || sections.back().title != header)
            sections.push_back({std::move(header), {}});
        sections.back().entries.push_back(entry);
    }
    return sections;
}

std::vector<std::string> journalRoles(const std::vector<Project>& projects) {
    std::vector<std::string> keys;
    for (const auto& project : projects) {
        if (!project.roles)
            continue;
        // The linear search keeps the order of first appearance without a second container.
        for (const auto& assignment : *project.roles)
            if (std::find(keys.begin(), keys.end(), assignment.role) == keys.end())
                keys.push_back(assignment.role);
    }
    return keys;
}

}
