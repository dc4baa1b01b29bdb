// InstructionText: the texts of a project's standing instructions (the summary and version lines,
// the scope titles) and the edit form of the instruction sheet. The tab and the sheet take the
// current instruction of a scope from one rule, currentInstruction, so they never disagree on it.
// Dates are written in UTC. Pure values and functions.
#pragma once

#include "contracts/JobContextRecords.h"
#include "contracts/ProjectRecords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaront {

// One scope being edited in the instruction sheet.
struct InstructionForm {
    // The scope; it also tells forms apart.
    std::string scope;
    // The text in the editor.
    std::string text;
    // The current instruction of the scope when the sheet was opened; none when it has no text.
    std::optional<Instruction> current;
    // The saved versions, in the service's order; empty until loaded.
    std::vector<Instruction> versions;

    // The form for scope with current's text in the editor.
    static InstructionForm of(std::string scope, std::optional<Instruction> current);
    // The form that edits scope of the loaded instructions: its current instruction as the tab
    // shows it.
    static InstructionForm forScope(std::string scope, const std::vector<Instruction>& instructions);

    // Whether the text, trimmed, differs from the current one (from "" when there is none).
    bool hasChanges() const;

    friend bool operator==(const InstructionForm&, const InstructionForm&) = default;
};

namespace InstructionText {

inline constexpr std::string_view noInstructions = "No instructions yet";
inline constexpr std::string_view noInstructionsSentence = "No instructions yet.";
inline constexpr std::string_view readBeforeEachRun = "Every role reads this before each run.";
inline constexpr std::string_view appliesFromNextRun = " Changes apply from the next run.";
inline constexpr std::string_view noSecretsHere = " Changes apply from the next run. Don't put secrets here.";
inline constexpr std::string_view cleared = "Cleared";

// "No instructions yet", or "v3 · edited Dec 5 by you" ("v3" when the time cannot be read).
std::string summary(const std::optional<Instruction>& instruction);
// "v2 · Nov 28", or "v2" when the time cannot be read.
std::string versionLine(const Instruction& instruction);
// "Project instructions", or the role's title followed by " instructions".
std::string scopeTitle(std::string_view scope);
// The first instruction of scope whose text is not empty: a cleared instruction counts as none.
std::optional<Instruction> currentInstruction(const std::vector<Instruction>& instructions, std::string_view scope);
// One row per role of the project, in its order: the role key and its current instruction.
std::vector<std::pair<std::string, std::optional<Instruction>>> roleRows(const Project& project,
                                                                         const std::vector<Instruction>& instructions);

// The instructions tab's headings: "ROLES" and "ROLE INSTRUCTIONS" over the roles' card (compact
// and wide), "PROJECT INSTRUCTIONS" over the project's, and compact "PROJECT" or "PROJECT · V<n>".
inline constexpr std::string_view rolesHeading = "ROLES";
inline constexpr std::string_view roleInstructionsHeading = "ROLE INSTRUCTIONS";
inline constexpr std::string_view projectInstructionsHeading = "PROJECT INSTRUCTIONS";
std::string projectHeading(std::optional<std::int64_t> version);
// The tab's buttons and its editor's name.
inline constexpr std::string_view edit = "Edit";
inline constexpr std::string_view add = "Add";
inline constexpr std::string_view restore = "Restore";
inline constexpr std::string_view current = "Current";
inline constexpr std::string_view versions = "VERSIONS";
inline constexpr std::string_view editorName = "Instruction text";

}

}
