// The runner's JSON value: parsing through nlohmann's event interface, and the canonical writer.
#include "TessarontRunner/runner/JSON.h"

#include "contracts/JSONValue.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace tessaront {

namespace {

constexpr std::size_t maxDepth = 512;

// Decodes one scalar at text[i]; an invalid sequence gives U+FFFD and a length of 1.
char32_t decodeScalar(std::string_view text, std::size_t i, std::size_t& length) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    length = 1;
    if (lead < 0x80)
        return lead;
    std::size_t count;
    char32_t value;
    char32_t minimum;
    if (lead >= 0xC2 && lead <= 0xDF) {
        count = 2; value = lead & 0x1F; minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        count = 3; value = lead & 0x0F; minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        count = 4; value = lead & 0x07; minimum = 0x10000;
    } else {
        return 0xFFFD;
    }
    if (i + count > text.size())
        return 0xFFFD;
    for (std::size_t k = 1; k < count; ++k) {
        unsigned char next = byte(i + k);
        if ((next & 0xC0) != 0x80)
            return 0xFFFD;
        value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0xFFFD;
    length = count;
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

// UTF-8 byte order (the map's order) equals UTF-16 order unless a key holds a scalar of
// U+E000 or above, whose lead byte is 0xEE or higher.
bool needsUTF16Sort(const JSON::Object& object) {
    for (const auto& [key, value] : object)
        for (char c : key)
            if (static_cast<unsigned char>(c) >= 0xEE)
                return true;
    return false;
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
        out += jsonNumberText(*value.numberValue());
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
    auto it = object->find(std::string(key));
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
    if (!std::isfinite(x))
        return "null";
    if (x == 0)
        return "0";
    // The shortest digits that read back exactly, in the form d.ddde±x.
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x), std::chars_format::scientific);
    if (error != std::errc())
        return "null";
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
    std::string digits;
    int pointPosition = 0;
    bool beforePoint = true;
    for (char c : mantissa) {
        if (c == '.') {
            beforePoint = false;
            continue;
        }
        if (digits.empty() && c == '0') {
            if (!beforePoint)
                --pointPosition;
            continue;
        }
        digits.push_back(c);
        if (beforePoint)
            ++pointPosition;
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    if (digits.empty())
        return "0";
    const int k = static_cast<int>(digits.size());
    const int n = pointPosition + exponent;

    std::string out;
    if (x < 0)
        out.push_back('-');
    if (k <= n && n <= 21) {
        out += digits;
        out.append(static_cast<std::size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        out.append(digits, 0, static_cast<std::size_t>(n));
        out.push_back('.');
        out.append(digits, static_cast<std::size_t>(n));
    } else if (-6 < n && n <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-n), '0');
        out += digits;
    } else {
        out.push_back(digits[0]);
        if (k > 1) {
            out.push_back('.');
            out.append(digits, 1);
        }
        out.push_back('e');
        out.push_back(n - 1 >= 0 ? '+' : '-');
        out += std::to_string(std::abs(n - 1));
    }
    return out;
}

void writeJSONString(std::string_view text, std::string& out) {
    static constexpr char hex[] = "0123456789abcdef";
    out.push_back('"');
    std::size_t i = 0;
    while (i < text.size()) {
        // Copy the longest run that needs no escaping and no validation in one go.
        std::size_t run = i;
        while (run < text.size()) {
            auto c = static_cast<unsigned char>(text[run]);
            if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80)
                break;
            ++run;
        }
        out.append(text.data() + i, run - i);
        i = run;
        if (i == text.size())
            break;
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            std::size_t length;
            char32_t scalar = decodeScalar(text, i, length);
            if (scalar == 0xFFFD && length == 1)
                out += "\xEF\xBF\xBD";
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
