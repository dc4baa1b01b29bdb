/*
 * Maps the journal's tabs to their labels and to the kind the service filters by, and labels back
 * to tabs.
 */
#include "TessarontKit/journal/JournalQuery.h"

namespace tessaront {

const std::array<JournalTab, 3>& JournalTabs::all() {
    static const std::array<JournalTab, 3> tabs{JournalTab::all, JournalTab::runs, JournalTab::decisions};
    return tabs;
}

std::string_view JournalTabs::title(JournalTab tab) {
    switch (tab) {
    case JournalTab::all:
        return "All";
    case JournalTab::runs:
        return "Runs";
    case JournalTab::decisions:
        return "Decisions";
    }
    return "All";
}

// Compares text with title() for each tab in all(), so "runs" in lower case finds nothing and a
// new tab must be added to both.
std::optional<JournalTab> JournalTabs::fromTitle(std::string_view text) {
    for (auto tab : all())
        if (title(tab) == text)
            return tab;
    return std::nullopt;
}

std::optional<std::string_view> JournalTabs::kind(JournalTab tab) {
    switch (tab) {
    case JournalTab::all:
        return std::nullopt;
    case JournalTab::runs:
        return JournalKind::runs.rawValue();
    case JournalTab::decisions:
        return JournalKind::decisions.rawValue();
    }
    return std::nullopt;
}

}
