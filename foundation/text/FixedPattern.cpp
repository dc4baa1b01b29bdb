// Fixed regular expressions over ICU.
#include "foundation/text/FixedPattern.h"

#include "foundation/text/ICUText.h"

#include <cstdlib>

namespace tessaront {

std::unique_ptr<icu::RegexPattern> compileFixedPattern(const char* pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(ICUText::unicode(pattern), 0, where, status));
    // ICU reports a bad pattern through status, not by an exception, so it is tested here and
    // callers never receive a null pattern.
    if (U_FAILURE(status) || !compiled)
        std::abort();
    return compiled;
}

}
