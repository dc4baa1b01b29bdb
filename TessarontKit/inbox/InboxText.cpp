/*
 * Turns an escalation, an answer or a failed call into the words that screens, notifications and
 * assistive technology show. Nothing here keeps state: the functions work from their arguments and
 * the header's fixed texts, and a missing field mostly gives a shorter line or an empty optional.
 * They build on each other, so a change can show in several places: cardDescription contains
 * summaryLine and toolCallLine, and failure falls back on errorText.
 */
#include "TessarontKit/inbox/InboxText.h"

#include "TessarontKit/projects/RoleLibrary.h"
#include "TessarontKit/service/Links.h"
#include "TessarontKit/service/ServiceFailure.h"
#include "foundation/json/JSON.h"
#include "foundation/net/URLQuery.h"
#include "foundation/net/URLReader.h"
#include "foundation/text/ICUText.h"
#include "foundation/text/TextCase.h"
#include "foundation/text/TextUnits.h"

#include <algorithm>
#include <vector>

namespace tessaront {

namespace {

// Trimmed of spaces and tabs and lower-cased, as labels and recommendations compare.
std::string normalised(std::string_view text) {
    return TextCase::lower(TextUnits::trimmedOfBlanks(text));
}

// Appends value at depth: an array or object that holds something one element or member a line,
// each indented two spaces deeper than its brackets; anything else as its canonical text.
void writeIndented(const JSON& value, std::size_t depth, std::string& out) {
    // Elements go at depth + 1 and the closing bracket at depth, so the bracket lines up with the
    // line that opened it. At depth 0, {"a":[1]} becomes five lines: {, then "a": [ after two
    // spaces, 1 after four, ] after two, and }.
    auto newLine = [&out](std::size_t level) {
        out += '\n';
        out.append(level * 2, ' ');
    };
    // An empty array fails this test and the object test too, so it reaches writeJSON at the end
    // and stays on one line.
    if (const auto* array = value.arrayValue(); array && !array->empty()) {
        out += '[';
        for (std::size_t i = 0; i < array->size(); ++i) {
            out += i == 0 ? "" : ",";
            newLine(depth + 1);
            writeIndented((*array)[i], depth + 1, out);
        }
        newLine(depth);
        out += ']';
        return;
    }
    if (const auto* object = value.objectValue(); object && !object->empty()) {
        out += '{';
        bool first = true;
        for (const auto& [key, member] : *object) {
            out += first ? "" : ",";
            first = false;
            newLine(depth + 1);
            writeJSONString(key, out);
            out += ": ";
            // The call writes no line break of its own before the value, which is why a nested
            // bracket opens on the same line as its key.
            writeIndented(member, depth + 1, out);
        }
        newLine(depth);
        out += '}';
        return;
    }
    writeJSON(value, out);
}

// The first character in upper case, the rest as it is.
std::string firstUpper(std::string_view text) {
    auto whole = ICUText::unicode(text);
    if (whole.isEmpty())
        return "";
    // ICU counts UTF-16 units, and a character above U+FFFF takes two of them. Cutting after the
    // first would split the pair, so a lead surrogate with a unit behind it is taken as two. In
    // "approve" the length is 1, giving "A" + "pprove".
    auto firstLength = U16_IS_LEAD(whole.charAt(0)) && whole.length() > 1 ? 2 : 1;
    return TextCase::upper(ICUText::utf8(icu::UnicodeString(whole, 0, firstLength))) +
           ICUText::utf8(icu::UnicodeString(whole, firstLength));
}

// Splits at slashes and drops empty parts: "/org/app//pull/12" gives org, app, pull, 12. The parts
// are not decoded here; evidenceLabel decodes the one it shows.
std::vector<std::string> pathComponents(std::string_view path) {
    std::vector<std::string> components;
    std::size_t start = 0;
    // After a trailing slash start equals path.size(). That last round finds an empty part, adds
    // nothing and moves start past the end, which stops the loop.
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            components.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return components;
}

}

std::optional<std::size_t> InboxText::recommendedIndex(const Escalation& escalation) {
    if (!escalation.recommendation)
        return std::nullopt;
    auto recommendation = normalised(*escalation.recommendation);
    if (recommendation.empty())
        return std::nullopt;
    // Blank labels stay in the list as empty strings, so that position i here is position i in
    // escalation.options.
    std::vector<std::string> labels;
    for (const auto& option : escalation.options)
        labels.push_back(normalised(option.label));
    // Equality is tried over all labels before any prefix. With the options "Approve" and "Approve
    // all" and the recommendation "approve all", a single pass would stop at 0 by prefix; this one
    // returns 1.
    for (std::size_t i = 0; i < labels.size(); ++i)
        if (!labels[i].empty() && labels[i] == recommendation)
            return i;
    // A recommendation may go on after the label: "Reject, it costs too much" finds "Reject". The
    // blank check matters here because every string starts with the empty one. If several labels
    // fit, the order of the options decides, not the length.
    for (std::size_t i = 0; i < labels.size(); ++i)
        if (!labels[i].empty() && recommendation.starts_with(labels[i]))
            return i;
    return std::nullopt;
}

std::optional<EscalationOption> InboxText::recommendedOption(const Escalation& escalation) {
    auto index = recommendedIndex(escalation);
    if (!index)
        return std::nullopt;
    return escalation.options[*index];
}

std::string InboxText::statusChip(const EscalationStatus& status) {
    return status == EscalationStatus::open ? std::string(needsYouChip) : TextCase::upper(status.rawValue());
}

std::string InboxText::answeredLine(const Escalation& escalation) {
    // The status is not looked at: an escalation without an answer reads "Closed" even while it is
    // open, so the line suits one that no longer waits.
    if (!escalation.answer)
        return "Closed";
    const auto& answer = *escalation.answer;
    auto line = "Answered: " + firstUpper(answer.kind.rawValue());
    // The index comes with the answer and may not fit the options, so the sign is checked before
    // the cast and the upper end after it. With two options, 1 adds the second label, while 2 or
    // -1 leaves the option out.
    if (answer.option && *answer.option >= 0 && std::uint64_t(*answer.option) < escalation.options.size())
        line += " \u00b7 " + escalation.options[std::size_t(*answer.option)].label;
    if (answer.text)
        line += " \u2014 " + *answer.text;
    return line;
}

std::string InboxText::summaryLine(const Escalation& escalation) {
    // Trimming serves the test only; the text is returned as it came, outer blanks included.
    if (escalation.whatWasDone && !TextUnits::trimmedOfBlanks(*escalation.whatWasDone).empty())
        return *escalation.whatWasDone;
    return escalation.question;
}

std::optional<EvidenceLink> InboxText::evidenceLink(const Escalation& escalation) {
    if (!escalation.evidence || escalation.evidence->empty())
        return std::nullopt;
    // Only the first evidence is tried. If it may not open there is no link, even when a later one
    // could.
    const auto& first = escalation.evidence->front();
    auto url = Links::openable(first);
    if (!url)
        return std::nullopt;
    // Chooses the button's title only; whether the link opens was settled above.
    bool pullRequest = first.find("/pull/") != std::string::npos || first.find("/merge_requests/") != std::string::npos;
    return EvidenceLink{std::string(pullRequest ? openPullRequest : openLink), *url};
}

std::string InboxText::evidenceLabel(std::string_view text) {
    // Any scheme is accepted because this makes a label, not a link. A text that evidenceLink
    // turns down can still be shortened here.
    auto reading = readURL(text, URLReadOptions{.anyScheme = true});
    if (!reading)
        return std::string(text);
    auto components = pathComponents(reading->path.value_or(""));
    // For a path such as /org/app/pull/42/files the third part matches and the one behind it is
    // shown: "PR #42".
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (components[i] != "pull" && components[i] != "merge_requests")
            continue;
        if (i + 1 < components.size())
            return "PR #" + URLQuery::percentDecoded(components[i + 1]);
        // The word is the last part, so there is no number to show, and the host is used instead.
        break;
    }
    if (!reading->host || reading->host->empty())
        return std::string(text);
    return Links::hostLabel(*reading->host);
}

