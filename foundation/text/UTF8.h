// Decoding UTF-8 one scalar at a time, with one replacement rule shared by every text we write
// or measure.
#pragma once

#include <cstddef>
#include <string_view>

namespace tessaront::UTF8 {

inline constexpr char32_t replacement = 0xFFFD;

// Decodes one scalar at text[i] (a byte of 0x80 or above). A sequence that is not UTF-8 gives
// U+FFFD for its longest valid start (at least one byte), the usual "maximal subpart" rule, so
// that "\xE2\x82" followed by "A" is one replacement and an "A".
inline char32_t decodeScalar(std::string_view text, std::size_t i, std::size_t& length) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    length = 1;
    if (lead < 0x80)
        return lead;
    std::size_t count;
    char32_t value;
    unsigned char low = 0x80, high = 0xBF; // the range allowed for the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        count = 2; value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        count = 3; value = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;      // no overlong forms
        else if (lead == 0xED) high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        count = 4; value = lead & 0x07;
        if (lead == 0xF0) low = 0x90;      // no overlong forms
        else if (lead == 0xF4) high = 0x8F; // nothing past U+10FFFF
    } else {
        return UTF8::replacement;
    }
    for (std::size_t k = 1; k < count; ++k) {
        if (i + k >= text.size())
            return UTF8::replacement;
        unsigned char next = byte(i + k);
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
            return UTF8::replacement;
        value = (value << 6) | (next & 0x3F);
        length = k + 1;
    }
    return value;
}

}
