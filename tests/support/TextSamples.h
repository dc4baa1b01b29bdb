// Texts that tests of UTF-16 limits build on: the ellipsis that cut texts end with, a scalar
// outside the Basic Multilingual Plane (two UTF-16 code units), and repetition.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessaront::test {

inline const std::string ellipsis = "\xE2\x80\xA6";
// U+1F600, a surrogate pair in UTF-16.
inline const std::string grin = "\xF0\x9F\x98\x80";

inline std::string repeat(std::string_view unit, std::size_t n) {
    std::string out;
    out.reserve(unit.size() * n);
    for (std::size_t i = 0; i < n; ++i)
        out += unit;
    return out;
}

}
