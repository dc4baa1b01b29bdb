// TextChecks: the counting and matching that the account forms share: user-perceived
// characters and the email pattern.
#pragma once

#include <cstddef>
#include <string_view>

namespace tessaront::TextChecks {

// The number of user-perceived characters (grapheme clusters) of a UTF-8 text.
std::size_t characterCount(std::string_view text);
// Whether the whole text matches ^[^@\s]+@[^@\s]+\.[^@\s]+$ (\s: Unicode white space).
bool looksLikeEmail(std::string_view text);

}
