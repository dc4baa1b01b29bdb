// The runner's JSON value: parsing through nlohmann's event interface, and the canonical writer.
#include "TessarontRunner/runner/JSON.h"

#include "contracts/JSONValue.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

namespace tessaront {

namespace {

constexpr std::size_t maxDepth = 512;

constexpr char32_t replacement = 0xFFFD;

// Decodes one scalar at text[i] (a byte of 0x80 or above). A sequence that is not UTF-8 gives
// U+FFFD for its longest valid start (at least one byte), the usual "maximal subpart" rule, so
// that "\xE2\x82" followed by "A" is one replacement and an "A".
char32_t decodeScalar(std::string_view text, std::size_t i, std::size_t& length) {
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
        return replacement;
    }
    for (std::size_t k = 1; k < count; ++k) {
        if (i + k >= text.size())
            return replacement;
        unsigned char next = byte(i + k);
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
            return replacement;
        value = (value << 6) | (next & 0x3F);
        length = k + 1;
    }
    return value;
}

// The length of the well-formed UTF-8 sequence at s (left bytes available, s[0] >= 0x80), or 0
// when it is not one; the quick check that decodeScalar's full rule falls back on.
inline std::size_t sequenceLength(const unsigned char* s, std::size_t left) {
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

// Orders two keys by their UTF-16 code units, compared as unsigned 16-bit numbers.
bool lessByUTF16(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        std::size_t la, lb;
        char32_t ca = decodeScalar(a, i, la);
        char32_t cb = decodeScalar(b, j, lb);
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
            std::size_t length = sequenceLength(bytes + i, key.size() - i);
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
    std::size_t e = text.find_first_of("eE");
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

// 0: copied as it is; 1: escaped; 2: the start of a multi-byte sequence, checked.
constexpr auto byteClasses = [] {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 0x20; ++c)
        table[c] = 1;
    table['"'] = table['\\'] = 1;
    for (int c = 0x80; c < 0x100; ++c)
        table[c] = 2;
    return table;
}();

// Marks, in the high bit of each byte of v, the bytes that are not copied as they are: below
// 0x20, a quote, a backslash, or with the high bit set. The lowest mark is exact; marks above
// it may be spurious (borrows), which only makes a caller look at a plain byte once more.
inline std::uint64_t specialMarks(std::uint64_t v) {
    constexpr std::uint64_t ones = 0x0101010101010101, high = 0x8080808080808080;
    auto zeroByte = [](std::uint64_t x) { return (x - ones) & ~x & high; };
    return ((v - ones * 0x20) & ~v & high) | zeroByte(v ^ (ones * '"')) | zeroByte(v ^ (ones * '\\')) | (v & high);
}

inline void store8(char* p, std::uint64_t v) { std::memcpy(p, &v, 8); }

// The room writeStringAt needs: six bytes per byte of text ("\u0001"), the quotes, one byte
// after them, and the eight that a store at the last position may touch.
constexpr std::size_t stringRoom(std::size_t size) { return size * 6 + 16; }

// Writes text as a JSON string at p, which has stringRoom(text.size()) bytes of room.
[[gnu::always_inline]] inline char* writeStringAt(std::string_view text, char* p) {
    static constexpr char hex[] = "0123456789abcdef";
    const char* data = text.data();
    const std::size_t size = text.size();
    *p++ = '"';
    std::size_t i = 0;
    while (i < size) {
        if constexpr (std::endian::native == std::endian::little) {
            // Eight bytes at a time: store them all, keep the plain ones. Every store stays
            // inside the room, which allows six output bytes per input byte.
            bool special = false;
            while (i + 8 <= size) {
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
                if (std::size_t n = sequenceLength(bytes + i, size - i)) {
                    for (std::size_t k = 0; k < n; ++k)
                        p[k] = data[i + k];
                    p += n;
                    i += n;
                    continue;
                }
                std::size_t length;
                decodeScalar(text, i, length);
                *p++ = '\xEF';
                *p++ = '\xBF';
                *p++ = '\xBD';
                i += length;
            } while (i < size && bytes[i] >= 0x80);
            continue;
        }
        if (byteClasses[c] == 0) {
            // A plain byte that the eight-byte check marked by a borrow.
            *p++ = data[i++];
            continue;
        }
        *p++ = '\\';
        switch (c) {
        case '\b': *p++ = 'b'; break;
        case '\t': *p++ = 't'; break;
        case '\n': *p++ = 'n'; break;
        case '\f': *p++ = 'f'; break;
        case '\r': *p++ = 'r'; break;
        case '"': *p++ = '"'; break;
        case '\\': *p++ = '\\'; break;
        default:
            p = putDigits(p, "u00");
            *p++ = hex[c >> 4];
            *p++ = hex[c & 0xF];
        }
        ++i;
    }
    *p++ = '"';
    return p;
}

// Worst case a byte becomes six ("\u0001"); a long text goes in slices so that the room asked
// for stays small. Slices end on character starts, so each is a string of its own.
constexpr std::size_t slice = 1 << 16;

void writeString(std::string_view text, Writer& out, char after = 0) {
    if (text.size() <= slice) {
        char* p = writeStringAt(text, out.room(stringRoom(text.size())));
        if (after)
            *p++ = after;
        out.commit(p);
        return;
    }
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
        if (!first)
            out.put(',');
        first = false;
        writeString(key, out, ':');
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
        out.put("null");
        return;
    case JSON::Kind::boolean:
        out.put(*value.boolValue() ? std::string_view("true") : std::string_view("false"));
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
            if (!first)
                out.put(',');
            first = false;
            writeValue(element, out);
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

// Builds JSON values from nlohmann's parse events, refusing nesting past maxDepth.
class Builder {
public:
    using json = nlohmann::json;

    bool null() { return add(JSON(nullptr)); }
    bool boolean(bool value) { return add(JSON(value)); }
    bool number_integer(json::number_integer_t value) { return add(JSON(static_cast<double>(value))); }
    bool number_unsigned(json::number_unsigned_t value) { return add(JSON(static_cast<double>(value))); }
    bool number_float(json::number_float_t value, const json::string_t&) { return add(JSON(value)); }
    bool string(json::string_t& value) { return add(JSON(std::move(value))); }
    bool binary(json::binary_t&) { return false; }
    bool start_object(std::size_t) { return open(true); }
    bool key(json::string_t& value) {
        m_frames.back().key = std::move(value);
        return true;
    }
    bool end_object() {
        Frame& top = m_frames.back();
        JSON done(JSON::Object::fromMembers(std::move(top.members)));
        m_frames.pop_back();
        return add(std::move(done));
    }
    bool start_array(std::size_t) { return open(false); }
    bool end_array() {
        JSON done(std::move(m_frames.back().elements));
        m_frames.pop_back();
        return add(std::move(done));
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    std::optional<JSON> take() { return std::move(m_result); }

private:
    // An open array or object; an object's members are sorted once, when it closes.
    struct Frame {
        bool object;
        JSON::Array elements;
        std::vector<JSON::Object::value_type> members;
        std::string key;
    };

    bool open(bool object) {
        if (m_frames.size() >= maxDepth)
            return false;
        m_frames.push_back({object, {}, {}, {}});
        return true;
    }
    bool add(JSON value) {
        if (m_frames.empty()) {
            m_result = std::move(value);
            return true;
        }
        Frame& top = m_frames.back();
        if (top.object)
            top.members.emplace_back(std::move(top.key), std::move(value));
        else
            top.elements.push_back(std::move(value));
        return true;
    }

    std::vector<Frame> m_frames;
    std::optional<JSON> m_result;
};

}

JSONObject::JSONObject(std::initializer_list<value_type> members) {
    m_members.reserve(members.size());
    for (const auto& member : members)
        insert(member);
}

JSONObject JSONObject::fromMembers(std::vector<value_type> members) {
    JSONObject object;
    auto byKey = [](const value_type& a, const value_type& b) { return a.first < b.first; };
    if (!std::is_sorted(members.begin(), members.end(), byKey))
        std::stable_sort(members.begin(), members.end(), byKey);
    // Keep the last of each run of equal keys.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (i + 1 < members.size() && members[i + 1].first == members[i].first)
            continue;
        if (kept != i)
            members[kept] = std::move(members[i]);
        ++kept;
    }
    members.erase(members.begin() + static_cast<std::ptrdiff_t>(kept), members.end());
    object.m_members = std::move(members);
    return object;
}

JSONObject::iterator JSONObject::lowerBound(std::string_view key) {
    // Members are often added in key order: check the end first.
    if (m_members.empty() || std::string_view(m_members.back().first) < key)
        return m_members.end();
    return std::lower_bound(m_members.begin(), m_members.end(), key,
                            [](const value_type& member, std::string_view k) { return std::string_view(member.first) < k; });
}

JSONObject::iterator JSONObject::find(std::string_view key) {
    auto position = lowerBound(key);
    return position != m_members.end() && position->first == key ? position : m_members.end();
}

JSONObject::const_iterator JSONObject::find(std::string_view key) const {
    return const_cast<JSONObject*>(this)->find(key);
}

JSON& JSONObject::at(std::string_view key) {
    auto position = find(key);
    if (position == m_members.end())
        throw std::out_of_range("JSON object has no such member");
    return position->second;
}

const JSON& JSONObject::at(std::string_view key) const {
    return const_cast<JSONObject*>(this)->at(key);
}

JSON& JSONObject::operator[](std::string_view key) {
    return try_emplace(std::string(key)).first->second;
}

std::pair<JSONObject::iterator, bool> JSONObject::insert(value_type member) {
    auto position = lowerBound(member.first);
    if (position != m_members.end() && position->first == member.first)
        return {position, false};
    return {m_members.insert(position, std::move(member)), true};
}

JSONObject::size_type JSONObject::erase(std::string_view key) {
    auto position = find(key);
    if (position == m_members.end())
        return 0;
    m_members.erase(position);
    return 1;
}

bool operator==(const JSONObject& a, const JSONObject& b) {
    return a.m_members == b.m_members;
}

JSON::JSON(const JSONValue& value) {
    switch (value.kind()) {
    case JSONValue::Kind::null:
        m_storage = nullptr;
        break;
    case JSONValue::Kind::boolean:
        m_storage = *value.boolValue();
        break;
    case JSONValue::Kind::number:
        m_storage = *value.numberValue();
        break;
    case JSONValue::Kind::string:
        m_storage = *value.stringValue();
        break;
    case JSONValue::Kind::array: {
        Array array;
        array.reserve(value.arrayValue()->size());
        for (const auto& element : *value.arrayValue())
            array.emplace_back(element);
        m_storage = std::move(array);
        break;
    }
    case JSONValue::Kind::object: {
        std::vector<Object::value_type> members;
        members.reserve(value.objectValue()->size());
        for (const auto& [key, member] : *value.objectValue())
            members.emplace_back(key, JSON(member));
        m_storage = Object::fromMembers(std::move(members));
        break;
    }
    }
}

JSON::Kind JSON::kind() const {
    return static_cast<Kind>(m_storage.index());
}

std::optional<JSON> JSON::member(std::string_view key) const {
    if (const JSON* found = find(key))
        return *found;
    return std::nullopt;
}

const JSON* JSON::find(std::string_view key) const {
    const Object* object = objectValue();
    if (!object)
        return nullptr;
    auto it = object->find(key);
    return it == object->end() ? nullptr : &it->second;
}

void JSON::set(std::string key, JSON value) {
    if (!objectValue())
        m_storage = Object{};
    objectValue()->insert_or_assign(std::move(key), std::move(value));
}

JSONValue JSON::toJSONValue() const {
    switch (kind()) {
    case Kind::null:
        return JSONValue(nullptr);
    case Kind::boolean:
        return JSONValue(*boolValue());
    case Kind::number:
        return JSONValue(*numberValue());
    case Kind::string:
        return JSONValue(*stringValue());
    case Kind::array: {
        JSONValue::Array array;
        array.reserve(arrayValue()->size());
        for (const auto& element : *arrayValue())
            array.push_back(element.toJSONValue());
        return JSONValue(std::move(array));
    }
    case Kind::object: {
        JSONValue::Object object;
        for (const auto& [key, member] : *objectValue())
            object.emplace(key, member.toJSONValue());
        return JSONValue(std::move(object));
    }
    }
    return JSONValue();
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

std::optional<JSON> parseJSON(std::string_view text) {
    Builder builder;
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json, true);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!ok)
        return std::nullopt;
    return builder.take();
}

}
