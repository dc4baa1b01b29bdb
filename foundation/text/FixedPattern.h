// Regular expressions written into the code, compiled once with ICU.
#pragma once

#include <unicode/regex.h>

#include <memory>

namespace tessaront {

// Compiles a pattern that is a fixed text of the program (UTF-8). Such a pattern that does not
// compile is a bug, so this aborts instead of failing. A RegexPattern is immutable: any thread may
// make matchers from it.
std::unique_ptr<icu::RegexPattern> compileFixedPattern(const char* pattern);

}
