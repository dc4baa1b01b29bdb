/*
 * Converts whole strings in either direction with ICU's own UTF-8 routines.
 */
#include "foundation/text/ICUText.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace tessaront::ICUText {

icu::UnicodeString unicode(std::string_view text) {
    // StringPiece takes a 32-bit length; unclamped, the cast could turn negative.
    auto length = std::min<std::size_t>(text.size(), std::numeric_limits<int32_t>::max());
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(length)));
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

}
