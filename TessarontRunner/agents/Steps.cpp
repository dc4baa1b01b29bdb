// Progress steps from the Claude Code and Codex event streams.
#include "TessarontRunner/agents/Steps.h"

#include "foundation/text/FixedPattern.h"
#include "foundation/text/ICUText.h"

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <unordered_set>
#include <vector>

namespace tessaront::Steps {
namespace {

using NameSet = std::unordered_set<std::string_view>;

// The four fixed expressions, compiled once and shared by every thread (a compiled
// RegexPattern is immutable; each use makes its own matcher).
struct Patterns {
    // Anchored at both ends: one word, then at most one lower-case word after a single space. "git
    // status" and "Main.cpp" pass; "src/Main.cpp" does not, as "/" is not allowed.
    std::unique_ptr<icu::RegexPattern> label;
    // At most 20 characters, starting with a lower-case letter, so options such as "-C" and paths
    // do not count as subcommands.
    std::unique_ptr<icu::RegexPattern> subcommand;
    // A leading NAME= as in "CI=1 npm test"; the value is not examined.
    std::unique_ptr<icu::RegexPattern> assignment;
    // The double bar stands before the single one, so "||" is matched as one separator and not as
    // two.
    std::unique_ptr<icu::RegexPattern> separator;
};

std::unique_ptr<icu::RegexPattern> compile(const char* pattern) {
    return compileFixedPattern(pattern);
}

const Patterns& patterns() {
    static const Patterns shared{
        compile("^[A-Za-z0-9_][A-Za-z0-9._@+-]*( [a-z][a-z0-9:_-]*)?$"),
        compile("^[a-z][a-z0-9:_-]{0,19}$"),
        compile("^[A-Za-z_][A-Za-z0-9_]*="),
        compile("&&|\\|\\||;|\\|"),
    };
    return shared;
}

// Searches anywhere in the text; a pattern that must cover all of it carries its own anchors. An
// ICU failure counts as no match, so it can only cost a label.
bool found(const icu::RegexPattern& pattern, const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(text, status));
    if (U_FAILURE(status) || !matcher)
        return false;
    const bool result = matcher->find(status);
    return U_SUCCESS(status) && result;
}

const NameSet& readingTools() {
    static const NameSet names{"Read", "Glob", "Grep", "LS", "NotebookRead"};
    return names;
}
const NameSet& editingTools() {
    static const NameSet names{"Edit", "Write", "MultiEdit", "NotebookEdit"};
    return names;
}
const NameSet& webTools() {
    static const NameSet names{"WebSearch", "WebFetch"};
    return names;
}
const NameSet& codexEventTypes() {
    static const NameSet names{"item.started", "item.updated", "item.completed"};
    return names;
}
const NameSet& shells() {
    static const NameSet names{"bash", "sh", "zsh"};
    return names;
}
const NameSet& toolsWithSubcommands() {
    static const NameSet names{"git",    "gh",     "pnpm",   "npm",     "yarn", "bun",    "npx",
                               "deno",   "cargo",  "go",     "swift",   "dotnet", "make", "docker",
                               "gradle", "gradlew", "uv",    "poetry",  "pip",  "xcodebuild", "firebase"};
    return names;
}

// Moves by code points, not UTF-16 units, so a surrogate pair is never split. Text of white space
// alone gives an empty string.
icu::UnicodeString trimmedUnicode(const icu::UnicodeString& text) {
    int32_t start = 0;
    int32_t end = text.length();
    while (start < end) {
        const UChar32 c = text.char32At(start);
        if (!u_isUWhiteSpace(c))
            break;
        start = text.moveIndex32(start, 1);
    }
    while (end > start) {
        const int32_t previous = text.moveIndex32(end, -1);
        if (!u_isUWhiteSpace(text.char32At(previous)))
            break;
        end = previous;
    }
    return icu::UnicodeString(text, start, end - start);
}

// The label check every target passes before it goes into a step.
std::optional<std::string> checkedLabel(std::string_view candidate) {
    const icu::UnicodeString trimmed = trimmedUnicode(ICUText::unicode(candidate));
    // A candidate that is too long is refused, not shortened. The length is in UTF-16 units, which
    // equal characters for whatever the ASCII-only pattern then lets through.
    if (trimmed.isEmpty() || trimmed.length() > 60)
        return std::nullopt;
    if (!found(*patterns().label, trimmed))
        return std::nullopt;
    return ICUText::utf8(trimmed);
}

std::optional<std::string> checkedOptionalLabel(const std::optional<std::string>& candidate) {
    if (!candidate)
        return std::nullopt;
    return checkedLabel(*candidate);
}

std::string_view lastPathComponent(std::string_view path) {
    // Accepts both kinds of slash: "src/app/Main.cpp" gives "Main.cpp". A path that ends in a
    // slash gives an empty name, which checkedLabel refuses.
    const auto cut = path.find_last_of("/\\");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// Gives null both for a missing member and for one that is not a string, so callers handle
// malformed events and absent fields in the same way.
const std::string* stringMember(const JSON& value, std::string_view key) {
    const JSON* member = value.find(key);
    return member ? member->stringValue() : nullptr;
}

JobStep makeStep(const JobStepKind& kind, std::optional<std::string> target) {
    JobStep step;
    step.kind = kind;
    step.target = std::move(target);
    return step;
}

// The tool's own name in an MCP tool name "mcp__<server>__<tool>".
std::string mcpToolName(std::string_view name) {
    std::vector<std::string_view> pieces;
    for (;;) {
        const auto cut = name.find("__");
        pieces.push_back(name.substr(0, cut));
        if (cut == std::string_view::npos)
            break;
        name.remove_prefix(cut + 2);
    }
    std::string joined;
    // Skips "mcp" and the server, then puts back any "__" within the tool's name:
    // "mcp__github__create__issue" gives "create__issue". With fewer than three pieces the result
    // is empty, and checkedLabel turns that into no target.
    for (std::size_t i = 2; i < pieces.size(); ++i) {
        if (i > 2)
            joined += "__";
        joined += pieces[i];
    }
    return joined;
}

// Splits at blanks and strips quotes from the ends of each word, with no real shell quoting: "'npm
// test'" gives npm and test. Quotes inside a word stay, and a word made only of quotes is dropped.
std::vector<std::string> wordsOf(std::string_view piece) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < piece.size()) {
        const auto start = piece.find_first_not_of(" \t\n\r", i);
        if (start == std::string_view::npos)
            break;
        auto end = piece.find_first_of(" \t\n\r", start);
        if (end == std::string_view::npos)
            end = piece.size();
        std::string_view word = piece.substr(start, end - start);
        const auto first = word.find_first_not_of("'\"");
        word = first == std::string_view::npos ? std::string_view{} : word.substr(first);
        const auto last = word.find_last_not_of("'\"");
        word = last == std::string_view::npos ? std::string_view{} : word.substr(0, last + 1);
        if (!word.empty())
            words.emplace_back(word);
        i = end;
    }
    return words;
}

