// RecordCoding: the one coder of every wire record. A record lists its fields in a table, and
// that table alone gives its reading from JSON, its writing as JSON text, its equality and its
// hash. JSONValue, JSONNullable and the open enumerations are coded here as well.
#pragma once

#include "contracts/JSONNullable.h"
#include "contracts/JSONValue.h"
#include "contracts/OpenEnumeration.h"
#include "contracts/RecordError.h"
#include "contracts/RecordHashing.h"
#include "foundation/json/JSONReader.h"

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace tessaront {

// How a written object orders its keys. The order carries no meaning; some bodies are sent with
// sorted keys so that their text is stable.
enum class KeyOrder { declared, sorted };

// Texts nest at most this deep; deeper input is refused rather than risking the stack.
inline constexpr int maxNestingDepth = static_cast<int>(maxJSONDepth);

// One entry of a record's field table: the wire key and the member it reads and writes.
template <typename Record, typename Value>
struct FieldDescriptor {
    std::string_view key;
    Value Record::*member;
};

template <typename Record, typename Value>
constexpr FieldDescriptor<Record, Value> field(std::string_view key, Value Record::*member) {
    return {key, member};
}

namespace coding {

template <typename Record, typename Table>
struct IsFieldTableOf : std::false_type {};
template <typename Record, typename... Values>
struct IsFieldTableOf<Record, std::tuple<FieldDescriptor<Record, Values>...>> : std::true_type {};

}

// A wire record: a plain aggregate with a static fields() table of all its members in declared
// order. A member of type std::optional is an optional field; every other member is required.
template <typename T>
concept WireRecord = requires { T::fields(); } &&
                     coding::IsFieldTableOf<T, std::remove_cvref_t<decltype(T::fields())>>::value;

namespace coding {

template <typename T> inline constexpr bool isOptional = false;
template <typename T> inline constexpr bool isOptional<std::optional<T>> = true;
template <typename T> inline constexpr bool isNullable = false;
template <typename T> inline constexpr bool isNullable<JSONNullable<T>> = true;
template <typename T> inline constexpr bool isVector = false;
template <typename T> inline constexpr bool isVector<std::vector<T>> = true;
template <typename T> inline constexpr bool isStringMap = false;
template <typename T> inline constexpr bool isStringMap<std::map<std::string, T>> = true;
template <typename T> inline constexpr bool isScalar =
    std::is_same_v<T, std::string> || std::is_same_v<T, bool> || std::is_same_v<T, std::int64_t> ||
    std::is_same_v<T, double> || std::is_same_v<T, JSONValue>;

// True for every type a record field may hold (without its outer std::optional).
template <typename T>
constexpr bool isWireValue() {
    if constexpr (isScalar<T> || WireEnumeration<T> || WireRecord<T>)
        return true;
    else if constexpr (isNullable<T>)
        return isWireValue<typename T::ValueType>();
    else if constexpr (isVector<T>)
        return isWireValue<typename T::value_type>();
    else if constexpr (isStringMap<T>)
        return isWireValue<typename T::mapped_type>();
    else
        return false;
}

// Counts the members of an aggregate, so that a field table that forgets one fails to build.
// The conversion is only named in unevaluated checks and never runs; it has a body because
// clang still instantiates the constexpr constructors the checks reach (std::optional's), and
// refuses an undefined function used there for a type of an anonymous namespace.
struct AnyMember {
    template <typename U>
    operator U() const { std::abort(); }
};
template <typename T, typename... Members>
concept BraceInitializableFrom = requires { T{std::declval<Members>()...}; };
template <typename T, std::size_t... Index>
constexpr bool initializableWith(std::index_sequence<Index...>) {
    return BraceInitializableFrom<T, decltype((void)Index, AnyMember{})...>;
}
template <typename T, std::size_t count = 0>
constexpr std::size_t memberCount() {
    if constexpr (initializableWith<T>(std::make_index_sequence<count + 1>{}))
        return memberCount<T, count + 1>();
    else
        return count;
}
template <typename T>
constexpr void checkFieldTable() {
    static_assert(std::is_aggregate_v<T>, "a wire record is a plain aggregate");
    static_assert(std::tuple_size_v<decltype(T::fields())> == memberCount<T>(),
                  "the field table of a wire record lists every member");
}

// A place inside the JSON being read or written, kept on the stack while descending.
struct PathSegment {
    const PathSegment* parent = nullptr;
    std::string_view key;
    std::size_t index = noIndex;
    static constexpr std::size_t noIndex = static_cast<std::size_t>(-1);
};
// The place as text: job.connectors[0].tools.
std::string pathText(const PathSegment* path);

[[noreturn]] void failReading(const PathSegment* path, std::string_view reason);
// Fails because json is not of the kind named by due ("a string", "an object").
[[noreturn]] void failKind(const JSONNode& json, const PathSegment* path, std::string_view due);

std::string readString(const JSONNode& json, const PathSegment* path);
bool readBool(const JSONNode& json, const PathSegment* path);
// Only integral numbers within the 64-bit signed range.
std::int64_t readInteger(const JSONNode& json, const PathSegment* path);
double readNumber(const JSONNode& json, const PathSegment* path);
JSONValue readJSONValue(const JSONNode& json, const PathSegment* path);

// Reads JSON text, refusing invalid UTF-8 and nesting deeper than maxNestingDepth.
JSONDocument parseText(std::string_view text);

// An object's members in byte order of their keys, each key once.
using Members = std::vector<std::pair<std::string_view, JSONNode>>;
// The member under key; null when there is none.
const JSONNode* findMember(const Members& members, std::string_view key);

void writeString(std::string& out, std::string_view text);
// Fails for NaN and the infinities, which have no JSON form.
void writeNumber(std::string& out, double number, const PathSegment* path);
void writeInteger(std::string& out, std::int64_t number);
void writeJSONValue(std::string& out, const JSONValue& value, const PathSegment* path);


template <typename T>
void read(const JSONNode& json, T& out, const PathSegment* path);

template <typename Record, typename Value>
void readField(const Members& object, Record& record, const FieldDescriptor<Record, Value>& field,
               const PathSegment* parent) {
    PathSegment path{parent, field.key};
    const JSONNode* found = findMember(object, field.key);
    if constexpr (isOptional<Value>) {
        // Absent and null are the same none.
        if (!found || found->isNull()) {
            record.*field.member = std::nullopt;
            return;
        }
        typename Value::value_type value{};
        read(*found, value, &path);
        record.*field.member = std::move(value);
    } else {
        if (!found)
            failReading(&path, "the key is missing");
        read(*found, record.*field.member, &path);
    }
}

template <typename T>
void read(const JSONNode& json, T& out, const PathSegment* path) {
    static_assert(isWireValue<T>(), "not a type a wire record can hold");
    if constexpr (std::is_same_v<T, std::string>) {
        out = readString(json, path);
    } else if constexpr (std::is_same_v<T, bool>) {
        out = readBool(json, path);
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        out = readInteger(json, path);
    } else if constexpr (std::is_same_v<T, double>) {
        out = readNumber(json, path);
    } else if constexpr (std::is_same_v<T, JSONValue>) {
        out = readJSONValue(json, path);
    } else if constexpr (WireEnumeration<T>) {
        out = T(readString(json, path));
    } else if constexpr (isNullable<T>) {
        if (json.isNull()) {
            out = T::null();
            return;
        }
        typename T::ValueType value{};
        read(json, value, path);
        out = T(std::move(value));
    } else if constexpr (isVector<T>) {
        if (json.kind() != JSONNode::Kind::array)
            failKind(json, path, "an array");
        const auto elements = json.elements();
        T values;
        values.reserve(elements.size());
        for (std::size_t index = 0; index < elements.size(); ++index) {
            PathSegment element{path, {}, index};
            typename T::value_type value{};
            read(elements[index], value, &element);
            values.push_back(std::move(value));
        }
        out = std::move(values);
    } else if constexpr (isStringMap<T>) {
        if (json.kind() != JSONNode::Kind::object)
            failKind(json, path, "an object");
        T values;
        for (const auto& [key, member] : json.members()) {
            PathSegment element{path, key};
            typename T::mapped_type value{};
            read(member, value, &element);
            values.emplace_hint(values.end(), key, std::move(value));
        }
        out = std::move(values);
    } else {
        checkFieldTable<T>();
        if (json.kind() != JSONNode::Kind::object)
            failKind(json, path, "an object");
        const auto object = json.members();
        // Read into a fresh record, so that nothing of a failed reading is kept.
        T record{};
        std::apply([&](const auto&... fields) { (readField(object, record, fields, path), ...); }, T::fields());
        out = std::move(record);
    }
}

template <typename T>
void write(std::string& out, const T& value, KeyOrder order, const PathSegment* path);

// Writes "key":value, or nothing for an optional field that is none; tells whether it wrote.
template <typename Record, typename Value>
bool writeField(std::string& out, const Record& record, const FieldDescriptor<Record, Value>& field, KeyOrder order,
                const PathSegment* parent) {
    const Value& value = record.*field.member;
    PathSegment path{parent, field.key};
    if constexpr (isOptional<Value>) {
        if (!value)
            return false;
        writeString(out, field.key);
        out += ':';
        write(out, *value, order, &path);
    } else {
        writeString(out, field.key);
        out += ':';
        write(out, value, order, &path);
    }
    return true;
}

template <typename T>
void writeRecord(std::string& out, const T& record, KeyOrder order, const PathSegment* path) {
    checkFieldTable<T>();
    out += '{';
    if (order == KeyOrder::declared) {
        bool first = true;
        auto writeOne = [&](const auto& field) {
            auto mark = out.size();
            if (!first)
                out += ',';
            if (writeField(out, record, field, order, path))
                first = false;
            else
                out.resize(mark);
        };
        std::apply([&](const auto&... fields) { (writeOne(fields), ...); }, T::fields());
    } else {
        std::vector<std::pair<std::string_view, std::string>> members;
        auto writeOne = [&](const auto& field) {
            std::string text;
            if (writeField(text, record, field, order, path))
                members.emplace_back(field.key, std::move(text));
        };
        std::apply([&](const auto&... fields) { (writeOne(fields), ...); }, T::fields());
        std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t index = 0; index < members.size(); ++index) {
            if (index > 0)
                out += ',';
            out += members[index].second;
        }
    }
    out += '}';
}

template <typename T>
void write(std::string& out, const T& value, KeyOrder order, const PathSegment* path) {
    static_assert(isWireValue<T>(), "not a type a wire record can hold");
    if constexpr (std::is_same_v<T, std::string>) {
        writeString(out, value);
    } else if constexpr (std::is_same_v<T, bool>) {
        out += value ? "true" : "false";
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        writeInteger(out, value);
    } else if constexpr (std::is_same_v<T, double>) {
        writeNumber(out, value, path);
    } else if constexpr (std::is_same_v<T, JSONValue>) {
        writeJSONValue(out, value, path);
    } else if constexpr (WireEnumeration<T>) {
        writeString(out, value.rawValue());
    } else if constexpr (isNullable<T>) {
        if (value.isNull())
            out += "null";
        else
            write(out, *value.value(), order, path);
    } else if constexpr (isVector<T>) {
        out += '[';
        for (std::size_t index = 0; index < value.size(); ++index) {
            if (index > 0)
                out += ',';
            PathSegment element{path, {}, index};
            write(out, value[index], order, &element);
        }
        out += ']';
    } else if constexpr (isStringMap<T>) {
        // A std::map already holds its keys sorted.
        out += '{';
        bool first = true;
        for (const auto& [key, member] : value) {
            if (!first)
                out += ',';
            first = false;
            PathSegment element{path, key};
            writeString(out, key);
            out += ':';
            write(out, member, order, &element);
        }
        out += '}';
    } else {
        writeRecord(out, value, order, path);
    }
}

template <typename T>
std::size_t hashOf(const T& value) {
    static_assert(isWireValue<T>() || isOptional<T>, "not a type a wire record can hold");
    if constexpr (std::is_same_v<T, std::string>) {
        return std::hash<std::string>{}(value);
    } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::int64_t>) {
        return std::hash<T>{}(value);
    } else if constexpr (std::is_same_v<T, double>) {
        return hashNumber(value);
    } else if constexpr (std::is_same_v<T, JSONValue>) {
        return hashValue(value);
    } else if constexpr (WireEnumeration<T>) {
        return std::hash<std::string>{}(value.rawValue());
    } else if constexpr (isNullable<T> || isOptional<T>) {
        // A presence mark, then the value.
        const auto& held = [&]() -> const auto& {
            if constexpr (isNullable<T>)
                return value.value();
            else
                return value;
        }();
        std::size_t seed = 0;
        hashCombine(seed, held ? 1 : 0);
        if (held)
            hashCombine(seed, hashOf(*held));
        return seed;
    } else if constexpr (isVector<T>) {
        std::size_t seed = 0;
        hashCombine(seed, value.size());
        for (const auto& element : value)
            hashCombine(seed, hashOf(element));
        return seed;
    } else if constexpr (isStringMap<T>) {
        std::size_t seed = 0;
        hashCombine(seed, value.size());
        for (const auto& [key, member] : value) {
            hashCombine(seed, std::hash<std::string>{}(key));
            hashCombine(seed, hashOf(member));
        }
        return seed;
    } else {
        checkFieldTable<T>();
        std::size_t seed = 0;
        std::apply([&](const auto&... fields) { (hashCombine(seed, hashOf(value.*fields.member)), ...); },
                   T::fields());
        return seed;
    }
}

}

