/*
 * Hashes a JSONValue by mixing its kind and then its content into one seed, recursing through
 * arrays and objects. Values that compare equal must get equal hashes, so any change to operator==
 * has to be matched here.
 */
#include "contracts/JSONValue.h"

#include "contracts/RecordHashing.h"

namespace tessaront {

std::size_t hashValue(const JSONValue& value) {
    std::size_t seed = 0;
    // The kind goes in first, so false and 0 mix different marks, 1 and 2, before their content.
    coding::hashCombine(seed, static_cast<std::size_t>(value.kind()));
    switch (value.kind()) {
    case JSONValue::Kind::null:
        break;
    case JSONValue::Kind::boolean:
        coding::hashCombine(seed, *value.boolValue() ? 1 : 0);
        break;
    case JSONValue::Kind::number:
        coding::hashCombine(seed, coding::hashNumber(*value.numberValue()));
        break;
    case JSONValue::Kind::string:
        coding::hashCombine(seed, std::hash<std::string>{}(*value.stringValue()));
        break;
    case JSONValue::Kind::array:
        coding::hashCombine(seed, value.arrayValue()->size());
        for (const auto& element : *value.arrayValue())
            coding::hashCombine(seed, hashValue(element));
        break;
    case JSONValue::Kind::object: {
        // A sum of the entries' hashes does not depend on the order in which they are visited.
        std::size_t entries = 0;
        for (const auto& [key, member] : *value.objectValue()) {
            // Key and member are combined into one entry hash before summing, which keeps each
            // value tied to its key: swapping the values of two keys changes the entries. The
            // unsigned sum may wrap harmlessly.
            std::size_t entry = std::hash<std::string>{}(key);
            coding::hashCombine(entry, hashValue(member));
            entries += entry;
        }
        coding::hashCombine(seed, value.objectValue()->size());
        coding::hashCombine(seed, entries);
        break;
    }
    }
    return seed;
}

}