std::string InboxText::roleLabel(std::string_view role) {
    // A role of the library goes by the name the library gives it ("PM", "User voice").
    if (std::ranges::find(roleLibrary, role, &LibraryRole::role) != roleLibrary.end())
        return roleTitle(role);
    // Works on a copy; a key like "data_entry-clerk" would read "Data entry clerk".
    std::string spaced(role);
    std::replace(spaced.begin(), spaced.end(), '-', ' ');
    std::replace(spaced.begin(), spaced.end(), '_', ' ');
    return firstUpper(spaced);
}

// An empty result means the answer may be sent; a value is the sentence to show instead. Approve
// and reject pass without a text.
std::optional<std::string> InboxText::answerProblem(const EscalationAnswer& answer) {
    if (answer.kind != EscalationAnswerKind::edit && answer.kind != EscalationAnswerKind::respond)
        return std::nullopt;
    if (answer.text && !TextUnits::trimmed(*answer.text).empty())
        return std::nullopt;
    return std::string(writeWhatToDo);
}

std::string InboxText::errorText(const std::exception_ptr& error) {
    auto status = ServiceFailure::httpStatus(error);
    if (!status)
        return std::string(noConnection);
    if (*status == 409)
        return std::string(alreadyAnswered);
    if (*status == 404)
        return std::string(gone);
    return std::string(notAnswering);
}

