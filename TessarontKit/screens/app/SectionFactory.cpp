#include "TessarontKit/screens/app/SectionFactory.h"

#include "TessarontKit/screens/controls/NotYetView.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/shell/AppServices.h"

namespace tessaront::SectionFactory {

namespace {

QWidget* notYet(SidebarSection section, QWidget* parent) {
    return new NotYetView(Styling::text(SidebarSections::title(section)), parent);
}

}

QWidget* page(SidebarSection section, AppServices& services, QWidget* parent) {
    (void)services; // every section's screen is still to come
    switch (section) {
    case SidebarSection::inbox: return notYet(section, parent);
    case SidebarSection::projects: return notYet(section, parent);
    case SidebarSection::journal: return notYet(section, parent);
    case SidebarSection::summary: return notYet(section, parent);
    case SidebarSection::settings: return notYet(section, parent);
    }
    return notYet(section, parent);
}

}
