// TextChecks: the matching that the account forms share: the email pattern.
#pragma once

#include <cstddef>
#include <string_view>

namespace tessaront::TextChecks {

// Whether the whole text matches ^[^@\s]+@[^@\s]+\.[^@\s]+$ (\s: Unicode white space).
bool looksLikeEmail(std::string_view text);

}
