/*
 * Maps case on the whole string at once, since one letter may become several and a final sigma
 * depends on its neighbours.
 */
#include "foundation/text/TextCase.h"

#include "foundation/text/ICUText.h"

#include <unicode/locid.h>

namespace tessaront::TextCase {

std::string upper(std::string_view text) {
    auto unicode = ICUText::unicode(text);
    unicode.toUpper(icu::Locale::getRoot());
    return ICUText::utf8(unicode);
}

std::string lower(std::string_view text) {
    auto unicode = ICUText::unicode(text);
    unicode.toLower(icu::Locale::getRoot());
    return ICUText::utf8(unicode);
}

}
