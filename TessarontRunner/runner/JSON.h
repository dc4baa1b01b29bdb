// JSON: the runner's own free-form JSON value, its parser and its canonical writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tessaront {

class JSONValue;

// A free-form JSON value. Copies are independent; "no value" is an empty std::optional<JSON>,
// which is not the null kind.
class JSON {
public:
    using Array = std::vector<JSON>;
    using Object = std::map<std::string, JSON, std::less<>>;
    enum class Kind { boolean, number, string, array, object, null };

    JSON() : m_storage(nullptr) {}
    JSON(std::nullptr_t) : m_storage(nullptr) {}
    JSON(bool value) : m_storage(value) {}
    JSON(double value) : m_storage(value) {}
    JSON(int value) : m_storage(static_cast<double>(value)) {}
    JSON(long value) : m_storage(static_cast<double>(value)) {}
    JSON(long long value) : m_storage(static_cast<double>(value)) {}
    JSON(unsigned value) : m_storage(static_cast<double>(value)) {}
    JSON(unsigned long value) : m_storage(static_cast<double>(value)) {}
    JSON(unsigned long long value) : m_storage(static_cast<double>(value)) {}
    JSON(const char* value) : m_storage(std::string(value)) {}
    JSON(std::string value) : m_storage(std::move(value)) {}
    JSON(std::string_view value) : m_storage(std::string(value)) {}
    JSON(Array value) : m_storage(std::move(value)) {}
    JSON(Object value) : m_storage(std::move(value)) {}
    // Converts a wire value kind for kind.
    explicit JSON(const JSONValue& value);

    // Literal helpers: JSON::object({{"a", 1}}), JSON::array({1, "x"}).
    static JSON object(std::initializer_list<std::pair<const std::string, JSON>> members = {}) { return JSON(Object(members)); }
    static JSON array(std::initializer_list<JSON> elements = {}) { return JSON(Array(elements)); }

    Kind kind() const;
    bool isNull() const { return std::holds_alternative<std::nullptr_t>(m_storage); }

    // Typed views: null for a value of another kind.
    const bool* boolValue() const { return std::get_if<bool>(&m_storage); }
    const double* numberValue() const { return std::get_if<double>(&m_storage); }
    const std::string* stringValue() const { return std::get_if<std::string>(&m_storage); }
    const Array* arrayValue() const { return std::get_if<Array>(&m_storage); }
    const Object* objectValue() const { return std::get_if<Object>(&m_storage); }
    Array* arrayValue() { return std::get_if<Array>(&m_storage); }
    Object* objectValue() { return std::get_if<Object>(&m_storage); }

    // The member under key when this is an object that has it; none otherwise.
    std::optional<JSON> member(std::string_view key) const;
    // As member(), without a copy; null when absent.
    const JSON* find(std::string_view key) const;

    // Sets a member, turning a non-object into an empty object first.
    void set(std::string key, JSON value);

    // The opposite conversion to the wire value.
    JSONValue toJSONValue() const;
    // The canonical text.
    std::string text() const;

    friend bool operator==(const JSON& a, const JSON& b) { return a.m_storage == b.m_storage; }

private:
    std::variant<bool, double, std::string, Array, Object, std::nullptr_t> m_storage;
};

// Appends the canonical text of value (RFC 8785, but a non-finite number is written as null).
void writeJSON(const JSON& value, std::string& out);
// The canonical text of value as UTF-8 bytes.
std::string encodeJSON(const JSON& value);
// The ECMAScript Number-to-String text of x; "null" when x is not finite.
std::string jsonNumberText(double x);
// Appends a string under the canonical string rule, quotes included.
void writeJSONString(std::string_view text, std::string& out);
// Parses UTF-8 JSON text; none on any failure (not JSON, empty, nesting deeper than 512 levels).
std::optional<JSON> parseJSON(std::string_view text);

}
