// The view's nodes turned into JSON values.
#include "TessarontRunner/schema/SchemaTree.h"

namespace tessaront::SchemaTree {

// Recursion is bounded: the reader refuses texts nested deeper than maxJSONDepth.
JSON jsonValue(const JSONNode& node)
{
    switch (node.kind()) {
    case JSONNode::Kind::null:
        return JSON(nullptr);
    case JSONNode::Kind::boolean:
        return JSON(node.boolean());
    case JSONNode::Kind::number:
        return JSON(node.number());
    case JSONNode::Kind::string:
        return JSON(node.string());
    case JSONNode::Kind::array: {
        const std::vector<JSONNode> elements = node.elements();
        JSON::Array array;
        array.reserve(elements.size());
        for (const JSONNode& element : elements)
            array.push_back(jsonValue(element));
        return JSON(std::move(array));
    }
    case JSONNode::Kind::object: {
        const auto members = node.members();
        std::vector<JSON::Object::value_type> converted;
        converted.reserve(members.size());
        for (const auto& [key, value] : members)
            converted.emplace_back(std::string(key), jsonValue(value));
        return JSON(JSON::Object::fromMembers(std::move(converted)));
    }
    }
    return JSON(nullptr);
}

}
