// The vectorised check of whole texts; the rest of UTF8.h is inline.
#include "foundation/text/UTF8.h"

#include <simdjson.h>

namespace tessaront::UTF8 {

bool isValid(std::string_view text) {
    // simdjson's validator keeps the same rules: no overlong forms, no surrogates, nothing past
    // U+10FFFF, no cut-off sequence.
    return simdjson::validate_utf8(text.data(), text.size());
}

}
