// OpenEnumeration: the shared shape of every open string enumeration of the wire records.
#pragma once

#include <algorithm>
#include <compare>
#include <concepts>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tessaront {

// A string value with named constants for its known values. Every string is a valid value, so
// a value the service adds later passes through unchanged. Derived supplies `knownValues`, the
// known raw values in their fixed order, and its named constants.
template <typename Derived>
class OpenEnumeration {
public:
    // The empty string: a valid value that is not known.
    OpenEnumeration() = default;
    // Making a value never fails; the text is kept exactly, without trimming or case changes.
    explicit OpenEnumeration(std::string rawValue) : m_rawValue(std::move(rawValue)) {}

    const std::string& rawValue() const noexcept { return m_rawValue; }
    // The text that describes the value, which is the raw value itself.
    const std::string& description() const noexcept { return m_rawValue; }

    // True when the raw value is one of allCases(), compared exactly and case-sensitively.
    bool isKnown() const {
        return std::find(Derived::knownValues.begin(), Derived::knownValues.end(), m_rawValue) !=
               Derived::knownValues.end();
    }

    // The known values in their fixed order.
    static const std::vector<Derived>& allCases() {
        static const std::vector<Derived> cases = [] {
            std::vector<Derived> values;
            for (auto raw : Derived::knownValues)
                values.emplace_back(std::string(raw));
            return values;
        }();
        return cases;
    }

    // Equal by raw value, known or not; values of different enumerations do not compare.
    friend bool operator==(const OpenEnumeration& a, const OpenEnumeration& b) { return a.m_rawValue == b.m_rawValue; }
    // An order by raw value, so that values can key ordered containers.
    friend std::strong_ordering operator<=>(const OpenEnumeration& a, const OpenEnumeration& b) {
        return a.m_rawValue <=> b.m_rawValue;
    }

private:
    std::string m_rawValue;
};

// Satisfied by every open enumeration of the wire records.
template <typename T>
concept WireEnumeration = std::derived_from<T, OpenEnumeration<T>>;

}

// Hashing by raw value, consistent with equality.
template <typename T>
    requires tessaront::WireEnumeration<T>
struct std::hash<T> {
    std::size_t operator()(const T& value) const noexcept { return std::hash<std::string>{}(value.rawValue()); }
};