// What decode() and encode() take as a whole document: a record, an enumeration, a JSONValue,
// a JSONNullable, or an array or object of wire values.
template <typename T>
concept WireDocument = (WireRecord<T> || WireEnumeration<T> || std::same_as<T, JSONValue> || coding::isNullable<T> ||
                        coding::isVector<T> || coding::isStringMap<T>) &&
                       coding::isWireValue<T>();

// Reads T from JSON text. Throws RecordError, naming the failing place, when the text is not
// JSON (or not UTF-8, or nested too deep) or does not hold a T; nothing partial is returned.
template <WireDocument T>
T decode(std::string_view text) {
    T value{};
    auto document = coding::parseText(text);
    coding::read(document.root(), value, nullptr);
    return value;
}

// Writes value as compact JSON text. Optional fields that are none are left out; a JSONNullable
// null is written as null. Throws RecordError for a number that is not finite.
template <WireDocument T>
std::string encode(const T& value, KeyOrder order = KeyOrder::declared) {
    std::string out;
    coding::write(out, value, order, nullptr);
    return out;
}

// A hash consistent with equality, for use within the running process only.
template <WireDocument T>
std::size_t hashValue(const T& value) {
    return coding::hashOf(value);
}

// Two records are equal when every field of their table is equal.
template <WireRecord T>
bool operator==(const T& a, const T& b) {
    coding::checkFieldTable<T>();
    return std::apply([&](const auto&... fields) { return ((a.*fields.member == b.*fields.member) && ...); },
                      T::fields());
}

}

template <typename T>
    requires tessaront::WireRecord<T>
struct std::hash<T> {
    std::size_t operator()(const T& value) const { return tessaront::coding::hashOf(value); }
};

template <typename T>
struct std::hash<tessaront::JSONNullable<T>> {
    std::size_t operator()(const tessaront::JSONNullable<T>& value) const { return tessaront::coding::hashOf(value); }
};
