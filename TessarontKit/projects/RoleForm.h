// RoleForm: the editing model behind the role sheet of the project page: a role from the library
// being added, or one assignment of the team being edited (its schedule, the events that start
// it, its autonomy and the agent that runs it), and how it becomes the project update that saves
// it. Pure values and functions, usable from any thread.
#pragma once

#include "TessarontKit/projects/RoleLibrary.h"
#include "contracts/Enumerations.h"
#include "contracts/ProjectRecords.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaront {

struct RoleForm {
    // The role key of the assignment.
    std::string role;
    // The schedule as typed ("daily 07:30"); empty for none.
    std::string every;
    // The event names that start the role, separated by commas; empty for none.
    std::string on;
    // The autonomy level. Absent when the edited assignment has none (the team tab shows such an
    // assignment as A0); it is then saved absent again, so a save that did not touch it never
    // raises it. A value outside A0–A3 stays as it is.
    std::optional<AutonomyLevel> autonomy;
    Executor executor = Executor::claudeCode;
    // The key of the assignment being edited; absent while a new role is added.
    std::optional<std::string> editing;

    // The form for a role about to be added: nothing chosen, A1, Claude Code.
    static RoleForm newRole();
    // The form that edits assignment.
    static RoleForm of(const RoleAssignment& assignment);

    // What tells open forms apart: the edited key, or "new".
    std::string id() const { return editing.value_or("new"); }

    friend bool operator==(const RoleForm&, const RoleForm&) = default;
};

namespace RoleForms {

// The levels the role sheet offers, in order.
inline constexpr std::array<std::string_view, 4> autonomyChoices{"A0", "A1", "A2", "A3"};
inline constexpr std::string_view scheduleHint =
    "hourly, daily 07:30, weekdays 09:00 or weekly mon 08:00 · your time zone";
inline constexpr std::string_view autonomyHint =
    "A0 suggests only · A1 works up to the external effect · A2 acts within limits · A3 ships with auto-rollback";

// The library roles the sheet may offer, in library order: those the project has no assignment
// of, and the edited role's own.
std::vector<LibraryRole> availableLibraryRoles(const RoleForm& form, const Project& project);
// The update that saves form into project: an edited assignment is replaced in place and keeps
// its instructions; a new one is appended. Nothing else changes.
ProjectInput projectInput(const RoleForm& form, const Project& project);

}

// The team tab's schedule line: the schedule with a capital first letter, else "On " and the
// events, else "Manual".
std::string scheduleSummary(const RoleAssignment& assignment);

}
