// ProjectTabs: the project page's tab bar: a segmented row of the four tab titles, the open tab
// drawn as chosen; choosing one reports that tab, and the highlight moves when the caller sets it.
#pragma once

#include "TessarontKit/projectpage/ProjectPageState.h"
#include "TessarontScreens/controls/Segmented.h"

#include <functional>

namespace tessaront {

class ProjectTabs : public Segmented {
public:
    explicit ProjectTabs(std::function<void(ProjectTab)> onSelect, QWidget* parent = nullptr);
    void setTab(ProjectTab tab);
};

}
