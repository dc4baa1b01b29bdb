/*
 * Turns parsed JSON nodes into the scalar and free-form values of a record, and appends such
 * values to a string as JSON text. The templates of the header descend through records, vectors
 * and maps and call in here at the leaves. Every descent, there and here, links a PathSegment on
 * its own stack frame to that of its caller, and a failure walks this chain to name the place.
 * Readers return a complete value or throw RecordError. Writers only append to the string they are
 * given, so the caller decides what comes before and after.
 */
#include "contracts/RecordCoding.h"

#include "foundation/text/UTF8.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace tessaront::coding {

namespace {

// Completes the sentence failKind builds, so each text carries its own article, except for null.
std::string_view kindName(const JSONNode& json) {
    switch (json.kind()) {
    case JSONNode::Kind::null:
        return "null";
    case JSONNode::Kind::boolean:
        return "a boolean";
    case JSONNode::Kind::number:
        return "a number";
    case JSONNode::Kind::string:
        return "a string";
    case JSONNode::Kind::array:
        return "an array";
    case JSONNode::Kind::object:
        return "an object";
    }
    return "no JSON value";
}

// Copies a node and everything below it into a JSONValue by recursion. `depth` is the number of
// arrays and objects already around this node, so a scalar directly inside the deepest permitted
// container is still read.
JSONValue readJSONValueAt(const JSONNode& json, const PathSegment* path, int depth) {
    switch (json.kind()) {
    case JSONNode::Kind::null:
        return JSONValue();
    case JSONNode::Kind::boolean:
        return JSONValue(json.boolean());
    case JSONNode::Kind::number:
        return JSONValue(readNumber(json, path));
    case JSONNode::Kind::string:
        return JSONValue(std::string(json.string()));
    case JSONNode::Kind::array:
    case JSONNode::Kind::object:
        break;
    }
    // Only containers reach this check. The outermost one has depth 0, so exactly maxNestingDepth
    // containers may enclose one another and the next is refused before its elements are visited.
    if (depth >= maxNestingDepth)
        failReading(path, fmt::format("the value nests deeper than {} levels", maxNestingDepth));
    if (json.kind() == JSONNode::Kind::array) {
        const auto elements = json.elements();
        JSONValue::Array values;
        values.reserve(elements.size());
        for (std::size_t index = 0; index < elements.size(); ++index) {
            // The segment lives only for this iteration and points at the caller's segment, so it
            // must not be kept beyond the recursive call.
            PathSegment element{path, {}, index};
            values.push_back(readJSONValueAt(elements[index], &element, depth + 1));
        }
        return JSONValue(std::move(values));
    }
    JSONValue::Object members;
    for (const auto& [key, member] : json.members()) {
        PathSegment element{path, key};
        // Members come in byte order of their keys, so the end is the fitting hint and saves a
        // search for each key.
        members.emplace_hint(members.end(), key, readJSONValueAt(member, &element, depth + 1));
    }
    return JSONValue(std::move(members));
}

// Appends the value in compact form. Each dereference below relies on the case just matched: an
// accessor is used only for its own kind.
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

}

// The chain runs from the innermost place outwards, so it is collected first and then read
// backwards. Key "goals", index 2 and key "text" give goals[2].text: a dot goes before a key
// unless it comes first, and never before an index. A null path, the document's root, gives the
// empty text.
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
    // At the root the message says "the JSON value", while the error still carries the empty
    // place.
    auto place = pathText(path);
    throw RecordError(fmt::format("Could not read {}: {}.", place.empty() ? "the JSON value" : place, reason),
                      place);
}

void failKind(const JSONNode& json, const PathSegment* path, std::string_view due) {
    failReading(path, fmt::format("{} is due, not {}", due, kindName(json)));
}

std::string readString(const JSONNode& json, const PathSegment* path) {
    if (json.kind() != JSONNode::Kind::string)
        failKind(json, path, "a string");
    return std::string(json.string());
}

