// Conversions between JSONValue and JSON.
#include "contracts/JSONConversion.h"

namespace tessaront {

// Copies the tree depth first: arrays and objects call back into this function for their elements,
// so recursion goes as deep as the nesting. Each case dereferences only the view that matches the
// kind just tested, since the other views are null.
JSON toJSON(const JSONValue& value) {
    switch (value.kind()) {
    case JSONValue::Kind::null:
        return JSON(nullptr);
    case JSONValue::Kind::boolean:
        return JSON(*value.boolValue());
    case JSONValue::Kind::number:
        return JSON(*value.numberValue());
    case JSONValue::Kind::string:
        return JSON(*value.stringValue());
    case JSONValue::Kind::array: {
        JSON::Array array;
        array.reserve(value.arrayValue()->size());
        for (const auto& element : *value.arrayValue())
            array.push_back(toJSON(element));
        return JSON(std::move(array));
    }
    case JSONValue::Kind::object: {
        // Members are gathered in a vector first and handed over in one call. They arrive in
        // ascending key order, because JSONValue::Object is a std::map.
        std::vector<JSON::Object::value_type> members;
        members.reserve(value.objectValue()->size());
        for (const auto& [key, member] : *value.objectValue())
            members.emplace_back(key, toJSON(member));
        return JSON(JSON::Object::fromMembers(std::move(members)));
    }
    }
    // Reached only if the kind matches none of the cases above.
    return JSON();
}

// The reverse of toJSON, with the same recursion and the same pairing of kind and view.
JSONValue toJSONValue(const JSON& value) {
    switch (value.kind()) {
    case JSON::Kind::null:
        return JSONValue(nullptr);
    case JSON::Kind::boolean:
        return JSONValue(*value.boolValue());
    case JSON::Kind::number:
        return JSONValue(*value.numberValue());
    case JSON::Kind::string:
        return JSONValue(*value.stringValue());
    case JSON::Kind::array: {
        JSONValue::Array array;
        array.reserve(value.arrayValue()->size());
        for (const auto& element : *value.arrayValue())
            array.push_back(toJSONValue(element));
        return JSONValue(std::move(array));
    }
    case JSON::Kind::object: {
        // The map sorts by key, so the source order of members is not kept: b, a comes out as a,
        // b. If a key came twice, emplace would keep the first.
        JSONValue::Object object;
        for (const auto& [key, member] : *value.objectValue())
            object.emplace(key, toJSONValue(member));
        return JSONValue(std::move(object));
    }
    }
    return JSONValue();
}

}