bool matchesUTF8(const icu::RegexPattern& pattern, std::string_view text) {
    return found(pattern, ICUText::unicode(text));
}

// Shells inside shells ("sh -c 'bash -c …'") are followed this deep; a deeper line gives no label.
// Each level is one frame of recursion, so an agent's line cannot grow the stack without bound.
constexpr int maxShellDepth = 8;
// Only the start of a command line is looked at: the label comes from its first commands, and a
// line may be 16 MiB long.
constexpr std::size_t commandScanBytes = 16 * 1024;

// The first commandScanBytes of command, cut back to the last blank before the limit so that no
// word is cut in two (a cut program name would give a wrong label).
std::string_view scannedPart(std::string_view command) {
    if (command.size() <= commandScanBytes)
        return command;
    // Looks one byte past the limit, so a word that ends exactly there is kept whole. If there is
    // no blank at all, the first word is itself too long, and the empty result leads to no label.
    const auto blank = command.substr(0, commandScanBytes + 1).find_last_of(" \t\n\r");
    return blank == std::string_view::npos ? std::string_view{} : command.substr(0, blank);
}

std::optional<std::string> summarizeAtDepth(std::string_view command, int depth);

// What one simple command gives: go on to the next piece, or stop with this result.
struct PieceResult {
    // Separates "nothing here, try the next piece" from "stop, there is no label"; label is empty
    // in both cases.
    bool decided = false;
    std::optional<std::string> label;
};

