// JSON: the runner's own free-form JSON value, its parser and its canonical writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tessaront {

class JSON;

// The members of a JSON object: unique keys in byte order, held in one contiguous array so that
// reading and writing walk memory in order. It offers the usual map operations. Unlike a node
// map, inserting or erasing a member moves the others: a reference, pointer or iterator into
// the object is valid only until the object changes.
class JSONObject {
public:
    using key_type = std::string;
    using mapped_type = JSON;
    using value_type = std::pair<std::string, JSON>;
    using iterator = std::vector<value_type>::iterator;
    using const_iterator = std::vector<value_type>::const_iterator;
    using size_type = std::size_t;

    JSONObject() = default;
    // Of members with equal keys the first is kept, as a map's constructor does.
    JSONObject(std::initializer_list<value_type> members);
    template <class Iterator>
    JSONObject(Iterator first, Iterator last);
    // Takes members in any order; of members with equal keys the last is kept, as when each
    // is assigned in turn (a JSON text with a repeated key).
    static JSONObject fromMembers(std::vector<value_type> members);

    iterator begin();
    iterator end();
    const_iterator begin() const;
    const_iterator end() const;
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    size_type size() const;
    bool empty() const;
    void clear();

    iterator find(std::string_view key);
    const_iterator find(std::string_view key) const;
    bool contains(std::string_view key) const;
    size_type count(std::string_view key) const { return contains(key) ? 1 : 0; }
    // The member under key; throws std::out_of_range when there is none.
    JSON& at(std::string_view key);
    const JSON& at(std::string_view key) const;
    // The member under key, made null first when there is none.
    JSON& operator[](std::string_view key);

    // Adds a member built from args unless key is taken; the bool tells whether it was added.
    template <class... Args>
    std::pair<iterator, bool> try_emplace(std::string key, Args&&... args);
    template <class Value>
    std::pair<iterator, bool> emplace(std::string key, Value&& value) {
        return try_emplace(std::move(key), std::forward<Value>(value));
    }
    std::pair<iterator, bool> insert(value_type member);
    template <class Value>
    std::pair<iterator, bool> insert_or_assign(std::string key, Value&& value);
    size_type erase(std::string_view key);
    iterator erase(const_iterator position);

    friend bool operator==(const JSONObject& a, const JSONObject& b);

private:
    // The reader fills objects in place (JSONReader.cpp).
    friend struct JSONBuilder;

    // The first member whose key is not less than key.
    iterator lowerBound(std::string_view key);
    // Puts the members in key order, keeping the last of equal keys.
    void sortMembers();

    std::vector<value_type> m_members;
};

// A free-form JSON value. Copies are independent; "no value" is an empty std::optional<JSON>,
// which is not the null kind.
class JSON {
public:
    using Array = std::vector<JSON>;
    using Object = JSONObject;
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
    JSON(const char* value) : m_storage(std::in_place_type<std::string>, value) {}
    JSON(std::string value) : m_storage(std::move(value)) {}
    JSON(std::string_view value) : m_storage(std::in_place_type<std::string>, value) {}
    JSON(Array value) : m_storage(std::move(value)) {}
    JSON(Object value) : m_storage(std::move(value)) {}

    // Literal helpers: JSON::object({{"a", 1}}), JSON::array({1, "x"}).
    static JSON object(std::initializer_list<Object::value_type> members = {}) { return JSON(Object(members)); }
    static JSON array(std::initializer_list<JSON> elements = {}) { return JSON(Array(elements)); }

    Kind kind() const { return static_cast<Kind>(m_storage.index()); }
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

    // The canonical text.
    std::string text() const;

    friend bool operator==(const JSON& a, const JSON& b) { return a.m_storage == b.m_storage; }

private:
    // The reader builds values in place, without a move per node (JSONReader.cpp).
    friend struct JSONBuilder;

    std::variant<bool, double, std::string, Array, Object, std::nullptr_t> m_storage;
};

// The members of JSONObject that need JSON complete.
template <class Iterator>
JSONObject::JSONObject(Iterator first, Iterator last) {
    for (; first != last; ++first)
        insert(value_type(*first));
}
inline JSONObject::iterator JSONObject::begin() { return m_members.begin(); }
inline JSONObject::iterator JSONObject::end() { return m_members.end(); }
inline JSONObject::const_iterator JSONObject::begin() const { return m_members.begin(); }
inline JSONObject::const_iterator JSONObject::end() const { return m_members.end(); }
inline JSONObject::size_type JSONObject::size() const { return m_members.size(); }
inline bool JSONObject::empty() const { return m_members.empty(); }
inline void JSONObject::clear() { m_members.clear(); }
inline bool JSONObject::contains(std::string_view key) const { return find(key) != end(); }
inline JSONObject::iterator JSONObject::erase(const_iterator position) { return m_members.erase(position); }

template <class... Args>
std::pair<JSONObject::iterator, bool> JSONObject::try_emplace(std::string key, Args&&... args) {
    auto position = lowerBound(key);
    if (position != m_members.end() && position->first == key)
        return {position, false};
    return {m_members.emplace(position, std::move(key), JSON(std::forward<Args>(args)...)), true};
}

template <class Value>
std::pair<JSONObject::iterator, bool> JSONObject::insert_or_assign(std::string key, Value&& value) {
    auto position = lowerBound(key);
    if (position != m_members.end() && position->first == key) {
        position->second = std::forward<Value>(value);
        return {position, false};
    }
    return {m_members.emplace(position, std::move(key), JSON(std::forward<Value>(value))), true};
}

// Appends the canonical text of value (RFC 8785, but a non-finite number is written as null).
void writeJSON(const JSON& value, std::string& out);
// The canonical text of value as UTF-8 bytes.
std::string encodeJSON(const JSON& value);
// The ECMAScript Number-to-String text of x; "null" when x is not finite.
std::string jsonNumberText(double x);
// Appends a string under the canonical string rule, quotes included.
void writeJSONString(std::string_view text, std::string& out);
// Parses UTF-8 JSON text with the one reader (JSONReader.h); none on any failure (not JSON, not
// UTF-8, empty, nesting deeper than 512 levels, a number beyond a double).
std::optional<JSON> parseJSON(std::string_view text);

}
