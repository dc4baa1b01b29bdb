// EscalationDetail: the rules of the escalation screens that are no words: which escalation the
// inbox shows, which option row is picked and can be picked, which option the facts describe,
// what each answer control sends, when the answer sheet asks for the text, and what a screen
// keeps of what the person typed once a send has ended. Pure functions over the inbox's values.
#pragma once

#include "TessarontKit/inbox/InboxModel.h"
#include "TessarontKit/inbox/InboxState.h"
#include "contracts/EscalationRecords.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tessaront::EscalationDetail {

// The controls of the detail's answer bar.
enum class Control { approve, edit, respond, reject };

// The escalation the inbox shows: the chosen one while the state holds it (under any filter),
// else the first one under the current filter, else none.
std::optional<Escalation> shown(const InboxState& state, const std::optional<std::string>& selection);

// Whether the answer bar offers its controls: the status is exactly "open".
bool answerable(const Escalation& escalation);
// The picked option row: the person's pick while open, else the answer's option, else none.
std::optional<std::size_t> pickedRow(const Escalation& escalation, std::optional<std::size_t> picked);
// Rows can be picked only while open and no answer is on its way.
bool pickable(const Escalation& escalation, bool sending);
// The option the facts row describes: the pick while open, else the answer's option, else the
// recommended one; none for an index outside the options.
std::optional<std::size_t> factsOption(const Escalation& escalation, std::optional<std::size_t> picked);

// The note as it is sent: trimmed of white space and line breaks; none when nothing is left.
std::optional<std::string> noteText(std::string_view note);
// What a control of the bar sends with the note and the pick (the pick only with Approve and Edit).
// A held tool call's options are the guard's two, the first allowing the call and the second
// declining it: Approve with the declining one picked sends a rejection with that pick, so a call
// the person chose not to allow is never approved.
EscalationAnswer answerOf(const Escalation& escalation, Control control, std::string_view note,
                          std::optional<std::size_t> picked);
// The words of the bar's Approve: "Approve"; for a held tool call with an option picked, that
// option's label ("Allow once", "Do not allow"), so the button says what it sends.
std::string approveLabel(const Escalation& escalation, std::optional<std::size_t> picked);
// Edit and Respond with an empty note ask for the text in the answer sheet instead of sending.
bool asksForText(Control control, std::string_view note);
// The answer of the sheet's Send: the text exactly as typed, the pick only for an edit.
EscalationAnswer sheetAnswer(const EscalationAnswerKind& kind, std::string text, std::optional<std::size_t> picked);
// The sheet's Send is enabled once the text holds more than white space and line breaks.
bool sendable(std::string_view text);

// What the detail keeps once a send ended: the note stays unless the answer was stored, so a
// typed note is never lost to a send that did not happen (another send for the escalation was
// under way, a refusal, a failure).
struct AfterSend {
    bool clearNote = false;
    std::optional<std::string> problem;

    friend bool operator==(const AfterSend&, const AfterSend&) = default;
};
AfterSend afterSend(const Ended& end);
// The list's message after an answer from a card: the failure's words, else none.
std::optional<std::string> listProblem(const Ended& end);

}