Failure InboxText::failure(const std::exception_ptr& error) {
    // Must be asked before errorText, which would give a signed-out call the words for a lost
    // connection.
    if (auto routed = ServiceFailure::routed(error))
        return *routed;
    return Failure::shown(errorText(error));
}

NotificationText InboxText::notification(const Escalation& escalation, std::string_view source) {
    NotificationText text{std::string(source), escalation.question};
    // Nearly the sentence of toolCallLine, but added whatever the status is, since that function
    // gives nothing once the escalation is no longer open. A change of wording belongs in both.
    if (escalation.toolCall) {
        const auto& call = *escalation.toolCall;
        const auto& server = call.connectorName.empty() ? call.connectorId : call.connectorName;
        text.body += "\nApprove lets the agent call " + call.tool + " on " + server + ".";
    }
    return text;
}

NotificationText InboxText::notificationWithoutEscalation() { return {"Tessaront", "A decision needs you."}; }

std::optional<std::string> InboxText::toolCallLine(const Escalation& escalation) {
    if (!escalation.toolCall || escalation.status != EscalationStatus::open)
        return std::nullopt;
    const auto& call = *escalation.toolCall;
    const auto& server = call.connectorName.empty() ? call.connectorId : call.connectorName;
    return "Approve lets the agent call " + call.tool + " on " + server + ".";
}

std::string InboxText::toolCallArguments(const Escalation& escalation) {
    if (!escalation.toolCall)
        return "";
    const auto& text = escalation.toolCall->arguments;
    auto value = parseJSON(text);
    if (!value)
        return text;
    std::string out;
    writeIndented(*value, 0, out);
    return out;
}

std::string_view InboxText::emptyTitle(InboxFilter filter) {
    return filter == InboxFilter::answered ? noAnswersYet : nothingNeedsYou;
}

std::string_view InboxText::yesNo(bool value) { return value ? "Yes" : "No"; }

std::string_view InboxText::sheetTitle(const EscalationAnswerKind& kind) {
    return kind == EscalationAnswerKind::edit ? edit : respond;
}

std::string InboxText::detailSourceLine(std::string_view source, std::string_view age) {
    return std::string(source) + " \u00b7 " + std::string(age);
}

std::string InboxText::cardDescription(const Escalation& escalation, std::string_view source, std::string_view age) {
    // With source "PM", age "2h" and the question "Ship it?", an open escalation with nothing done
    // reads "Needs you, PM, 2h. Ship it?"; with an empty age it reads "Needs you, PM. Ship it?".
    std::string status = escalation.status == EscalationStatus::open ? "Needs you" : firstUpper(escalation.status.rawValue());
    std::string line = status + ", " + std::string(source);
    if (!age.empty())
        line += ", " + std::string(age);
    line += ". " + summaryLine(escalation);
    if (auto call = toolCallLine(escalation))
        line += " " + *call;
    return line;
}

}
