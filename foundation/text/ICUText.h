// ICUText: UTF-8 text to ICU's UTF-16 strings and back, the one crossing every ICU call of the
// program goes through (regular expressions, normal forms, case).
#pragma once

#include <unicode/unistr.h>

#include <string>
#include <string_view>

namespace tessaront::ICUText {

// text as an ICU string; a sequence that is not UTF-8 becomes U+FFFD (one per maximal broken
// start, as the foundation's decoder counts). An ICU string holds at most 2^31 - 1 units, so text
// beyond that many bytes is cut there.
icu::UnicodeString unicode(std::string_view text);
// text as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf8(const icu::UnicodeString& text);

}