bool readBool(const JSONNode& json, const PathSegment* path) {
    if (json.kind() != JSONNode::Kind::boolean)
        failKind(json, path, "a boolean");
    return json.boolean();
}

// Takes the exact integer when the node has one, and otherwise accepts a double that stands for a
// whole number.
std::int64_t readInteger(const JSONNode& json, const PathSegment* path) {
    if (json.kind() != JSONNode::Kind::number)
        failKind(json, path, "an integer");
    if (auto exact = json.integer())
        return *exact;
    // A number written with a point or an exponent still counts when it is whole, as 3.0 or 1e2.
    // Beyond 2^53 a double no longer tells whole numbers apart, and an integer literal outside
    // the 64-bit signed range arrives here as a double too, so those are refused rather than
    // rounded.
    constexpr double exactLimit = 9007199254740992.0;
    double number = json.number();
    if (std::trunc(number) != number)
        failReading(path, "a whole number is due, not one with a fraction");
    // The limit itself passes. For example, 1e2 gives 100, 2.5 already failed above, and 1e300 is
    // whole but fails here. The check must precede the cast, which is undefined for a double
    // outside the target's range.
    if (std::fabs(number) > exactLimit)
        failReading(path, "an integer within the 64-bit signed range is due");
    return static_cast<std::int64_t>(number);
}

double readNumber(const JSONNode& json, const PathSegment* path) {
    if (json.kind() != JSONNode::Kind::number)
        failKind(json, path, "a number");
    // The reader takes no number beyond a double's range, so every one is finite.
    return json.number();
}

// Counting starts at 0 for this value, wherever it sits in the document.
JSONValue readJSONValue(const JSONNode& json, const PathSegment* path) {
    return readJSONValueAt(json, path, 0);
}

JSONDocument parseText(std::string_view text) {
    // The reader's messages give only the position of a fault, never the text near it, which
    // may hold a secret.
    JSONReadFailure failure;
    auto document = JSONDocument::read(text, failure);
    if (!document)
        throw RecordError(failure.message(), "");
    return std::move(*document);
}

// A binary search, so members must be sorted by key in byte order. The result points into members
// and is valid only while that vector lives unchanged.
const JSONNode* findMember(const Members& members, std::string_view key) {
    auto found = std::lower_bound(members.begin(), members.end(), key,
                                  [](const auto& member, std::string_view k) { return member.first < k; });
    // The search yields the first key not less than the wanted one, which may be a different key:
    // looking for "b" among "a" and "c" stops at "c".
    return found != members.end() && found->first == key ? &found->second : nullptr;
}

void writeString(std::string& out, std::string_view text) {
    out += '"';
    for (std::size_t at = 0; at < text.size();) {
        // Where char is signed, a byte from 0x80 up would be negative without this cast and would
        // be taken for a control character below.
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
            if (byte < 0x80) {
                out += static_cast<char>(byte);
                break;
            }
            auto bytes = reinterpret_cast<const unsigned char*>(text.data());
            // A whole multi-byte sequence is copied at once. The two bytes C3 A9 move `at` by 2,
            // and `continue` goes on with the loop, skipping the single step at its end.
            if (auto length = UTF8::wellFormedLength(bytes + at, text.size() - at); length > 0) {
                out.append(text.substr(at, length));
                at += length;
                continue;
            }
            // A byte that starts no well-formed sequence is written as U+FFFD, so the text stays
            // valid JSON.
            out += UTF8::replacementText;
        }
        ++at;
    }
    out += '"';
}

void writeNumber(std::string& out, double number, const PathSegment* path) {
    // Checked before anything is appended, because fmt would write "nan" or "inf", which no JSON
    // reader has to accept.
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

// If a nested number is refused, out keeps the text appended so far. encode() builds its text in a
// local string, which the exception discards.
void writeJSONValue(std::string& out, const JSONValue& value, const PathSegment* path) {
    writeJSONValueAt(out, value, path);
}

}
