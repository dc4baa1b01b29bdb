// HypothesisForm: the editable copy of a proposed hypothesis in the edit sheet, and the approval
// it sends.
#pragma once

#include "contracts/SummaryRecords.h"

#include <string>

namespace tessaront {

struct HypothesisForm {
    // As the service sent it; never edited.
    Hypothesis hypothesis;
    std::string change;
    std::string metric;
    std::string expect;
    std::string window;
    std::string stopIf;

    // The proposal's fields, "" where it has none.
    static HypothesisForm from(const Hypothesis& hypothesis);
    // Whether change holds anything but white space and line breaks.
    bool canApprove() const;
    // An approval carrying every field trimmed; change always, the others only when not empty.
    HypothesisAnswer answer() const;

    friend bool operator==(const HypothesisForm&, const HypothesisForm&) = default;
};

}
