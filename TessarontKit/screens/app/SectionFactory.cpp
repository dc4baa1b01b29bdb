#include "TessarontKit/screens/app/SectionFactory.h"

#include "TessarontKit/screens/controls/NotYetView.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/inbox/InboxSection.h"
#include "TessarontKit/screens/projectpage/ProjectPageHost.h"
#include "TessarontKit/screens/projects/ProjectsSection.h"
#include "TessarontKit/shell/AppServices.h"

namespace tessaront::SectionFactory {

namespace {

QWidget* notYet(SidebarSection section, QWidget* parent) {
    return new NotYetView(Styling::text(SidebarSections::title(section)), parent);
}

}

QWidget* page(SidebarSection section, AppServices& services, SheetHost& sheets, QWidget* parent) {
    switch (section) {
    case SidebarSection::inbox: return new InboxSection(services.inbox(), services.navigation(), sheets, {}, {}, parent);
    case SidebarSection::projects: {
        auto* section = new ProjectsSection(services, sheets, {}, {}, parent);
        section->setPageFactory([&services, &sheets](const std::string& projectId, QWidget* into) -> QWidget* {
            return new ProjectPageHost(services, sheets, projectId, {}, into);
        });
        return section;
    }
    case SidebarSection::journal: return notYet(section, parent);
    case SidebarSection::summary: return notYet(section, parent);
    case SidebarSection::settings: return notYet(section, parent);
    }
    return notYet(section, parent);
}

}
