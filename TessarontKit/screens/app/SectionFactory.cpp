#include "TessarontKit/screens/app/SectionFactory.h"

#include "TessarontKit/screens/controls/NotYetView.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/inbox/InboxSection.h"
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
    case SidebarSection::projects: return new ProjectsSection(services, sheets, {}, {}, parent);
    case SidebarSection::journal: return notYet(section, parent);
    case SidebarSection::summary: return notYet(section, parent);
    case SidebarSection::settings: return notYet(section, parent);
    }
    return notYet(section, parent);
}

}
