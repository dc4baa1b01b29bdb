// The runner's JSON value: parsing through nlohmann's event interface, and the canonical writer.
#include "TessarontRunner/runner/JSON.h"

#include "contracts/JSONValue.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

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

// UTF-8 byte order (the map's order) equals UTF-16 order as long as every key is UTF-8 of
// scalars below U+E000. Keys with U+E000 and above, or with bytes that are written as U+FFFD,
// need the sort by what is written.
bool needsUTF16Sort(const JSON::Object& object) {
    for (const auto& [key, value] : object) {
        for (std::size_t i = 0; i < key.size();) {
            if (static_cast<unsigned char>(key[i]) < 0x80) {
                ++i;
                continue;
            }
            std::size_t length;
            char32_t scalar = decodeScalar(key, i, length);
            if (scalar >= 0xE000)
                return true; // U+FFFD included
            i += length;
        }
    }
    return false;
}

// Appends the ECMAScript Number-to-String text of x ("null" when not finite).
void appendNumberText(double x, std::string& out) {
    if (!std::isfinite(x)) {
        out += "null";
        return;
    }
    if (x == 0) {
        out.push_back('0');
        return;
    }
    char buffer[64];
    // Integers below 2^53 are exact, and their shortest text is all their digits.
    if (std::fabs(x) < 9007199254740992.0 && std::trunc(x) == x) {
        auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(x)).ptr;
        out.append(buffer, end);
        return;
    }
    // The shortest digits that read back exactly (the closest of them), as d.ddde±x.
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
    char digits[32];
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
        if (k < static_cast<int>(sizeof digits))
            digits[k++] = c;
        if (beforePoint)
            ++pointPosition;
    }
    while (k > 1 && digits[k - 1] == '0')
        --k;
    if (k == 0) {
        out.push_back('0');
        return;
    }
    const int n = pointPosition + exponent;
    const std::string_view all(digits, static_cast<std::size_t>(k));

    if (x < 0)
        out.push_back('-');
    if (k <= n && n <= 21) {
        out += all;
        out.append(static_cast<std::size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        out += all.substr(0, static_cast<std::size_t>(n));
        out.push_back('.');
        out += all.substr(static_cast<std::size_t>(n));
    } else if (-6 < n && n <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-n), '0');
        out += all;
    } else {
        out.push_back(digits[0]);
        if (k > 1) {
            out.push_back('.');
            out += all.substr(1);
        }
        out.push_back('e');
        out.push_back(n - 1 >= 0 ? '+' : '-');
        auto exponentEnd = std::to_chars(buffer, buffer + sizeof buffer, std::abs(n - 1)).ptr;
        out.append(buffer, exponentEnd);
    }
}

void writeValue(const JSON& value, std::string& out) {
    switch (value.kind()) {
    case JSON::Kind::null:
        out += "null";
        return;
    case JSON::Kind::boolean:
        out += *value.boolValue() ? "true" : "false";
        return;
    case JSON::Kind::number:
        appendNumberText(*value.numberValue(), out);
        return;
    case JSON::Kind::string:
        writeJSONString(*value.stringValue(), out);
        return;
    case JSON::Kind::array: {
        out.push_back('[');
        bool first = true;
        for (const auto& element : *value.arrayValue()) {
            if (!first)
                out.push_back(',');
            first = false;
            writeValue(element, out);
        }
        out.push_back(']');
        return;
    }
    case JSON::Kind::object: {
        const auto& object = *value.objectValue();
        out.push_back('{');
        auto writeMember = [&out, first = true](const std::string& key, const JSON& member) mutable {
            if (!first)
                out.push_back(',');
            first = false;
            writeJSONString(key, out);
            out.push_back(':');
            writeValue(member, out);
        };
        if (!needsUTF16Sort(object)) {
            for (const auto& [key, member] : object)
                writeMember(key, member);
        } else {
            std::vector<const JSON::Object::value_type*> members;
            members.reserve(object.size());
            for (const auto& entry : object)
                members.push_back(&entry);
            std::sort(members.begin(), members.end(),
                      [](auto* a, auto* b) { return lessByUTF16(a->first, b->first); });
            for (auto* entry : members)
                writeMember(entry->first, entry->second);
        }
        out.push_back('}');
        return;
    }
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
    bool start_object(std::size_t) { return open(JSON(JSON::Object{})); }
    bool key(json::string_t& value) {
        m_frames.back().key = std::move(value);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(JSON(JSON::Array{})); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    std::optional<JSON> take() { return std::move(m_result); }

private:
    struct Frame {
        JSON value;
        std::string key;
    };

    bool open(JSON container) {
        if (m_frames.size() >= maxDepth)
            return false;
        m_frames.push_back({std::move(container), {}});
        return true;
    }
    bool close() {
        JSON done = std::move(m_frames.back().value);
        m_frames.pop_back();
        return add(std::move(done));
    }
    bool add(JSON value) {
        if (m_frames.empty()) {
            m_result = std::move(value);
            return true;
        }
        Frame& top = m_frames.back();
        if (auto* array = top.value.arrayValue())
            array->push_back(std::move(value));
        else
            (*top.value.objectValue())[std::move(top.key)] = std::move(value);
        return true;
    }

    std::vector<Frame> m_frames;
    std::optional<JSON> m_result;
};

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
        Object object;
        for (const auto& [key, member] : *value.objectValue())
            object.emplace(key, JSON(member));
        m_storage = std::move(object);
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
    (*objectValue())[std::move(key)] = std::move(value);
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
    writeValue(value, out);
}

std::string encodeJSON(const JSON& value) {
    std::string out;
    writeValue(value, out);
    return out;
}

std::string jsonNumberText(double x) {
    std::string out;
    appendNumberText(x, out);
    return out;
}

void writeJSONString(std::string_view text, std::string& out) {
    static constexpr char hex[] = "0123456789abcdef";
    // 0: copied as it is; 1: escaped; 2: the start of a multi-byte sequence, checked.
    static constexpr auto classes = [] {
        std::array<unsigned char, 256> table{};
        for (int c = 0; c < 0x20; ++c)
            table[c] = 1;
        table['"'] = table['\\'] = 1;
        for (int c = 0x80; c < 0x100; ++c)
            table[c] = 2;
        return table;
    }();
    out.push_back('"');
    std::size_t i = 0;
    while (i < text.size()) {
        // Copy the longest run that needs no escaping and no validation in one go.
        std::size_t run = i;
        while (run < text.size() && classes[static_cast<unsigned char>(text[run])] == 0)
            ++run;
        out.append(text.data() + i, run - i);
        i = run;
        if (i == text.size())
            break;
        auto c = static_cast<unsigned char>(text[i]);
        if (classes[c] == 2) {
            std::size_t length;
            char32_t scalar = decodeScalar(text, i, length);
            if (scalar == replacement)
                out += "\xEF\xBF\xBD"; // also for U+FFFD itself, which is the same bytes
            else
                out.append(text.data() + i, length);
            i += length;
            continue;
        }
        switch (c) {
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default:
            out += "\\u00";
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0xF]);
        }
        ++i;
    }
    out.push_back('"');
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
