#include "TessarontKit/account/TextChecks.h"

#include <unicode/brkiter.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>

namespace tessaront {

std::size_t TextChecks::characterCount(std::string_view text) {
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status))
        return std::size_t(unicode.countChar32());
    breaks->setText(unicode);
    std::size_t count = 0;
    breaks->first();
    while (breaks->next() != icu::BreakIterator::DONE)
        ++count;
    return count;
}

bool TextChecks::looksLikeEmail(std::string_view text) {
    static const icu::UnicodeString pattern(u"^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$");
    UErrorCode status = U_ZERO_ERROR;
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    icu::RegexMatcher matcher(pattern, unicode, 0, status);
    if (U_FAILURE(status))
        return false;
    bool matched = matcher.matches(status);
    return U_SUCCESS(status) && matched;
}

}
