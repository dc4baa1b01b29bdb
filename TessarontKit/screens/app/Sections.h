// Sections: the sections of the main view, one row each: its id, its title (the sidebar row's,
// also the raw value the section is named by), its sidebar icon, and how its page is made: its
// models from the service graph (a section's own is made there when the page first asks for it)
// and everything else from the page's context. The sidebar and the main view read the rows, so a
// new section is its folders and one row here.
#pragma once

#include "TessarontKit/screens/controls/Lucide.h"
#include "TessarontKit/shell/Navigation.h"

#include <optional>
#include <span>
#include <string_view>

class QWidget;

namespace tessaront {

class AppServices;
struct PageContext;

struct Section {
    SidebarSection id;
    std::string_view title;
    Lucide icon;
    // The section's page, made once per main view; services and context outlive it.
    QWidget* (*page)(AppServices& services, PageContext& context, QWidget* parent);
};

namespace Sections {

// Every section, in the order of the sidebar's rows.
std::span<const Section> all();
// The row of section.
const Section& of(SidebarSection section);
// The section whose title is exactly text (case-sensitive); none for any other text.
std::optional<SidebarSection> fromTitle(std::string_view text);

}

}
