// The canonical writer of the runner's JSON value: one text per value, byte for byte (sorted
// keys, the ECMAScript number text, the string rule), written into one buffer.
#include "foundation/json/JSON.h"

#include "foundation/text/UTF8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace tessaront {

namespace {

// Orders two keys by their UTF-16 code units, compared as unsigned 16-bit numbers.
bool lessByUTF16(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        std::size_t la, lb;
        char32_t ca = UTF8::decodeScalar(a, i, la);
        char32_t cb = UTF8::decodeScalar(b, j, lb);
        if (ca != cb) {
            bool wideA = ca >= 0x10000, wideB = cb >= 0x10000;
            if (wideA == wideB)
                return ca < cb;
            char32_t leadA = wideA ? 0xD800 + ((ca - 0x10000) >> 10) : ca;
            char32_t leadB = wideB ? 0xD800 + ((cb - 0x10000) >> 10) : cb;
            return leadA < leadB;
        }
        i += la;
        j += lb;
    }
    return a.size() - i < b.size() - j;
}

inline std::uint64_t load8(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline std::uint32_t load4(const char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The n bytes at p (n below 8) as one little-endian number, zero above them; without reading
// past p + n.
inline std::uint64_t loadShort(const char* p, std::size_t n) {
    if (n >= 4)
        return load4(p) | (std::uint64_t(load4(p + n - 4)) << ((n - 4) * 8));
    if (n == 0)
        return 0;
    auto byte = [&](std::size_t k) { return std::uint64_t(static_cast<unsigned char>(p[k])); };
    return byte(0) | (byte(n / 2) << (n / 2 * 8)) | (byte(n - 1) << ((n - 1) * 8));
}

// Whether text is all ASCII.
inline bool isASCII(std::string_view text) {
    constexpr std::uint64_t high = 0x8080808080808080;
    std::size_t i = 0;
    std::uint64_t bits = 0;
    for (; i + 8 <= text.size(); i += 8)
        bits |= load8(text.data() + i);
    bits |= loadShort(text.data() + i, text.size() - i);
    return (bits & high) == 0;
}

// UTF-8 byte order (the map's order) equals UTF-16 order as long as every key is UTF-8 of
// scalars below U+E000. Keys with U+E000 and above, or with bytes that are written as U+FFFD,
// need the sort by what is written.
bool needsUTF16Sort(const JSON::Object& object) {
    for (const auto& [key, value] : object) {
        if (isASCII(key))
            continue;
        auto bytes = reinterpret_cast<const unsigned char*>(key.data());
        for (std::size_t i = 0; i < key.size();) {
            if (bytes[i] < 0x80) {
                ++i;
                continue;
            }
            // Lead bytes from 0xEE start U+E000 and above; a broken sequence is written as U+FFFD.
            std::size_t length = UTF8::wellFormedLength(bytes + i, key.size() - i);
            if (length == 0 || bytes[i] >= 0xEE)
                return true;
            i += length;
        }
    }
    return false;
}

// Collects text in a buffer of its own, written through a raw pointer: room() makes space for
// a piece whose greatest size is known, with no zero-filling and no std::string bookkeeping per
// character. The text is handed over once at the end.
class Writer {
public:
    Writer() = default;
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Space for at least n more bytes; valid until the next room() or put() call.
    char* room(std::size_t n) {
        if (static_cast<std::size_t>(m_end - m_cursor) < n)
            grow(n);
        return m_cursor;
    }
    // Counts the bytes written since room() up to end.
    void commit(char* end) { m_cursor = end; }
    void put(char c) {
        if (m_cursor == m_end)
            grow(1);
        *m_cursor++ = c;
    }
    void put(std::string_view text) {
        std::memcpy(room(text.size()), text.data(), text.size());
        m_cursor += text.size();
    }
    std::string_view text() const { return {m_buffer.get(), static_cast<std::size_t>(m_cursor - m_buffer.get())}; }

private:
    struct Free {
        void operator()(char* p) const { std::free(p); }
    };

    [[gnu::noinline]] void grow(std::size_t n) {
        std::size_t used = static_cast<std::size_t>(m_cursor - m_buffer.get());
        std::size_t capacity = static_cast<std::size_t>(m_end - m_buffer.get());
        std::size_t wanted = std::max({capacity * 2, used + n, std::size_t(4096)});
        char* grown = static_cast<char*>(std::realloc(m_buffer.get(), wanted));
        if (!grown)
            throw std::bad_alloc();
        (void)m_buffer.release();
        m_buffer.reset(grown);
        m_cursor = grown + used;
        m_end = grown + wanted;
    }

    std::unique_ptr<char, Free> m_buffer;
    char* m_cursor = nullptr;
    char* m_end = nullptr;
};

// The longest number text: a sign, "0.00000" and 17 digits, or 17 digits with a sign, a point
// and "e-324"; with room to spare.
constexpr std::size_t maxNumberText = 40;

char* putDigits(char* p, std::string_view digits) {
    std::memcpy(p, digits.data(), digits.size());
    return p + digits.size();
}

// Writes the ECMAScript Number-to-String text of x ("null" when not finite) at p; gives its end.
char* writeNumber(double x, char* p) {
    if (!std::isfinite(x))
        return putDigits(p, "null");
    if (x == 0) {
        *p = '0';
        return p + 1;
    }
    // Integers below 2^53 are exact, and their shortest text is all their digits.
    if (std::fabs(x) < 9007199254740992.0 && std::trunc(x) == x)
        return std::to_chars(p, p + maxNumberText, static_cast<long long>(x)).ptr;

    // The shortest digits that read back exactly (the closest of them), as d.ddde±x.
    char buffer[maxNumberText];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x), std::chars_format::scientific).ptr;
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    // The exponent is the short tail after the last "e" ("e+20", "e-324").
    std::size_t e = text.size();
    while (e > 0 && text[e - 1] != 'e' && text[e - 1] != 'E')
        --e;
    e = e == 0 ? std::string_view::npos : e - 1;
    std::string_view mantissa = text.substr(0, e);
    int exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = text.substr(e + 1);
        if (!digits.empty() && digits.front() == '+')
            digits.remove_prefix(1);
        if (std::from_chars(digits.data(), digits.data() + digits.size(), exponent).ec != std::errc())
            exponent = 0;
    }
    // Join the digits without the point; the point sits after pointPosition of them.
    char digits[maxNumberText];
    int k = 0;
    int pointPosition = 0;
    bool beforePoint = true;
    for (char c : mantissa) {
        if (c == '.') {
            beforePoint = false;
            continue;
        }
        if (k == 0 && c == '0') {
            if (!beforePoint)
                --pointPosition;
            continue;
        }
        if (k < 20)
            digits[k++] = c;
        if (beforePoint)
            ++pointPosition;
    }
    while (k > 1 && digits[k - 1] == '0')
        --k;
    if (k == 0) {
        *p = '0';
        return p + 1;
    }
    const int n = pointPosition + exponent;
    const std::string_view all(digits, static_cast<std::size_t>(k));

    if (x < 0)
        *p++ = '-';
    if (k <= n && n <= 21) {
        p = putDigits(p, all);
        std::memset(p, '0', static_cast<std::size_t>(n - k));
        return p + (n - k);
    }
    if (0 < n && n <= 21) {
        p = putDigits(p, all.substr(0, static_cast<std::size_t>(n)));
        *p++ = '.';
        return putDigits(p, all.substr(static_cast<std::size_t>(n)));
    }
    if (-6 < n && n <= 0) {
        *p++ = '0';
        *p++ = '.';
        std::memset(p, '0', static_cast<std::size_t>(-n));
        return putDigits(p - n, all);
    }
    *p++ = digits[0];
    if (k > 1) {
        *p++ = '.';
        p = putDigits(p, all.substr(1));
    }
    *p++ = 'e';
    *p++ = n - 1 >= 0 ? '+' : '-';
    return std::to_chars(p, p + 8, std::abs(n - 1)).ptr;
}

