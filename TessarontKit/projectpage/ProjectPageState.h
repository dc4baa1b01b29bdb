// ProjectPageState: the one value the page of one project publishes: the project as the service
// last returned it, the open tab, the one busy count of the page's updates, the message line, the
// open sheet with its form and error line, the Instructions tab's data, and the connection the
// page follows while it reads its tools or waits for a sign-in.
#pragma once

#include "TessarontKit/frame/ModelFrame.h"
#include "TessarontKit/connections/ConnectionForms.h"
#include "TessarontKit/projects/GoalsForm.h"
#include "TessarontKit/projects/RoleForm.h"
#include "contracts/JobContextRecords.h"
#include "contracts/ProjectRecords.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaront {

// The page's tabs, in the order the tab bar shows them.
enum class ProjectTab { team, goals, instructions, connections };

namespace ProjectTabTitles {
const std::array<ProjectTab, 4>& all();
// "Team", "Goals", "Instructions", "Connections": the segment's title and the tab's identity.
std::string_view title(ProjectTab tab);
// The tab of exactly one of the four titles (case-sensitive); none otherwise.
std::optional<ProjectTab> fromTitle(std::string_view text);
}

struct ProjectPageState {
    // Loaded, re-fetched, saved or merged; once set it is only ever replaced.
    std::optional<Project> project;
    // Moves each time the project is replaced, so a view redraws what shows it only then.
    std::uint64_t projectVersion = 0;
    // Why the project could not be loaded; shown in place of the page while there is no project.
    std::optional<std::string> loadError;
    // A project load is under way (the first one, or a try again).
    bool loading = false;
    ProjectTab tab = ProjectTab::team;
    // Update calls under way (saves, run requests, sends, connection actions): the page's one
    // busy state. Loads never count here.
    std::int64_t updates = 0;
    // The line under the tab bar.
    std::optional<std::string> message;
    // The role being added or edited; the role sheet shows while it is set.
    std::optional<RoleForm> roleForm;
    // The settings being edited; the goals sheet shows while it is set.
    std::optional<GoalsForm> goalsForm;
    // The error line of the open sheet.
    std::optional<std::string> sheetError;
    // Moves each time a sheet is opened: an answer for the sheet of an older number never
    // closes or changes a newer one.
    std::uint64_t sheetShowing = 0;

    // The current instructions of the project and its roles; none until loaded.
    std::optional<std::vector<Instruction>> instructions;
    std::optional<std::string> instructionsError;
    // The project's one-time messages, the one sent last first; none until loaded.
    std::optional<std::vector<TeamMessage>> messages;
    std::optional<std::string> sendError;

    // The connection chosen in the Connections tab.
    std::optional<std::string> selectedConnector;
    // The add sheet's form, and whether the add sheet shows.
    ConnectionForm connectionForm;
    bool connectionSheet = false;
    // The connection being edited; the edit sheet shows while it is set.
    std::optional<EditConnectionForm> editForm;
    // The catalogue the add sheet offers, read each time it opens.
    std::vector<ConnectorSuggestion> suggestions;

    // The frame's count of every operation (loads included).
    WorkState work;

    bool busy() const { return updates > 0; }
    // The connection the page re-reads the project for: the one the Connections tab shows (the
    // chosen one, else the first) while it is "pending" or "sign_in"; none on any other tab.
    std::optional<std::string> watchedConnector() const;

    friend bool operator==(const ProjectPageState&, const ProjectPageState&) = default;
};

}
