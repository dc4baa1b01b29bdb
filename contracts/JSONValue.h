// JSONValue: free-form JSON carried inside wire records. Reading and writing it is the record
// coder's work (RecordCoding.h).
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace tessaront {

// Free-form JSON inside a record. Every number is a double; objects are unordered maps.
class JSONValue {
public:
    using Array = std::vector<JSONValue>;
    using Object = std::map<std::string, JSONValue>;
    // The cases in their hash-mark order: null 0, bool 1, number 2, string 3, array 4, object 5.
    enum class Kind { null, boolean, number, string, array, object };

    JSONValue() = default;
    JSONValue(std::nullptr_t) {}
    JSONValue(bool value) : m_storage(value) {}
    JSONValue(double value) : m_storage(value) {}
    JSONValue(int value) : m_storage(static_cast<double>(value)) {}
    JSONValue(long value) : m_storage(static_cast<double>(value)) {}
    JSONValue(long long value) : m_storage(static_cast<double>(value)) {}
    JSONValue(const char* value) : m_storage(std::string(value)) {}
    JSONValue(std::string value) : m_storage(std::move(value)) {}
    JSONValue(Array value) : m_storage(std::move(value)) {}
    JSONValue(Object value) : m_storage(std::move(value)) {}

    Kind kind() const { return static_cast<Kind>(m_storage.index()); }
    bool isNull() const { return kind() == Kind::null; }

    // Typed views: null for a value of another kind.
    const bool* boolValue() const { return std::get_if<bool>(&m_storage); }
    const double* numberValue() const { return std::get_if<double>(&m_storage); }
    const std::string* stringValue() const { return std::get_if<std::string>(&m_storage); }
    const Array* arrayValue() const { return std::get_if<Array>(&m_storage); }
    const Object* objectValue() const { return std::get_if<Object>(&m_storage); }

    // Same case with equal content; numbers as doubles (0 == -0, NaN equals nothing).
    friend bool operator==(const JSONValue& a, const JSONValue& b) { return a.m_storage == b.m_storage; }

private:
    std::variant<std::nullptr_t, bool, double, std::string, Array, Object> m_storage;
};

// A hash consistent with equality: 0 and -0 hash alike, and an object's hash does not depend
// on the order of its keys. Hashes live only within the running process.
std::size_t hashValue(const JSONValue& value);

}

template <>
struct std::hash<tessaront::JSONValue> {
    std::size_t operator()(const tessaront::JSONValue& value) const { return tessaront::hashValue(value); }
};