// Marks, in the high bit of each byte of v, the bytes that are not copied as they are: below
// 0x20, a quote, a backslash, or with the high bit set. The lowest mark is exact; marks above
// it may be spurious (borrows), which only makes a caller look at a plain byte once more.
inline std::uint64_t specialMarks(std::uint64_t v) {
    constexpr std::uint64_t ones = 0x0101010101010101, high = 0x8080808080808080;
    auto zeroByte = [](std::uint64_t x) { return (x - ones) & ~x & high; };
    return ((v - ones * 0x20) & ~v & high) | zeroByte(v ^ (ones * '"')) | zeroByte(v ^ (ones * '\\')) | (v & high);
}

#if defined(__SSE2__)
// How many of the 16 bytes in v, from the first, are written as they are: ASCII that needs no
// escape and well-formed UTF-8 sequences lying wholly inside the sixteen. It stops before the
// first escape, before the start of a sequence running past the sixteen, and, when any
// sequence is not well-formed, before the first byte of 0x80 or above (the careful path then
// takes over).
inline std::size_t plainPrefix16(__m128i v) {
    auto bits = [](__m128i x) { return static_cast<unsigned>(_mm_movemask_epi8(x)); };
    const __m128i flipped = _mm_xor_si128(v, _mm_set1_epi8(static_cast<char>(0x80)));
    // Bytes below bound, compared unsigned: flipping the top bit makes a signed compare do it.
    auto below = [&](int bound) { return bits(_mm_cmplt_epi8(flipped, _mm_set1_epi8(static_cast<char>(bound ^ 0x80)))); };
    auto equal = [&](int byte) { return bits(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(byte)))); };
    constexpr unsigned all = 0xFFFF;

    const unsigned escapes = below(0x20) | equal('"') | equal('\\');
    const unsigned high = bits(v);
    if ((escapes | high) == 0)
        return 16;
    const unsigned escapeAt = escapes ? static_cast<unsigned>(std::countr_zero(escapes)) : 16;
    if (high == 0)
        return escapeAt;
    const unsigned carefulAt = std::min(escapeAt, static_cast<unsigned>(std::countr_zero(high)));

    const unsigned continuation = bits(_mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xC0))),
                                                      _mm_set1_epi8(static_cast<char>(0x80))));
    const unsigned fromC2 = ~below(0xC2) & all, fromE0 = ~below(0xE0) & all;
    const unsigned fromF0 = ~below(0xF0) & all, fromF5 = ~below(0xF5) & all;
    const unsigned lead2 = fromC2 & ~fromE0, lead3 = fromE0 & ~fromF0, lead4 = fromF0 & ~fromF5;
    const unsigned neither = high & ~continuation & ~(lead2 | lead3 | lead4); // C0, C1, F5 to FF

    // Sequences that run past the sixteen are left to the next round.
    const unsigned crossing = (lead2 & 0x8000) | (lead3 & 0xC000) | (lead4 & 0xE000);
    const unsigned limit = std::min(escapeAt, crossing ? static_cast<unsigned>(std::countr_zero(crossing)) : 16u);
    const unsigned inside = limit == 16 ? all : (1u << limit) - 1;
    const unsigned l2 = lead2 & inside, l3 = lead3 & inside, l4 = lead4 & inside;
    // Every lead wants its continuation bytes right after it, and no other byte may be one.
    const unsigned wanted = (l2 << 1) | (l3 << 1) | (l3 << 2) | (l4 << 1) | (l4 << 2) | (l4 << 3);
    // The narrower second bytes: E0 A0..BF, ED 80..9F, F0 90..BF, F4 80..8F.
    const unsigned fromA0 = ~below(0xA0) & all, from90 = ~below(0x90) & all;
    const unsigned narrow = (((equal(0xE0) & inside) << 1) & ~fromA0) | (((equal(0xED) & inside) << 1) & fromA0) |
                            (((equal(0xF0) & inside) << 1) & ~from90) | (((equal(0xF4) & inside) << 1) & from90);
    const bool wellFormed = wanted == (continuation & inside) && (neither & inside) == 0 && narrow == 0;
    return wellFormed ? limit : carefulAt;
}
#endif

