/*
 * Each action edits a copy of the navigation state and stores it whole through change(), so
 * observers never see half of an action, such as a new section with the old selection.
 */
#include "TessarontKit/shell/Navigation.h"

namespace tessaront {

void Navigation::select(SidebarSection section) {
    change([&](NavigationState& next) { next.section = section; });
}

void Navigation::openEscalation(std::string id) {
    change([&](NavigationState& next) {
        next.section = SidebarSection::inbox;
        next.selection = std::move(id);
        // A counter rather than a flag: opening the same escalation twice leaves section and
        // selection equal, but the count goes from, say, 4 to 5, so the second request is still a
        // change.
        ++next.showRequests;
    });
}

void Navigation::choose(std::string id) {
    change([&](NavigationState& next) { next.selection = std::move(id); });
}

void Navigation::openComputers() {
    change([](NavigationState& next) {
        next.section = SidebarSection::settings;
        ++next.showRequests;
    });
}

void Navigation::openProject(std::string id) {
    // The section stays as it is; select is what switches to the projects.
    change([&](NavigationState& next) { next.openProject = std::move(id); });
}

void Navigation::closeProject() {
    change([](NavigationState& next) { next.openProject.reset(); });
}

void Navigation::askForSheet(SheetRequest sheet) {
    change([&](NavigationState& next) { next.sheet = sheet; });
}

void Navigation::sheetClosed() {
    change([](NavigationState& next) { next.sheet.reset(); });
}

void Navigation::showWindow() {
    change([](NavigationState& next) { ++next.showRequests; });
}

void Navigation::reset() {
    change([](NavigationState& next) {
        // The count survives the reset, since falling back to 0 would itself move it and look like
        // a request to show the window.
        auto shows = next.showRequests;
        next = NavigationState{};
        next.showRequests = shows;
    });
}

}
