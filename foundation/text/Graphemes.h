// Graphemes: user-perceived characters (extended grapheme clusters) of UTF-8 text, the unit in
// which a person counts what they typed and where a shortened text may end.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace tessaront::Graphemes {

// The number of graphemes of text; an invalid UTF-8 sequence counts as one U+FFFD.
std::size_t count(std::string_view text);

// The first n graphemes of text, as a view of its own bytes; the whole text when it has fewer.
std::string_view prefix(std::string_view text, std::size_t n);

// Calls visit with each grapheme of text in order, as a view of its own bytes.
void each(std::string_view text, const std::function<void(std::string_view)>& visit);

}
