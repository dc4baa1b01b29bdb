/*
 * Converts a role assignment into editable text fields and back into a full project update.
 * joined() turns the event list into one line and eventsOf() splits that line again on saving. The
 * form's editing key decides whether projectInput() replaces an assignment or appends one.
 */
#include "TessarontKit/projects/RoleForm.h"

#include "TessarontKit/projects/ProjectRepository.h"
#include "TessarontKit/projects/ProjectText.h"
#include "foundation/text/TextUnits.h"

#include <algorithm>

namespace tessaront {

namespace {

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) {
        if (!text.empty())
            text += ", ";
        text += name;
    }
    return text;
}

// Splits at commas and drops blank pieces: "a, ,b," gives "a" and "b". Text without a name gives
// none instead of an empty list.
std::optional<std::vector<std::string>> eventsOf(std::string_view typed) {
    std::vector<std::string> events;
    std::size_t start = 0;
    // The end position itself is allowed: after a trailing comma start equals the size, and substr
    // there yields an empty piece.
    while (start <= typed.size()) {
        auto comma = typed.find(',', start);
        auto end = comma == std::string_view::npos ? typed.size() : comma;
        auto piece = TextUnits::trimmedOfBlanks(typed.substr(start, end - start));
        if (!piece.empty())
            events.push_back(std::move(piece));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    if (events.empty())
        return std::nullopt;
    return events;
}

}

RoleForm RoleForm::newRole() {
    RoleForm form;
    form.autonomy = AutonomyLevel::a1;
    return form;
}

RoleForm RoleForm::of(const RoleAssignment& assignment) {
    RoleForm form;
    form.role = assignment.role;
    form.every = assignment.every.value_or("");
    form.on = assignment.on ? joined(*assignment.on) : std::string();
    form.autonomy = assignment.autonomy;
    // An absent executor becomes Claude Code in the form, so saving writes it out even if nothing
    // was changed.
    form.executor = assignment.executor.value_or(Executor::claudeCode);
    form.editing = assignment.role;
    return form;
}

namespace RoleForms {

std::vector<LibraryRole> availableLibraryRoles(const RoleForm& form, const Project& project) {
    std::vector<LibraryRole> offered;
    for (const auto& row : roleLibrary) {
        // The edited role is itself taken by the project; without this test its own entry would be
        // missing from the choices.
        bool own = form.editing && *form.editing == row.role;
        bool taken = project.roles && std::ranges::any_of(*project.roles, [&](const RoleAssignment& assignment) {
                         return assignment.role == row.role;
                     });
        if (own || !taken)
            offered.push_back(row);
    }
    return offered;
}

ProjectInput projectInput(const RoleForm& form, const Project& project) {
    // Built from the form alone, so whatever the form does not carry must be copied from the
    // stored assignment, as the instructions are below.
    RoleAssignment saved;
    saved.role = form.role;
    if (auto every = TextUnits::trimmedOfBlanks(form.every); !every.empty())
        saved.every = std::move(every);
    saved.on = eventsOf(form.on);
    saved.autonomy = form.autonomy;
    saved.executor = form.executor;
    if (form.editing && project.roles) {
        // Looks for the key under which editing began, because form.role may have been changed
        // since.
        auto found = std::ranges::find_if(*project.roles,
                                          [&](const RoleAssignment& assignment) { return assignment.role == *form.editing; });
        if (found != project.roles->end())
            saved.instructions = found->instructions;
    }

    // The base body has a roles list even when the project has none, so the append below has a
    // target.
    auto input = tessaront::projectInput(project);
    if (!form.editing) {
        input.roles->push_back(std::move(saved));
        return input;
    }
    // saved is copied, not moved, since more than one assignment may have the key. If none has it,
    // the update goes out without the edit.
    for (auto& assignment : *input.roles)
        if (assignment.role == *form.editing)
            assignment = saved;
    return input;
}

}

// A schedule hides the events: "daily 07:30" with events gives "Daily 07:30". An empty schedule
// text counts as none, and events "a" and "b" then give "On a, b".
std::string scheduleSummary(const RoleAssignment& assignment) {
    if (assignment.every && !assignment.every->empty()) {
        return withFirstUpper(*assignment.every);
    }
    if (!assignment.on || assignment.on->empty())
        return "Manual";
    return "On " + joined(*assignment.on);
}

}