inline void store8(char* p, std::uint64_t v) { std::memcpy(p, &v, 8); }

// How each ASCII byte is written inside a string, as up to eight bytes to store and the count
// that counts: "\n" and the other short escapes, "\u00XX" for the other controls, the byte
// itself otherwise.
struct EscapeText {
    std::uint64_t text;
    std::size_t length;
};
constexpr auto escapeTexts = [] {
    std::array<EscapeText, 128> table{};
    auto pack = [](std::string_view text) {
        std::uint64_t packed = 0;
        for (std::size_t k = 0; k < text.size(); ++k)
            packed |= std::uint64_t(static_cast<unsigned char>(text[k])) << (8 * k);
        return EscapeText{packed, text.size()};
    };
    constexpr char hex[] = "0123456789abcdef";
    for (int c = 0; c < 128; ++c) {
        char self[1] = {static_cast<char>(c)};
        table[c] = pack(std::string_view(self, 1));
    }
    for (int c = 0; c < 0x20; ++c) {
        char text[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
        table[c] = pack(std::string_view(text, 6));
    }
    table['\b'] = pack("\\b");
    table['\t'] = pack("\\t");
    table['\n'] = pack("\\n");
    table['\f'] = pack("\\f");
    table['\r'] = pack("\\r");
    table['"'] = pack("\\\"");
    table['\\'] = pack("\\\\");
    return table;
}();

// The room writeStringAt needs: six bytes per byte of text ("\u0001"), the quotes, one byte
// after them, and the eight that a store at the last position may touch.
constexpr std::size_t stringRoom(std::size_t size) { return size * 6 + 16; }

// Writes text as a JSON string at p, which has stringRoom(text.size()) bytes of room.
[[gnu::always_inline]] inline char* writeStringAt(std::string_view text, char* p) {
    const char* data = text.data();
    const std::size_t size = text.size();
    *p++ = '"';
    std::size_t i = 0;
    while (i < size) {
        if constexpr (std::endian::native == std::endian::little) {
            // Eight bytes at a time: store them all, keep the plain ones. Every store stays
            // inside the room, which allows six output bytes per input byte.
            bool special = false;
#if defined(__SSE2__)
            // Sixteen at a time where the processor has the instructions.
            while (i + 16 <= size) {
                __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
                std::size_t n = plainPrefix16(v);
                p += n;
                i += n;
                if (n < 16) {
                    special = true;
                    break;
                }
            }
#endif
            while (!special && i + 8 <= size) {
                std::uint64_t v = load8(data + i);
                store8(p, v);
                std::uint64_t marks = specialMarks(v);
                std::size_t n = marks ? static_cast<std::size_t>(std::countr_zero(marks)) / 8 : 8;
                p += n;
                i += n;
                if (n < 8) {
                    special = true;
                    break;
                }
            }
            if (!special && i < size) {
                // The last few bytes: load the final eight and shift away those already done.
                std::size_t left = size - i;
                std::uint64_t v = size >= 8 ? load8(data + size - 8) >> ((8 - left) * 8) : loadShort(data + i, left);
                store8(p, v);
                std::uint64_t marks = specialMarks(v) & (~std::uint64_t(0) >> ((8 - left) * 8));
                std::size_t n = marks ? static_cast<std::size_t>(std::countr_zero(marks)) / 8 : left;
                p += n;
                i += n;
            }
        }
        if (i >= size)
            break;
        auto c = static_cast<unsigned char>(data[i]);
        if (c >= 0x80) {
            // A run of non-ASCII characters: copy each well-formed sequence; what is not UTF-8
            // becomes U+FFFD, one for each longest broken start.
            auto bytes = reinterpret_cast<const unsigned char*>(data);
            do {
                if (std::size_t n = UTF8::wellFormedLength(bytes + i, size - i)) {
                    for (std::size_t k = 0; k < n; ++k)
                        p[k] = data[i + k];
                    p += n;
                    i += n;
                    continue;
                }
                std::size_t length;
                UTF8::decodeScalar(text, i, length);
                *p++ = '\xEF';
                *p++ = '\xBF';
                *p++ = '\xBD';
                i += length;
            } while (i < size && bytes[i] >= 0x80);
            continue;
        }
        // An escape, or a plain byte that the eight-byte check marked by a borrow (written as
        // itself): one table row either way, so no branch guesses which.
        store8(p, escapeTexts[c].text);
        p += escapeTexts[c].length;
        ++i;
    }
    *p++ = '"';
    return p;
}

// Worst case a byte becomes six ("\u0001"); a long text goes in slices so that the room asked
// for stays small. Slices end on character starts, so each is a string of its own.
constexpr std::size_t slice = 1 << 16;

// Writes text as a JSON string, with the separator before (if any) and the one after (if any)
// in the same room.
void writeString(std::string_view text, Writer& out, char before = 0, char after = 0) {
    if (text.size() <= slice) {
        char* p = out.room(stringRoom(text.size()) + 1);
        *p = before;
        p = writeStringAt(text, p + (before != 0));
        *p = after;
        out.commit(p + (after != 0));
        return;
    }
    if (before)
        out.put(before);
    // Long texts: the quotes come off each slice's text.
    out.put('"');
    while (!text.empty()) {
        std::size_t cut = std::min(text.size(), slice);
        while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80 && cut > slice - 4)
            --cut;
        char* start = out.room(stringRoom(cut));
        char* end = writeStringAt(text.substr(0, cut), start);
        std::memmove(start, start + 1, static_cast<std::size_t>(end - start - 2));
        out.commit(end - 2);
        text.remove_prefix(cut);
    }
    out.put('"');
    if (after)
        out.put(after);
}

