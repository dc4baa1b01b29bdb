// Fixed regular expressions over ICU.
#include "foundation/text/FixedPattern.h"

#include <cstdlib>

namespace tessaront {

std::unique_ptr<icu::RegexPattern> compileFixedPattern(const char* pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), 0, where, status));
    if (U_FAILURE(status) || !compiled)
        std::abort();
    return compiled;
}

}
