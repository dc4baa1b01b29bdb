#include "contracts/RecordCoding.h"

#include <fmt/format.h>

#include <cmath>
#include <iterator>

namespace tessaront::coding {

namespace {

// Thrown from the parser's callback to stop at the first level too deep.
struct NestingTooDeep {};

std::string_view kindName(const nlohmann::json& json) {
    switch (json.type()) {
    case nlohmann::json::value_t::null:
        return "null";
    case nlohmann::json::value_t::boolean:
        return "a boolean";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
        return "a number";
    case nlohmann::json::value_t::string:
        return "a string";
    case nlohmann::json::value_t::array:
        return "an array";
    case nlohmann::json::value_t::object:
        return "an object";
    default:
        return "no JSON value";
    }
}

JSONValue readJSONValueAt(const nlohmann::json& json, const PathSegment* path, int depth) {
    if (json.is_null())
        return JSONValue();
    if (json.is_boolean())
        return JSONValue(json.get<bool>());
    if (json.is_number())
        return JSONValue(readNumber(json, path));
    if (json.is_string())
        return JSONValue(json.get_ref<const std::string&>());
    if (json.is_array() || json.is_object()) {
        if (depth >= maxNestingDepth)
            failReading(path, fmt::format("the value nests deeper than {} levels", maxNestingDepth));
    }
    if (json.is_array()) {
        const auto& elements = json.get_ref<const nlohmann::json::array_t&>();
        JSONValue::Array values;
        values.reserve(elements.size());
        for (std::size_t index = 0; index < elements.size(); ++index) {
            PathSegment element{path, {}, index};
            values.push_back(readJSONValueAt(elements[index], &element, depth + 1));
        }
        return JSONValue(std::move(values));
    }
    if (json.is_object()) {
        JSONValue::Object members;
        for (const auto& [key, member] : json.get_ref<const nlohmann::json::object_t&>()) {
            PathSegment element{path, key};
            members.emplace(key, readJSONValueAt(member, &element, depth + 1));
        }
        return JSONValue(std::move(members));
    }
    failKind(json, path, "a JSON value");
}

void writeJSONValueAt(std::string& out, const JSONValue& value, const PathSegment* path) {
    switch (value.kind()) {
    case JSONValue::Kind::null:
        out += "null";
        return;
    case JSONValue::Kind::boolean:
        out += *value.boolValue() ? "true" : "false";
        return;
    case JSONValue::Kind::number:
        writeNumber(out, *value.numberValue(), path);
        return;
    case JSONValue::Kind::string:
        writeString(out, *value.stringValue());
        return;
    case JSONValue::Kind::array: {
        const auto& elements = *value.arrayValue();
        out += '[';
        for (std::size_t index = 0; index < elements.size(); ++index) {
            if (index > 0)
                out += ',';
            PathSegment element{path, {}, index};
            writeJSONValueAt(out, elements[index], &element);
        }
        out += ']';
        return;
    }
    case JSONValue::Kind::object: {
        out += '{';
        bool first = true;
        for (const auto& [key, member] : *value.objectValue()) {
            if (!first)
                out += ',';
            first = false;
            PathSegment element{path, key};
            writeString(out, key);
            out += ':';
            writeJSONValueAt(out, member, &element);
        }
        out += '}';
        return;
    }
    }
}

// The length of the well-formed UTF-8 sequence at text[at], or 0 when it is ill-formed.
std::size_t utf8SequenceLength(std::string_view text, std::size_t at) {
    auto byte = [&](std::size_t offset) { return static_cast<unsigned char>(text[at + offset]); };
    auto continuation = [&](std::size_t offset) {
        return at + offset < text.size() && (byte(offset) & 0xC0) == 0x80;
    };
    unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return continuation(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!continuation(1) || !continuation(2))
            return 0;
        if (lead == 0xE0 && byte(1) < 0xA0)
            return 0; // overlong
        if (lead == 0xED && byte(1) >= 0xA0)
            return 0; // a surrogate
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3))
            return 0;
        if (lead == 0xF0 && byte(1) < 0x90)
            return 0; // overlong
        if (lead == 0xF4 && byte(1) >= 0x90)
            return 0; // beyond U+10FFFF
        return 4;
    }
    return 0;
}

}

std::string pathText(const PathSegment* path) {
    std::vector<const PathSegment*> segments;
    for (auto segment = path; segment != nullptr; segment = segment->parent)
        segments.push_back(segment);
    std::string text;
    for (auto segment = segments.rbegin(); segment != segments.rend(); ++segment) {
        if ((*segment)->index != PathSegment::noIndex) {
            text += fmt::format("[{}]", (*segment)->index);
        } else {
            if (!text.empty())
                text += '.';
            text += (*segment)->key;
        }
    }
    return text;
}

