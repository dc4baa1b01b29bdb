// TextUnits: measuring, cutting and trimming UTF-8 texts by UTF-16 code units, the unit in which
// the service counts every limit of a text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessaront::TextUnits {

// The number of UTF-16 code units of text (an invalid UTF-8 sequence counts as one U+FFFD).
std::size_t length(std::string_view text);

// The first n code units of text; a surrogate pair cut in half leaves U+FFFD in its place.
std::string prefix(std::string_view text, std::size_t n);
// The last n code units of text, with the same repair of a cut pair.
std::string suffix(std::string_view text, std::size_t n);

// text trimmed at both ends of every Unicode white-space character, newlines included.
std::string trimmed(std::string_view text);
// text trimmed at both ends of spaces and tabs only.
std::string trimmedOfBlanks(std::string_view text);

// Replaces every run of white space that ends in a newline, and holds more than that newline,
// with one newline: trailing blanks of a line and runs of blank lines disappear.
std::string collapseBlankLines(std::string_view text);

// text up to (not including) its first "\n"; the whole text when it has none.
std::string_view firstLine(std::string_view text);

}
