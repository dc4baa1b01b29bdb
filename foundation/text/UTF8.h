// Decoding UTF-8 one scalar at a time, with one replacement rule shared by every text we write
// or measure.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessaront::UTF8 {

inline constexpr char32_t replacement = 0xFFFD;
// U+FFFD in UTF-8.
inline constexpr std::string_view replacementText = "\xEF\xBF\xBD";

// Decodes one scalar at text[i] (an ASCII byte is itself, length 1). A sequence that is not
// UTF-8 gives U+FFFD for its longest valid start (at least one byte), the usual "maximal
// subpart" rule, so that "\xE2\x82" followed by "A" is one replacement and an "A".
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

// The length of the well-formed sequence at s (left bytes available, s[0] >= 0x80), or 0 when
// it is not one: the quick check for runs of text that are already UTF-8, with decodeScalar's
// rules.
inline std::size_t wellFormedLength(const unsigned char* s, std::size_t left) {
    auto continuation = [&](std::size_t k) { return k < left && (s[k] & 0xC0) == 0x80; };
    unsigned char c = s[0];
    if (c < 0xC2)
        return 0;
    if (c <= 0xDF)
        return continuation(1) ? 2 : 0;
    if (c <= 0xEF) {
        if (left < 3 || !continuation(2))
            return 0;
        unsigned char second = s[1];
        if (c == 0xE0)
            return second >= 0xA0 && second <= 0xBF ? 3 : 0;
        if (c == 0xED)
            return second >= 0x80 && second <= 0x9F ? 3 : 0;
        return continuation(1) ? 3 : 0;
    }
    if (c <= 0xF4) {
        if (left < 4 || !continuation(2) || !continuation(3))
            return 0;
        unsigned char second = s[1];
        if (c == 0xF0)
            return second >= 0x90 && second <= 0xBF ? 4 : 0;
        if (c == 0xF4)
            return second >= 0x80 && second <= 0x8F ? 4 : 0;
        return continuation(1) ? 4 : 0;
    }
    return 0;
}

// Whether text is well-formed UTF-8 throughout (under wellFormedLength's rules), checked many
// bytes at a time: a schema document of many MiB is checked before anything else reads it.
bool isValid(std::string_view text);

// text with every sequence that is not UTF-8 replaced by U+FFFD under decodeScalar's rule (one
// replacement per longest broken start); NUL and every well-formed sequence stay as they are.
inline std::string sanitized(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    auto bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t start = 0; // the first byte not yet copied
    for (std::size_t i = 0; i < text.size();) {
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        if (std::size_t length = wellFormedLength(bytes + i, text.size() - i)) {
            i += length;
            continue;
        }
        out.append(text.substr(start, i - start));
        std::size_t length;
        decodeScalar(text, i, length);
        out.append(replacementText);
        i += length;
        start = i;
    }
    out.append(text.substr(start));
    return out;
}

}
