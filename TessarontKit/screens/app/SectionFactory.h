// SectionFactory: the page of each section of the main view, built from the service graph. A
// section's screen is one line here; the main view, the sidebar and the navigation stay as they
// are when one is added.
#pragma once

#include "TessarontKit/shell/Navigation.h"

class QWidget;

namespace tessaront {

class AppServices;
class SheetHost;

namespace SectionFactory {

// The page of section, made once per main view; services and sheets (the window's one sheet
// host) outlive it.
QWidget* page(SidebarSection section, AppServices& services, SheetHost& sheets, QWidget* parent);

}

}
