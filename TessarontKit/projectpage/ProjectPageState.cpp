/*
 * Maps tabs to titles and back, and picks the connection worth re-reading from the state alone.
 * The title lookup walks the same tab list and title function the forward direction uses, so a new
 * tab needs an entry in both.
 */
#include "TessarontKit/projectpage/ProjectPageState.h"

#include <algorithm>

namespace tessaront {

namespace ProjectTabTitles {

const std::array<ProjectTab, 4>& all() {
    static const std::array<ProjectTab, 4> tabs{ProjectTab::team, ProjectTab::goals, ProjectTab::instructions,
                                                ProjectTab::connections};
    return tabs;
}

std::string_view title(ProjectTab tab) {
    switch (tab) {
    case ProjectTab::team: return "Team";
    case ProjectTab::goals: return "Goals";
    case ProjectTab::instructions: return "Instructions";
    case ProjectTab::connections: return "Connections";
    }
    // Reached only by a value outside the four enumerators.
    return "Team";
}

std::optional<ProjectTab> fromTitle(std::string_view text) {
    for (auto tab : all())
        if (title(tab) == text)
            return tab;
    return std::nullopt;
}

}

std::optional<std::string> ProjectPageState::watchedConnector() const {
    if (tab != ProjectTab::connections || !project)
        return std::nullopt;
    const auto& connectors = project->connectors;
    std::optional<std::string> shown = selectedConnector;
    if (!shown) {
        if (connectors.empty())
            return std::nullopt;
        shown = connectors.front().id;
    }
    // A chosen id that is no longer in the project gives none; it does not fall back to the first
    // connection, which stands in only when nothing is chosen.
    auto found = std::find_if(connectors.begin(), connectors.end(),
                              [&](const Connector& connector) { return connector.id == *shown; });
    if (found == connectors.end())
        return std::nullopt;
    if (found->status == ConnectorStatus::pending || found->status == ConnectorStatus::signIn)
        return shown;
    return std::nullopt;
}

}