void failReading(const PathSegment* path, std::string_view reason) {
    auto place = pathText(path);
    throw RecordError(fmt::format("Could not read {}: {}.", place.empty() ? "the JSON value" : place, reason),
                      place);
}

void failKind(const nlohmann::json& json, const PathSegment* path, std::string_view due) {
    failReading(path, fmt::format("{} is due, not {}", due, kindName(json)));
}

std::string readString(const nlohmann::json& json, const PathSegment* path) {
    if (!json.is_string())
        failKind(json, path, "a string");
    return json.get_ref<const std::string&>();
}

bool readBool(const nlohmann::json& json, const PathSegment* path) {
    if (!json.is_boolean())
        failKind(json, path, "a boolean");
    return json.get<bool>();
}

std::int64_t readInteger(const nlohmann::json& json, const PathSegment* path) {
    constexpr auto outOfRange = "an integer within the 64-bit signed range is due";
    if (json.is_number_unsigned()) {
        auto number = json.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            failReading(path, outOfRange);
        return static_cast<std::int64_t>(number);
    }
    if (json.is_number_integer())
        return json.get<std::int64_t>();
    if (json.is_number_float()) {
        // A number written with a point or an exponent still counts when it is whole, as 3.0 or
        // 1e2. Beyond 2^53 a double no longer tells whole numbers apart, and an integer literal
        // below the 64-bit range arrives here too, so those are refused rather than rounded.
        constexpr double exactLimit = 9007199254740992.0;
        auto number = json.get<double>();
        if (std::isfinite(number) && std::trunc(number) != number)
            failReading(path, "a whole number is due, not one with a fraction");
        if (!std::isfinite(number) || std::fabs(number) > exactLimit)
            failReading(path, outOfRange);
        return static_cast<std::int64_t>(number);
    }
    failKind(json, path, "an integer");
}

double readNumber(const nlohmann::json& json, const PathSegment* path) {
    if (!json.is_number())
        failKind(json, path, "a number");
    auto number = json.get<double>();
    if (!std::isfinite(number))
        failReading(path, "a finite number is due");
    return number;
}

JSONValue readJSONValue(const nlohmann::json& json, const PathSegment* path) {
    return readJSONValueAt(json, path, 0);
}

nlohmann::json parseText(std::string_view text) {
    auto limitDepth = [](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        if ((event == nlohmann::json::parse_event_t::object_start ||
             event == nlohmann::json::parse_event_t::array_start) &&
            depth >= maxNestingDepth)
            throw NestingTooDeep{};
        return true;
    };
    // The reader's own messages quote the input near the fault, which may hold a secret; ours
    // give only the position.
    try {
        return nlohmann::json::parse(text.begin(), text.end(), limitDepth);
    } catch (const NestingTooDeep&) {
        throw RecordError(fmt::format("The JSON text nests deeper than {} levels.", maxNestingDepth), "");
    } catch (const nlohmann::json::parse_error& error) {
        throw RecordError(fmt::format("The text is not valid JSON (at byte {}).", error.byte), "");
    } catch (const nlohmann::json::out_of_range&) {
        throw RecordError("The JSON text holds a number too large to read.", "");
    } catch (const nlohmann::json::exception&) {
        throw RecordError("The text is not valid JSON.", "");
    }
}

void writeString(std::string& out, std::string_view text) {
    out += '"';
    for (std::size_t at = 0; at < text.size();) {
        auto byte = static_cast<unsigned char>(text[at]);
        switch (byte) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20) {
                fmt::format_to(std::back_inserter(out), "\\u{:04x}", byte);
                break;
            }
            if (auto length = utf8SequenceLength(text, at); length > 0) {
                out.append(text.substr(at, length));
                at += length;
                continue;
            }
            // A byte that starts no well-formed sequence is written as U+FFFD, so the text stays
            // valid JSON.
            out += "\xEF\xBF\xBD";
        }
        ++at;
    }
    out += '"';
}

void writeNumber(std::string& out, double number, const PathSegment* path) {
    if (!std::isfinite(number)) {
        auto place = pathText(path);
        throw RecordError(fmt::format("Could not write {}: a number that is not finite has no JSON form.",
                                      place.empty() ? "the JSON value" : place),
                          place);
    }
    // The shortest text that reads back as the same double; 3.0 is written as 3.
    fmt::format_to(std::back_inserter(out), "{}", number);
}

void writeInteger(std::string& out, std::int64_t number) {
    fmt::format_to(std::back_inserter(out), "{}", number);
}

void writeJSONValue(std::string& out, const JSONValue& value, const PathSegment* path) {
    writeJSONValueAt(out, value, path);
}

}
