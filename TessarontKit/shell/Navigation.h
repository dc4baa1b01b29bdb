// Navigation: what the main window shows, in one value shared by the sidebar, the main view, the
// tray window and the notifications: the section, the escalation chosen in the inbox, the project
// whose page is open, the sheet asked for, and each request to show the window.
#pragma once

#include "TessarontKit/app/Observable.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tessaront {

// The sections of the main window; their titles, icons and pages are their rows in the screens'
// section table.
enum class SidebarSection { inbox, projects, journal, summary, settings };

// The sheets of the main window that a screen, the tray or a notification may ask for.
enum class SheetRequest { newProject };

struct NavigationState {
    SidebarSection section = SidebarSection::inbox;
    // The id of the escalation chosen in the inbox; none at start.
    std::optional<std::string> selection;
    // The id of the project whose page is open in the Projects section.
    std::optional<std::string> openProject;
    // The sheet asked for and not yet closed.
    std::optional<SheetRequest> sheet;
    // Moves on each request to show the window and bring it to the front.
    std::uint64_t showRequests = 0;

    friend bool operator==(const NavigationState&, const NavigationState&) = default;
};

class Navigation {
public:
    const NavigationState& state() const { return m_state.get(); }
    [[nodiscard]] Subscription observe(std::function<void()> callback) const { return m_state.observe(std::move(callback)); }

    void select(SidebarSection section);
    // The inbox with this escalation, and the window shown.
    void openEscalation(std::string id);
    // The escalation chosen in the inbox shown now (the window stays as it is).
    void choose(std::string id);
    // The settings, where the account's computers are listed, and the window shown.
    void openComputers();
    void openProject(std::string id);
    void closeProject();
    void askForSheet(SheetRequest sheet);
    void sheetClosed();
    void showWindow();
    // Back to the start: the inbox, nothing chosen, nothing open (a sign-out).
    void reset();

private:
    template <typename Change>
    void change(Change&& apply) {
        auto next = m_state.get();
        apply(next);
        m_state.set(std::move(next));
    }

    Observable<NavigationState> m_state;
};

}
