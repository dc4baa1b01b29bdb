/*
 * Shows the project's tabs as a segmented control and translates between positions and ProjectTab
 * values through the one list in ProjectTabTitles::all(), so titles, clicks and selection share
 * its order.
 */
#include "TessarontKit/screens/projectpage/ProjectTabs.h"

#include "TessarontKit/projectpage/ProjectPageText.h"
#include "TessarontKit/screens/controls/Styling.h"

#include <algorithm>

namespace tessaront {

ProjectTabs::ProjectTabs(std::function<void(ProjectTab)> onSelect, QWidget* parent)
    : Segmented(Styling::text(ProjectPageText::tabsName),
                [onSelect = std::move(onSelect)](int position) {
                    const auto& tabs = ProjectTabTitles::all();
                    if (onSelect && position >= 0 && position < int(tabs.size()))
                        onSelect(tabs[std::size_t(position)]);
                },
                parent) {
    QStringList titles;
    for (auto tab : ProjectTabTitles::all())
        titles << Styling::text(ProjectTabTitles::title(tab));
    setOptions(titles);
    setTab(ProjectTab::team);
}

void ProjectTabs::setTab(ProjectTab tab) {
    const auto& tabs = ProjectTabTitles::all();
    auto found = std::find(tabs.begin(), tabs.end(), tab);
    // The distance from the start is the position, so the list's second tab gives 1. A tab missing
    // from the list selects 0.
    setSelected(found == tabs.end() ? 0 : int(found - tabs.begin()));
}

}