void writeValue(const JSON& value, Writer& out);

void writeMembers(const JSON::Object& object, Writer& out) {
    bool first = true;
    auto member = [&](const std::string& key, const JSON& value) {
        writeString(key, out, first ? 0 : ',', ':');
        first = false;
        writeValue(value, out);
    };
    if (!needsUTF16Sort(object)) {
        for (const auto& [key, value] : object)
            member(key, value);
        return;
    }
    std::vector<const JSON::Object::value_type*> members;
    members.reserve(object.size());
    for (const auto& entry : object)
        members.push_back(&entry);
    std::sort(members.begin(), members.end(), [](auto* a, auto* b) { return lessByUTF16(a->first, b->first); });
    for (auto* entry : members)
        member(entry->first, entry->second);
}

void writeValue(const JSON& value, Writer& out) {
    switch (value.kind()) {
    case JSON::Kind::null:
        out.commit(putDigits(out.room(8), "null"));
        return;
    case JSON::Kind::boolean:
        out.commit(putDigits(out.room(8), *value.boolValue() ? std::string_view("true") : std::string_view("false")));
        return;
    case JSON::Kind::number:
        out.commit(writeNumber(*value.numberValue(), out.room(maxNumberText)));
        return;
    case JSON::Kind::string:
        writeString(*value.stringValue(), out);
        return;
    case JSON::Kind::array: {
        out.put('[');
        bool first = true;
        for (const auto& element : *value.arrayValue()) {
            if (const std::string* text = element.stringValue()) {
                writeString(*text, out, first ? 0 : ',');
            } else {
                if (!first)
                    out.put(',');
                writeValue(element, out);
            }
            first = false;
        }
        out.put(']');
        return;
    }
    case JSON::Kind::object:
        out.put('{');
        writeMembers(*value.objectValue(), out);
        out.put('}');
        return;
    }
}

}

std::string JSON::text() const {
    return encodeJSON(*this);
}

void writeJSON(const JSON& value, std::string& out) {
    Writer writer;
    writeValue(value, writer);
    out += writer.text();
}

std::string encodeJSON(const JSON& value) {
    Writer writer;
    writeValue(value, writer);
    return std::string(writer.text());
}

std::string jsonNumberText(double x) {
    char text[maxNumberText];
    return std::string(text, writeNumber(x, text));
}

void writeJSONString(std::string_view text, std::string& out) {
    Writer writer;
    writeString(text, writer);
    out += writer.text();
}

}
