// GuardTexts: what the guard tells the agent about a call it did not make, and the arguments as
// they appear in a held call's escalation.
#pragma once

#include "TessarontRunner/guard/GuardRules.h"

#include <string>

namespace tessaront::GuardTexts {

// Why a call was held, in words ("the tool is new and the person has not confirmed it yet").
std::string holdReasonText(const CallDecision& decision);
// The answer to a held call: the hold reason, and that the runner opens an escalation for it.
std::string heldCallText(const CallDecision& decision);
// The answer to a denied call, by its reason.
std::string refusalText(const CallDecision& decision);
// The arguments' canonical text; past 2000 UTF-16 code units its first 1999 and "…".
std::string argumentsText(const JSON& arguments);

}
