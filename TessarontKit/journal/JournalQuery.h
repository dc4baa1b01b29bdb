// JournalQuery: what the journal asks the service for: the tab, the project and the role it is
// filtered by.
#pragma once

#include "contracts/JournalRecords.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tessaront {

// The journal's tabs, in the order they show.
enum class JournalTab { all, runs, decisions };

namespace JournalTabs {
const std::array<JournalTab, 3>& all();
// "All", "Runs", "Decisions": the tab's label and its identity.
std::string_view title(JournalTab tab);
// The tab whose title is exactly text; none otherwise.
std::optional<JournalTab> fromTitle(std::string_view text);
// The "kind" the service reads; none for the tab that shows everything.
std::optional<std::string_view> kind(JournalTab tab);
}

struct JournalFilter {
    JournalTab kind = JournalTab::all;
    std::optional<std::string> projectId;
    std::optional<std::string> role;

    friend bool operator==(const JournalFilter&, const JournalFilter&) = default;
};

// Which page a load asks for.
enum class JournalPageWanted { first, following };

// The query key the service reads as the role filter.
inline constexpr std::string_view journalRoleKey = "role";

}