PieceResult summarizePiece(std::string_view piece, int depth) {
    std::vector<std::string> words = wordsOf(piece);
    std::size_t first = 0;
    // Steps over leading assignments: for "CI=1 npm test" first becomes 1 and npm is the program.
    // A blank piece, or one of assignments alone, leaves the decision to the next piece.
    while (first < words.size() && matchesUTF8(*patterns().assignment, words[first]))
        ++first;
    if (first == words.size())
        return {};
    words.erase(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(first));

    // Drops the folder, so "/usr/bin/git" is looked up and shown as "git".
    const std::string program(lastPathComponent(words[0]));
    // A shell given a command line is replaced by what it runs: "bash -lc 'npm test'" gives the
    // inner line "npm test" and so that label. A shell called in another way, such as "bash
    // build.sh", falls through and is labelled "bash".
    if (shells().contains(program) && words.size() >= 3 && (words[1] == "-c" || words[1] == "-lc")) {
        std::string inner;
        for (std::size_t i = 2; i < words.size(); ++i) {
            if (i > 2)
                inner.push_back(' ');
            inner += words[i];
        }
        // The outermost line has depth 0, so lines at depths 0 to 8 are scanned, and a shell found
        // at depth 8 ends the search without a label.
        if (depth >= maxShellDepth)
            return {true, std::nullopt};
        return {true, summarizeAtDepth(inner, depth + 1)};
    }
    // Changing folder says little about the work, so "cd app && npm test" is labelled by its
    // second piece, "npm test".
    if (program == "cd")
        return {};
    std::string label = program;
    // The second word is added only for known tools and only when it looks like a subcommand: "git
    // push origin" gives "git push", while "git -C app status" gives just "git".
    if (toolsWithSubcommands().contains(program) && words.size() >= 2 &&
        matchesUTF8(*patterns().subcommand, words[1]))
        label += " " + words[1];
    // Decided even when the check refuses the label; a later command must not stand in for the
    // first real one.
    return {true, checkedLabel(label)};
}

// Cuts the line at its separators and asks summarizePiece about each piece from left to right
// until one decides. It calls itself through summarizePiece for nested shells, hence the
// declaration ahead of both.
std::optional<std::string> summarizeAtDepth(std::string_view command, int depth) {
    command = scannedPart(command);
    const icu::UnicodeString text = ICUText::unicode(command);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> separators(patterns().separator->matcher(text, status));
    if (U_FAILURE(status) || !separators)
        return std::nullopt;

    int32_t pieceStart = 0;
    for (;;) {
        // When no separator is left, the rest of the text is the last piece, so a line without
        // separators is still examined once. A failed search ends the loop in the same way.
        const bool more = separators->find(status) && U_SUCCESS(status);
        const int32_t pieceEnd = more ? separators->start(status) : text.length();
        const PieceResult result =
            summarizePiece(ICUText::utf8(text.tempSubStringBetween(pieceStart, pieceEnd)), depth);
        if (result.decided)
            return result.label;
        if (!more)
            return std::nullopt;
        // The next piece starts after the whole separator, two units on for "&&" and one for ";".
        pieceStart = separators->end(status);
    }
}

}

std::optional<std::string> summarizeCommand(std::optional<std::string_view> command) {
    if (!command)
        return std::nullopt;
    return summarizeAtDepth(*command, 0);
}

