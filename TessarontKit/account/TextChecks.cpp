/*
 * Runs one fixed ICU regular expression over the text, converted to an ICU string first.
 */
#include "TessarontKit/account/TextChecks.h"

#include "foundation/text/ICUText.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace tessaront {

bool TextChecks::looksLikeEmail(std::string_view text) {
    static const icu::UnicodeString pattern(u"^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$");
    UErrorCode status = U_ZERO_ERROR;
    auto unicode = ICUText::unicode(text);
    icu::RegexMatcher matcher(pattern, unicode, 0, status);
    // An ICU error while building the matcher counts as no match, as does one while matching.
    if (U_FAILURE(status))
        return false;
    bool matched = matcher.matches(status);
    return U_SUCCESS(status) && matched;
}

}
