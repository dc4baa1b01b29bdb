// JournalSections: the journal list cut into day sections under headers such as "TODAY", and the
// role keys its role menu offers.
#pragma once

#include "TessarontKit/service/Timestamps.h"
#include "contracts/JournalRecords.h"
#include "contracts/ProjectRecords.h"

#include <string>
#include <vector>

namespace tessaront {

// One day of the list: its header and its entries (never none), in list order.
struct JournalSection {
    std::string title;
    std::vector<JournalEntry> entries;

    friend bool operator==(const JournalSection&, const JournalSection&) = default;
};

// Neighbouring entries of one day header (as of now in zone) form one section; the service's
// order is kept, so one day may open two sections when another day's entry comes between.
std::vector<JournalSection> journalSections(const std::vector<JournalEntry>& entries, Instant now,
                                            const date::time_zone& zone);
// Every role key of the projects' assignments once, in order of first appearance.
std::vector<std::string> journalRoles(const std::vector<Project>& projects);

}