// Turns an assistant message into at most one step. Missing or wrongly typed members give no step,
// so an unexpected event does not disturb the run.
std::optional<JobStep> claudeStep(const JSON& event) {
    const std::string* type = stringMember(event, "type");
    if (!type || *type != "assistant")
        return std::nullopt;
    const JSON* message = event.find("message");
    const JSON* content = message ? message->find("content") : nullptr;
    const JSON::Array* elements = content ? content->arrayValue() : nullptr;
    if (!elements)
        return std::nullopt;

    const JSON* toolUse = nullptr;
    // Searched from the back: when a message holds several tool uses, the last one becomes the
    // step.
    for (auto it = elements->rbegin(); it != elements->rend(); ++it) {
        const std::string* elementType = stringMember(*it, "type");
        if (it->objectValue() && elementType && *elementType == "tool_use") {
            toolUse = &*it;
            break;
        }
    }
    if (!toolUse)
        return std::nullopt;
    const std::string* name = stringMember(*toolUse, "name");
    if (!name)
        return std::nullopt;
    // Static, so that the reference below stays valid. A missing input, or one that is not an
    // object, is read as empty, and the tool still gives a step, only without a target.
    static const JSON emptyInput = JSON::object();
    const JSON* inputMember = toolUse->find("input");
    const JSON& input = inputMember && inputMember->objectValue() ? *inputMember : emptyInput;

    if (readingTools().contains(*name))
        return makeStep(JobStepKind::reading, std::nullopt);
    if (editingTools().contains(*name)) {
        const JSON* path = input.find("file_path");
        // The notebook path is used only when "file_path" is absent; a "file_path" that is not a
        // string gives no target.
        if (!path)
            path = input.find("notebook_path");
        const std::string* text = path ? path->stringValue() : nullptr;
        return makeStep(JobStepKind::editing, text ? checkedLabel(lastPathComponent(*text)) : std::nullopt);
    }
    if (*name == "Bash") {
        const std::string* command = stringMember(input, "command");
        // The step is reported even if no label could be found; the person then sees that a
        // command runs, but not which.
        return makeStep(JobStepKind::running, checkedOptionalLabel(summarizeCommand(
                                       command ? std::optional<std::string_view>(*command) : std::nullopt)));
    }
    if (webTools().contains(*name))
        return makeStep(JobStepKind::searching, std::nullopt);
    if (*name == "TodoWrite")
        return makeStep(JobStepKind::planning, std::nullopt);
    if (*name == "StructuredOutput")
        return makeStep(JobStepKind::reporting, std::nullopt);
    if (name->starts_with("mcp__"))
        return makeStep(JobStepKind::calling, checkedLabel(mcpToolName(*name)));
    // A tool not listed above gives no step.
    return std::nullopt;
}

// Maps one item event to a step. For commands, tool calls and searches only "item.started" counts,
// so one item does not give a second step when it is updated or completed.
std::optional<JobStep> codexStep(const JSON& event) {
    const std::string* type = stringMember(event, "type");
    if (!type || !codexEventTypes().contains(*type))
        return std::nullopt;
    const JSON* item = event.find("item");
    if (!item || !item->objectValue())
        return std::nullopt;
    const bool started = *type == "item.started";
    const std::string* itemType = stringMember(*item, "type");
    if (!itemType)
        return std::nullopt;

    if (*itemType == "command_execution") {
        if (!started)
            return std::nullopt;
        const std::string* command = stringMember(*item, "command");
        return makeStep(JobStepKind::running, checkedOptionalLabel(summarizeCommand(
                                       command ? std::optional<std::string_view>(*command) : std::nullopt)));
    }
    if (*itemType == "mcp_tool_call") {
        if (!started)
            return std::nullopt;
        const std::string* tool = stringMember(*item, "tool");
        return makeStep(JobStepKind::calling, tool ? checkedLabel(*tool) : std::nullopt);
    }
    if (*itemType == "web_search")
        return started ? makeStep(JobStepKind::searching, std::nullopt) : std::optional<JobStep>();
    // File changes give a step on all three event types. Only the first changed file is named, and
    // an empty or malformed list leaves the target out.
    if (*itemType == "file_change") {
        std::optional<std::string> target;
        const JSON* changes = item->find("changes");
        const JSON::Array* list = changes ? changes->arrayValue() : nullptr;
        if (list && !list->empty() && list->front().objectValue()) {
            if (const std::string* path = stringMember(list->front(), "path"))
                target = checkedLabel(lastPathComponent(*path));
        }
        return makeStep(JobStepKind::editing, std::move(target));
    }
    // Also reported on each of the three event types, since a plan can change while its item is
    // open.
    if (*itemType == "todo_list")
        return makeStep(JobStepKind::planning, std::nullopt);
    return std::nullopt;
}

}
