/*
 * Works out from an escalation, the person's pick and the typed note what the detail shows and
 * what goes out. A pick travels as an optional row number, unsigned on the screen's side and
 * signed in the answer record, and is checked against the options before it indexes them.
 * answerable switches the source of the row: the person's pick while it holds, the stored answer
 * afterwards. The answer bar and the sheet share noteText as their test for an empty text.
 */
#include "TessarontKit/inbox/EscalationDetail.h"

#include "TessarontKit/inbox/InboxText.h"
#include "foundation/text/TextUnits.h"

namespace tessaront::EscalationDetail {

namespace {

// With two options, 0 and 1 pass, while -1, 2 and a missing index give none. The sign is tested
// first, so the casts only see values they keep unchanged.
std::optional<std::size_t> inRange(const Escalation& escalation, std::optional<std::int64_t> index) {
    if (!index || *index < 0 || std::uint64_t(*index) >= escalation.options.size())
        return std::nullopt;
    return std::size_t(*index);
}

// Changes the type only: a pick past the options comes through as it is, so factsOption still
// sends the result through inRange.
std::optional<std::int64_t> wide(std::optional<std::size_t> index) {
    if (!index)
        return std::nullopt;
    return std::int64_t(*index);
}

// A held call's first option allows it; any other picked option declines it.
bool declinesHeldCall(const Escalation& escalation, std::optional<std::size_t> picked) {
    return escalation.toolCall && picked && *picked > 0 && *picked < escalation.options.size();
}

EscalationAnswerKind kindOf(Control control) {
    switch (control) {
    case Control::approve: return EscalationAnswerKind::approve;
    case Control::edit: return EscalationAnswerKind::edit;
    case Control::respond: return EscalationAnswerKind::respond;
    case Control::reject: return EscalationAnswerKind::reject;
    }
    return EscalationAnswerKind::approve;
}

}

std::optional<Escalation> shown(const InboxState& state, const std::optional<std::string>& selection) {
    if (selection)
        if (auto chosen = state.escalation(*selection))
            return chosen;
    for (const auto& escalation : state.escalations) {
        // The same test as InboxState::lists. The two have to change together, or the detail could
        // show an escalation that the list leaves out.
        bool listed = state.filter == InboxFilter::all ||
                      (state.filter == InboxFilter::needsYou && escalation.status == EscalationStatus::open) ||
                      (state.filter == InboxFilter::answered && escalation.status == EscalationStatus::answered);
        if (listed)
            return escalation;
    }
    return std::nullopt;
}

bool answerable(const Escalation& escalation) { return escalation.status == EscalationStatus::open; }

std::optional<std::size_t> pickedRow(const Escalation& escalation, std::optional<std::size_t> picked) {
    if (answerable(escalation))
        return picked && *picked < escalation.options.size() ? picked : std::nullopt;
    if (escalation.answer)
        return inRange(escalation, escalation.answer->option);
    return std::nullopt;
}

bool pickable(const Escalation& escalation, bool sending) { return answerable(escalation) && !sending; }

std::optional<std::size_t> factsOption(const Escalation& escalation, std::optional<std::size_t> picked) {
    if (answerable(escalation))
        return inRange(escalation, wide(picked));
    // An answer that names an option ends here even when the index does not fit: option 5 of two
    // gives none, not the recommended one.
    if (escalation.answer && escalation.answer->option)
        return inRange(escalation, escalation.answer->option);
    return InboxText::recommendedIndex(escalation);
}

std::optional<std::string> noteText(std::string_view note) {
    auto text = TextUnits::trimmed(note);
    if (text.empty())
        return std::nullopt;
    return text;
}

EscalationAnswer answerOf(const Escalation& escalation, Control control, std::string_view note,
                          std::optional<std::size_t> picked) {
    // Follows the control, not the kind sent: Approve on a held call with row 1 picked becomes a
    // rejection that still carries option 1, while Reject with the same pick carries none.
    bool withPick = control == Control::approve || control == Control::edit;
    auto kind = kindOf(control);
    if (control == Control::approve && declinesHeldCall(escalation, picked))
        kind = EscalationAnswerKind::reject;
    return EscalationAnswer{kind, noteText(note), withPick ? wide(picked) : std::nullopt};
}

// Keeps step with declinesHeldCall: a pick past the options leaves the plain word here and an
// approval in answerOf.
std::string approveLabel(const Escalation& escalation, std::optional<std::size_t> picked) {
    if (escalation.toolCall && picked && *picked < escalation.options.size())
        return escalation.options[*picked].label;
    return std::string(InboxText::approve);
}

bool asksForText(Control control, std::string_view note) {
    return (control == Control::edit || control == Control::respond) && !noteText(note);
}

// Does not refuse blank text itself; sendable is the test for that.
EscalationAnswer sheetAnswer(const EscalationAnswerKind& kind, std::string text, std::optional<std::size_t> picked) {
    return EscalationAnswer{kind, std::move(text), kind == EscalationAnswerKind::edit ? wide(picked) : std::nullopt};
}

bool sendable(std::string_view text) { return noteText(text).has_value(); }

AfterSend afterSend(const Ended& end) {
    if (end.succeeded)
        return {true, std::nullopt};
    // The message can be none after a failed send too; the note then stays with no problem to
    // show.
    return {false, end.message};
}

std::optional<std::string> listProblem(const Ended& end) { return end.succeeded ? std::nullopt : end.message; }

}
