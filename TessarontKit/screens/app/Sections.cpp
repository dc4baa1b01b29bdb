/*
 * Holds the table of sections and the functions that build their pages. The table stores plain
 * function pointers of one signature, so a caller makes a page through its row without knowing its
 * class. Models come from the service graph, and the rest goes along in the page context. Some
 * pages also receive callbacks that use the graph, and in the projects page's case the context,
 * long after the page function has returned.
 */
#include "TessarontKit/screens/app/Sections.h"

#include "TessarontKit/account/AccountText.h"
#include "TessarontKit/connections/SuggestionIcons.h"
#include "TessarontKit/inbox/InboxText.h"
#include "TessarontKit/journal/JournalModel.h"
#include "TessarontKit/journal/JournalText.h"
#include "TessarontKit/projects/ProjectText.h"
#include "TessarontKit/screens/computers/ConnectThisComputerView.h"
#include "TessarontKit/screens/connections/SuggestionIconLoader.h"
#include "TessarontKit/screens/controls/PageContext.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/inbox/InboxSection.h"
#include "TessarontKit/screens/journal/JournalView.h"
#include "TessarontKit/screens/projectpage/ProjectPageHost.h"
#include "TessarontKit/screens/projects/ProjectsSection.h"
#include "TessarontKit/screens/settings/SettingsView.h"
#include "TessarontKit/screens/summary/SummaryView.h"
#include "TessarontKit/shell/AppServices.h"
#include "TessarontKit/summary/SummaryModel.h"
#include "TessarontKit/summary/SummaryText.h"
#include "foundation/system/ThisComputer.h"

#include <QFileDialog>

#include <algorithm>
#include <array>
#include <cassert>

namespace tessaront {

namespace {

// The name of the account's computer when its list is loaded and holds exactly one.
std::optional<std::string> onlyComputer(const RunnersModel& runners) {
    // A list that isn't loaded yet, an empty one and one with two computers all give no name; only
    // a list of exactly one does.
    const auto& listed = runners.state().runners;
    if (!listed || listed->size() != 1)
        return std::nullopt;
    return listed->front().machineName;
}

QWidget* inboxPage(AppServices& services, PageContext& context, QWidget* parent) {
    return new InboxSection(services.inbox(), context, parent);
}

// The open project's page: a fresh page model, and a loader of suggestion icons of its own.
QWidget* projectPage(AppServices& services, PageContext& context, const std::string& projectId, QWidget* parent) {
    // The fetch callback keeps its own copy of what transport() returns and passes the loader's
    // cancellation token on, so a fetch doesn't go back to the service graph.
    auto icons = std::make_unique<SuggestionIconLoader>(
        context.work, [transport = services.transport()](const std::string& address, const CancellationToken& cancel) {
            return SuggestionIcons::fetch(*transport, address, cancel);
        });
    // The computer's name is copied when the page is made, so a computer added afterwards doesn't
    // change the value this page was given.
    return new ProjectPageHost({services.projectPage(projectId), services.inbox(), onlyComputer(*services.runners()),
                                services.host()->running(), services.connectorKeys(), services.connectorSignIn(),
                                std::move(icons)},
                               context, parent);
}

QWidget* projectsPage(AppServices& services, PageContext& context, QWidget* parent) {
    // The callbacks below run after this function has returned, so they capture these pointers by
    // value. Both objects must live as long as the page.
    auto* graph = &services;
    auto* page = &context;
    // The members are filled by position, and the empty braces hold the place of one left at its
    // default. A member added or moved in Services has to be matched here.
    ProjectsSection::Services pieces{
        services.inbox(), services.runners(), [graph] { return graph->newProject(); },
        [graph, page](const std::string& projectId, QWidget* into) { return projectPage(*graph, *page, projectId, into); },
        {}, [graph](const std::string& secret) { graph->secretClipboard().copy(secret); }};
    return new ProjectsSection(std::move(pieces), context, parent);
}

QWidget* journalPage(AppServices& services, PageContext& context, QWidget* parent) {
    // Takes the inbox model besides its own, which is why it can't use ownModelPage().
    return new JournalView(services.sectionModel<JournalModel>(), services.inbox(), context, parent);
}

// The page of a section whose page reads only its own model, made in the graph.
template <typename Model, typename Page>
QWidget* ownModelPage(AppServices& services, PageContext& context, QWidget* parent) {
    // Fits any Page whose constructor takes its model, the context and the parent, in that order.
    return new Page(services.sectionModel<Model>(), context, parent);
}

QWidget* settingsPage(AppServices& services, PageContext& context, QWidget* parent) {
    auto* graph = &services;
    // Also filled by position; connectScreen and chooseExportFile are assigned by name below,
    // where their longer bodies are easier to read.
    SettingsView::Services pieces{services.settings(),
                                  services.runners(),
                                  services.inbox(),
                                  services.session().user(),
                                  services.session(),
                                  [graph] { return graph->authStep(); },
                                  [graph] { graph->signOut(); },
                                  [graph] { graph->accountDeleted(); },
                                  {},
                                  {}};
    // Makes a new screen on each call, and only then asks the graph for its connect model.
    pieces.connectScreen = [graph](std::function<void()> onBack, std::function<void()> onConnected,
                                   QWidget* into) -> QWidget* {
        return new ConnectThisComputerView(graph->connect(), QString::fromStdString(ThisComputer::machineName()),
                                           QString::fromStdString(ThisComputer::operatingSystem()), std::move(onBack), into,
                                           std::move(onConnected));
    };
    pieces.chooseExportFile = [](QWidget* over, const QString& name) -> std::optional<std::filesystem::path> {
        auto chosen = QFileDialog::getSaveFileName(over, Styling::text(AccountText::exportData), name,
                                                   Styling::text(AccountText::exportFilter));
        // Cancelling the dialog gives an empty name, which is passed on as no file chosen.
        if (chosen.isEmpty())
            return std::nullopt;
        return std::filesystem::path(chosen.toStdString());
    };
    return new SettingsView(std::move(pieces), context, parent);
}

// The order of the rows is the order of the sidebar. Each id should appear once, because of()
// stops at the first match, and so should each title, because fromTitle() does the same.
const std::array table{
    Section{SidebarSection::inbox, InboxText::inboxTitle, Lucide::inbox, &inboxPage},
    Section{SidebarSection::projects, ProjectText::projectsTitle, Lucide::folder, &projectsPage},
    Section{SidebarSection::journal, JournalText::journalTitle, Lucide::scrollText, &journalPage},
    Section{SidebarSection::summary, SummaryText::summaryTitle, Lucide::chartLine,
            &ownModelPage<SummaryModel, SummaryView>},
    Section{SidebarSection::settings, AccountText::settingsTitle, Lucide::settings, &settingsPage},
};

}

// The span points into the constant table, so it and references to its rows can be kept for the
// life of the program.
std::span<const Section> Sections::all() { return table; }

const Section& Sections::of(SidebarSection section) {
    auto found = std::find_if(table.begin(), table.end(), [section](const Section& row) { return row.id == section; });
    // A precondition, checked only in builds with assertions enabled: a value added to
    // SidebarSection needs its row in the table before anything asks for it.
    assert(found != table.end() && "every section has its row");
    return *found;
}

std::optional<SidebarSection> Sections::fromTitle(std::string_view text) {
    for (const auto& row : table)
        if (row.title == text)
            return row.id;
    return std::nullopt;
}

}
