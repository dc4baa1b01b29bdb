// TextCase: upper and lower case of UTF-8 text by Unicode's own rules, the same on every
// computer (the root locale, never the person's: a Turkish "i" must not change what a name or a
// code compares as).
#pragma once

#include <string>
#include <string_view>

namespace tessaront::TextCase {

// text in upper case; "ß" becomes "SS", so the result may be longer. A sequence that is not UTF-8
// becomes U+FFFD.
std::string upper(std::string_view text);
// text in lower case, with the same rules.
std::string lower(std::string_view text);

}
