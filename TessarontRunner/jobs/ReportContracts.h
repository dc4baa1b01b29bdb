// Contracts: the checks that turn an agent's structured report into drafts the service accepts
// (escalations, the run report, hypotheses, verdicts, audits), a few runner constants, the
// guard policy of a job connection and the normaliser of pairing codes. All pure functions.
#pragma once

#include "foundation/json/JSON.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaront {

struct JobConnector;

namespace Contracts {

// The scope of the project's own instructions (as opposed to a role's).
inline constexpr std::string_view projectScope = "project";
// The length of a pairing code.
inline constexpr std::size_t pairingCodeLength = 6;
// The characters of a pairing code: digits 2 to 9 and the capitals without I, L, O and U.
inline constexpr std::string_view pairingCodeAlphabet = "23456789ABCDEFGHJKMNPQRSTVWXYZ";
// The roles whose hypotheses, verdicts and audits are sent.
inline constexpr std::string_view pmRole = "pm";
inline constexpr std::string_view analystRole = "analyst";
inline constexpr std::string_view auditorRole = "auditor";

// One escalation draft checked: the draft as it is sent, or the first rule it broke.
struct EscalationCheck {
    // The checked draft; none when the draft was rejected.
    std::optional<JSON> draft;
    // Why the draft was rejected ("verdict is missing or too long"); empty when it passed.
    std::string rejection;

    static EscalationCheck rejected(std::string reason) { return {std::nullopt, std::move(reason)}; }
};

// A string trimmed of white space and newlines, given when it is not empty and at most limit
// UTF-16 code units long; none otherwise (a long text is rejected, never cut).
std::optional<std::string> requiredText(const JSON& value, std::size_t limit);
// A string trimmed, with trailing blanks of its lines and blank lines removed; none when that is
// empty; longer than limit units, its first limit - 1 units and "…".
std::optional<std::string> cleanText(const JSON& value, std::size_t limit);

// Whether text is an http or https link without white space.
bool isLink(std::string_view text);
// Whether text can be a hypothesis id: 1 to 200 ASCII letters, digits, "_" or "-".
bool isHypothesisId(std::string_view text);

// A pairing code in upper case without dashes and white space.
std::string normalizePairingCode(std::string_view text);

// One reported escalation checked rule by rule; a rejection names the first rule it broke.
EscalationCheck validateEscalation(const JSON& value);
// The checked run report, or none when it has no usable title.
std::optional<JSON> validateReport(const JSON& value);
// The checked hypotheses, verdicts and audits of a report member; failing entries are left out.
std::vector<JSON> validateHypotheses(const JSON& value);
std::vector<JSON> validateVerdicts(const JSON& value);
std::vector<JSON> validateAudits(const JSON& value);

}

}
