// JSONNullable: a value or an explicit null, the building block of partial-update fields.
#pragma once

#include <optional>
#include <utility>

namespace tessaront {

// Either a value or an explicit null. A partial-update field holds a std::optional of it, so
// that absent (leave unchanged), null (clear) and a value (set) are told apart.
template <typename T>
class JSONNullable {
public:
    using ValueType = T;

    // The explicit null.
    JSONNullable() = default;
    explicit JSONNullable(T value) : m_value(std::move(value)) {}

    static JSONNullable null() { return JSONNullable(); }
    // None gives null, a value gives that value: what a screen sends to set or clear a setting.
    static JSONNullable patch(std::optional<T> value) {
        if (!value)
            return null();
        return JSONNullable(std::move(*value));
    }

    bool isNull() const { return !m_value.has_value(); }
    // The held value; none for null.
    const std::optional<T>& value() const { return m_value; }

    friend bool operator==(const JSONNullable& a, const JSONNullable& b) { return a.m_value == b.m_value; }

private:
    std::optional<T> m_value;
};

}
