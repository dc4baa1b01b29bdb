// JSONSyntax: a plain byte-by-byte walk over a JSON text that finds where it stops being JSON. The
// fast reader says only whether a text is JSON; this walk, taken only when the answer is no (or
// for integers beyond 64 bits, which the fast reader does not take), says where and why.
#pragma once

#include "foundation/json/JSONReader.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace tessaront::JSONSyntax {

// What the walk found.
struct Check {
    // None when the text is JSON.
    std::optional<JSONReadFailure> failure;
    // Where an integer literal (no point, no exponent) lies outside the 64-bit range: the offset
    // just past its last digit, in order.
    std::vector<std::size_t> wideIntegerEnds;
};

// Walks text under the rules of JSONDocument::read (without the byte order mark, which the caller
// strips) and stops at the first fault; the failure's byte counts from the start of text.
Check check(std::string_view text, std::size_t maxDepth);

}
