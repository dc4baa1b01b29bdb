// SchemaTree: read-only access to a schema document held either as the runner's JSON value or as
// the JSON reader's view of its text, so that tools are read from both the same way. Read from
// the view, only the members a tool takes ever become JSON values; the rest of a document (its
// components, responses, unrelated types) is looked at by the reader alone.
#pragma once

#include "foundation/json/JSON.h"
#include "foundation/json/JSONReader.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaront::SchemaTree {

// The JSON value of a node of the view, as parseJSON builds it from the same text.
JSON jsonValue(const JSONNode& node);

// Over the runner's JSON value. A node is a pointer into the value, null when absent.
struct ValueTree {
    using Node = const JSON*;
    // A node kept past the Object it was found in.
    using Held = const JSON*;
    static Held hold(Node node) { return node; }
    static Node node(const Held& held) { return held; }

    // The members of a node; none (false) when the node is absent or no object.
    class Object {
    public:
        explicit Object(Node node) : m_object(node ? node->objectValue() : nullptr) {}
        explicit operator bool() const { return m_object != nullptr; }
        bool empty() const { return m_object->empty(); }
        Node find(std::string_view key) const
        {
            auto found = m_object->find(key);
            return found == m_object->end() ? nullptr : &found->second;
        }
        // visit(key, node) for each member in byte order of the keys.
        template <class Visit>
        void forEach(Visit visit) const
        {
            for (const auto& [key, value] : *m_object)
                visit(std::string_view(key), &value);
        }

    private:
        const JSON::Object* m_object;
    };

    // Whether the node is an array; visit(node) for each of its elements.
    template <class Visit>
    static bool forEachElement(Node node, Visit visit)
    {
        const JSON::Array* array = node ? node->arrayValue() : nullptr;
        if (!array)
            return false;
        for (const JSON& element : *array)
            visit(&element);
        return true;
    }
    static bool isArray(Node node) { return node && node->arrayValue(); }
    static std::optional<std::string_view> text(Node node)
    {
        const std::string* text = node ? node->stringValue() : nullptr;
        return text ? std::optional<std::string_view>(*text) : std::nullopt;
    }
    static bool isTrue(Node node) { return node && node->boolValue() && *node->boolValue(); }
    static JSON value(Node node) { return *node; }
};

// Over the reader's view of a text. A node points into an Object or an element list that the
// caller keeps while it uses the node; null when absent.
struct ViewTree {
    using Node = const JSONNode*;
    using Held = std::optional<JSONNode>;
    static Held hold(Node node) { return node ? Held(*node) : std::nullopt; }
    static Node node(const Held& held) { return held ? &*held : nullptr; }

    class Object {
    public:
        explicit Object(Node node)
        {
            if (node && node->kind() == JSONNode::Kind::object) {
                m_members = node->members();
                m_isObject = true;
            }
        }
        explicit operator bool() const { return m_isObject; }
        bool empty() const { return m_members.empty(); }
        Node find(std::string_view key) const
        {
            // The members come sorted by key, each key once.
            auto found = std::lower_bound(m_members.begin(), m_members.end(), key,
                                          [](const auto& member, std::string_view wanted) { return member.first < wanted; });
            return found != m_members.end() && found->first == key ? &found->second : nullptr;
        }
        template <class Visit>
        void forEach(Visit visit) const
        {
            for (const auto& [key, value] : m_members)
                visit(key, &value);
        }

    private:
        std::vector<std::pair<std::string_view, JSONNode>> m_members;
        bool m_isObject = false;
    };

    template <class Visit>
    static bool forEachElement(Node node, Visit visit)
    {
        if (!isArray(node))
            return false;
        const std::vector<JSONNode> elements = node->elements();
        for (const JSONNode& element : elements)
            visit(&element);
        return true;
    }
    static bool isArray(Node node) { return node && node->kind() == JSONNode::Kind::array; }
    static std::optional<std::string_view> text(Node node)
    {
        return node && node->kind() == JSONNode::Kind::string ? std::optional<std::string_view>(node->string())
                                                             : std::nullopt;
    }
    static bool isTrue(Node node) { return node && node->kind() == JSONNode::Kind::boolean && node->boolean(); }
    static JSON value(Node node) { return jsonValue(*node); }
};

}
