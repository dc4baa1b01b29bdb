/*
 * Turns a hypothesis into plain strings for editing and back into an approval; a missing field is
 * "" in between and missing again on the way out.
 */
#include "TessarontKit/summary/HypothesisForm.h"

#include "foundation/text/TextUnits.h"

namespace tessaront {

namespace {

// Blank text counts as missing, while " 5% " becomes "5%".
std::optional<std::string> unlessEmpty(const std::string& text) {
    auto trimmed = TextUnits::trimmed(text);
    if (trimmed.empty())
        return std::nullopt;
    return trimmed;
}

}

HypothesisForm HypothesisForm::from(const Hypothesis& hypothesis) {
    // Filled by position: reordering the struct's string members would swap fields without a
    // compile error.
    return {hypothesis,
            hypothesis.change,
            hypothesis.metric.value_or(""),
            hypothesis.expect.value_or(""),
            hypothesis.window.value_or(""),
            hypothesis.stopIf.value_or("")};
}

bool HypothesisForm::canApprove() const { return !TextUnits::trimmed(change).empty(); }

HypothesisAnswer HypothesisForm::answer() const {
    HypothesisFields fields{TextUnits::trimmed(change), unlessEmpty(metric), unlessEmpty(expect), unlessEmpty(window),
                            unlessEmpty(stopIf)};
    return {HypothesisAnswerKind::approve, std::move(fields)};
}

}
