/*
 * Words a project's instructions and fills the form that edits one of them. currentInstruction is
 * the shared lookup: forScope uses it to open the form and roleRows to fill the rows, so a cleared
 * instruction reads as none in both. Times that cannot be read are left out of the lines instead
 * of failing them.
 */
#include "TessarontKit/projects/InstructionText.h"

#include "TessarontKit/projects/InstructionCalls.h"
#include "TessarontKit/projects/MessageText.h"
#include "TessarontKit/projects/RoleLibrary.h"
#include "foundation/text/TextUnits.h"

#include <fmt/format.h>

namespace tessaront {

InstructionForm InstructionForm::of(std::string scope, std::optional<Instruction> current) {
    InstructionForm form;
    form.scope = std::move(scope);
    // The text is copied before current is moved into the form on the next line; after the move it
    // could no longer be relied on.
    form.text = current ? current->text : std::string();
    form.current = std::move(current);
    return form;
}

InstructionForm InstructionForm::forScope(std::string scope, const std::vector<Instruction>& instructions) {
    // The lookup comes first because scope is moved away in the next statement.
    auto current = InstructionText::currentInstruction(instructions, scope);
    return of(std::move(scope), std::move(current));
}

bool InstructionForm::hasChanges() const {
    // Only the editor's side is trimmed: "Be brief " against a stored "Be brief" is no change, and
    // neither are bare spaces when there is no current instruction.
    return TextUnits::trimmed(text) != (current ? current->text : std::string());
}

namespace InstructionText {

std::string projectHeading(std::optional<std::int64_t> version) {
    return version ? "PROJECT · V" + std::to_string(*version) : std::string("PROJECT");
}

std::string summary(const std::optional<Instruction>& instruction) {
    if (!instruction)
        return std::string(noInstructions);
    auto text = fmt::format("v{}", instruction->version);
    if (auto updated = UTCDays::read(instruction->updatedAt))
        text += " · edited " + UTCDays::monthDay(*updated) + " by you";
    return text;
}

std::string versionLine(const Instruction& instruction) {
    auto text = fmt::format("v{}", instruction.version);
    if (auto updated = UTCDays::read(instruction.updatedAt))
        text += " · " + UTCDays::monthDay(*updated);
    return text;
}

std::string scopeTitle(std::string_view scope) {
    if (scope == InstructionCalls::projectScope)
        return "Project instructions";
    return roleTitle(scope) + " instructions";
}

std::optional<Instruction> currentInstruction(const std::vector<Instruction>& instructions, std::string_view scope) {
    // A matching entry with empty text is passed over and the search goes on, so a later entry of
    // the same scope can still be found. The result is a copy, independent of the list.
    for (const auto& instruction : instructions)
        if (instruction.scope == scope && !instruction.text.empty())
            return instruction;
    return std::nullopt;
}

std::vector<std::pair<std::string, std::optional<Instruction>>> roleRows(const Project& project,
                                                                         const std::vector<Instruction>& instructions) {
    std::vector<std::pair<std::string, std::optional<Instruction>>> rows;
    // A role without an instruction still gets its row, with none beside its key. A project
    // without roles gives no rows.
    if (project.roles)
        for (const auto& assignment : *project.roles)
            rows.emplace_back(assignment.role, currentInstruction(instructions, assignment.role));
    return rows;
}

}

}
