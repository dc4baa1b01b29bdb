#include "TessarontKit/screens/app/SectionFactory.h"

#include "TessarontKit/screens/controls/NotYetView.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/inbox/InboxSection.h"
#include "TessarontKit/screens/journal/JournalView.h"
#include "TessarontKit/screens/summary/SummaryView.h"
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
    case SidebarSection::projects: return notYet(section, parent);
    case SidebarSection::journal: return new JournalView(services.journal(), services.inbox(), {}, {}, parent);
    case SidebarSection::summary: return new SummaryView(services.summary(), sheets, nullptr, parent);
    case SidebarSection::settings: return notYet(section, parent);
    }
    return notYet(section, parent);
}

}
