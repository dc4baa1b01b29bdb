/*
 * Turns a section into a newly made page widget, taking the models it needs from the service
 * graph. Nothing is cached, so each call to page() makes another widget, and keeping it is up to
 * the caller. The settings and projects pages also get callbacks that reach back into the graph
 * later, when the user asks for a further screen.
 */
#include "TessarontKit/screens/app/SectionFactory.h"

#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/computers/ConnectThisComputerView.h"
#include "TessarontKit/screens/inbox/InboxSection.h"
#include "TessarontKit/screens/journal/JournalView.h"
#include "TessarontKit/screens/projectpage/ProjectPageHost.h"
#include "TessarontKit/screens/projects/ProjectsSection.h"
#include "TessarontKit/screens/settings/SettingsView.h"
#include "TessarontKit/screens/summary/SummaryView.h"
#include "TessarontKit/shell/AppServices.h"
#include "foundation/system/ThisComputer.h"

#include <QFileDialog>

namespace tessaront::SectionFactory {

namespace {

QWidget* settingsPage(AppServices& services, SheetHost& sheets, QWidget* parent) {
    auto* graph = &services;
    SettingsView::Services pieces{services.settings(), services.runners(), services.inbox(), services.session().user(),
                                  services.session(), services.work(), [graph] { graph->signOut(); },
                                  [graph] { graph->accountDeleted(); }, {}, {}};
    // Runs only when the settings page asks for the screen, so graph->connect() and the machine's
    // name are read then and not when the page is made.
    pieces.connectScreen = [graph](std::function<void()> onBack, std::function<void()> onConnected,
                                   QWidget* parent) -> QWidget* {
        return new ConnectThisComputerView(graph->connect(), QString::fromStdString(ThisComputer::machineName()),
                                           QString::fromStdString(ThisComputer::operatingSystem()), std::move(onBack), parent,
                                           std::move(onConnected));
    };
    pieces.chooseExportFile = [](QWidget* parent, const QString& name) -> std::optional<std::filesystem::path> {
        auto chosen = QFileDialog::getSaveFileName(parent, QStringLiteral("Export data"), name,
                                                   QStringLiteral("JSON files (*.json)"));
        // An empty name is how QFileDialog reports that the user cancelled; it becomes no path at
        // all.
        if (chosen.isEmpty())
            return std::nullopt;
        return std::filesystem::path(chosen.toStdString());
    };
    return new SettingsView(std::move(pieces), sheets, parent);
}

}

QWidget* page(SidebarSection section, AppServices& services, SheetHost& sheets, QWidget* parent) {
    switch (section) {
    case SidebarSection::inbox: return new InboxSection(services.inbox(), services.navigation(), sheets, {}, {}, parent);
    case SidebarSection::projects: {
        // Inside this case, section is the new widget and hides the parameter of the same name.
        auto* section = new ProjectsSection(services, sheets, {}, {}, parent);
        section->setPageFactory([&services, &sheets](const std::string& projectId, QWidget* into) -> QWidget* {
            return new ProjectPageHost(services, sheets, projectId, {}, into);
        });
        return section;
    }
    case SidebarSection::journal: return new JournalView(services.journal(), services.inbox(), {}, {}, parent);
    case SidebarSection::summary: return new SummaryView(services.summary(), sheets, nullptr, parent);
    case SidebarSection::settings: return settingsPage(services, sheets, parent);
    }
    // The switch has no default, so the compiler can warn when a new section lacks its case.
    // Passing a value outside the enumeration is undefined behaviour here.
    Q_UNREACHABLE();
    return nullptr;
}

}
