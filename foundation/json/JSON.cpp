// The runner's JSON value and its object, and parsing through nlohmann's event interface.
#include "foundation/json/JSON.h"


#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace tessaront {

namespace {

constexpr std::size_t maxDepth = 512;

// Builds JSON values from nlohmann's parse events, refusing nesting past maxDepth.
class Builder {
public:
    using json = nlohmann::json;

    bool null() { return add(JSON(nullptr)); }
    bool boolean(bool value) { return add(JSON(value)); }
    bool number_integer(json::number_integer_t value) { return add(JSON(static_cast<double>(value))); }
    bool number_unsigned(json::number_unsigned_t value) { return add(JSON(static_cast<double>(value))); }
    bool number_float(json::number_float_t value, const json::string_t&) { return add(JSON(value)); }
    bool string(json::string_t& value) { return add(JSON(std::move(value))); }
    bool binary(json::binary_t&) { return false; }
    bool start_object(std::size_t) { return open(true); }
    bool key(json::string_t& value) {
        m_frames.back().key = std::move(value);
        return true;
    }
    bool end_object() {
        Frame& top = m_frames.back();
        JSON done(JSON::Object::fromMembers(std::move(top.members)));
        m_frames.pop_back();
        return add(std::move(done));
    }
    bool start_array(std::size_t) { return open(false); }
    bool end_array() {
        JSON done(std::move(m_frames.back().elements));
        m_frames.pop_back();
        return add(std::move(done));
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    std::optional<JSON> take() { return std::move(m_result); }

private:
    // An open array or object; an object's members are sorted once, when it closes.
    struct Frame {
        bool object;
        JSON::Array elements;
        std::vector<JSON::Object::value_type> members;
        std::string key;
    };

    bool open(bool object) {
        if (m_frames.size() >= maxDepth)
            return false;
        m_frames.push_back({object, {}, {}, {}});
        return true;
    }
    bool add(JSON value) {
        if (m_frames.empty()) {
            m_result = std::move(value);
            return true;
        }
        Frame& top = m_frames.back();
        if (top.object)
            top.members.emplace_back(std::move(top.key), std::move(value));
        else
            top.elements.push_back(std::move(value));
        return true;
    }

    std::vector<Frame> m_frames;
    std::optional<JSON> m_result;
};

}

JSONObject::JSONObject(std::initializer_list<value_type> members) {
    m_members.reserve(members.size());
    for (const auto& member : members)
        insert(member);
}

JSONObject JSONObject::fromMembers(std::vector<value_type> members) {
    JSONObject object;
    auto byKey = [](const value_type& a, const value_type& b) { return a.first < b.first; };
    if (!std::is_sorted(members.begin(), members.end(), byKey))
        std::stable_sort(members.begin(), members.end(), byKey);
    // Keep the last of each run of equal keys.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (i + 1 < members.size() && members[i + 1].first == members[i].first)
            continue;
        if (kept != i)
            members[kept] = std::move(members[i]);
        ++kept;
    }
    members.erase(members.begin() + static_cast<std::ptrdiff_t>(kept), members.end());
    object.m_members = std::move(members);
    return object;
}

JSONObject::iterator JSONObject::lowerBound(std::string_view key) {
    // Members are often added in key order: check the end first.
    if (m_members.empty() || std::string_view(m_members.back().first) < key)
        return m_members.end();
    return std::lower_bound(m_members.begin(), m_members.end(), key,
                            [](const value_type& member, std::string_view k) { return std::string_view(member.first) < k; });
}

JSONObject::iterator JSONObject::find(std::string_view key) {
    auto position = lowerBound(key);
    return position != m_members.end() && position->first == key ? position : m_members.end();
}

JSONObject::const_iterator JSONObject::find(std::string_view key) const {
    return const_cast<JSONObject*>(this)->find(key);
}

JSON& JSONObject::at(std::string_view key) {
    auto position = find(key);
    if (position == m_members.end())
        throw std::out_of_range("JSON object has no such member");
    return position->second;
}

const JSON& JSONObject::at(std::string_view key) const {
    return const_cast<JSONObject*>(this)->at(key);
}

JSON& JSONObject::operator[](std::string_view key) {
    return try_emplace(std::string(key)).first->second;
}

std::pair<JSONObject::iterator, bool> JSONObject::insert(value_type member) {
    auto position = lowerBound(member.first);
    if (position != m_members.end() && position->first == member.first)
        return {position, false};
    return {m_members.insert(position, std::move(member)), true};
}

JSONObject::size_type JSONObject::erase(std::string_view key) {
    auto position = find(key);
    if (position == m_members.end())
        return 0;
    m_members.erase(position);
    return 1;
}

bool operator==(const JSONObject& a, const JSONObject& b) {
    return a.m_members == b.m_members;
}

std::optional<JSON> JSON::member(std::string_view key) const {
    if (const JSON* found = find(key))
        return *found;
    return std::nullopt;
}

const JSON* JSON::find(std::string_view key) const {
    const Object* object = objectValue();
    if (!object)
        return nullptr;
    auto it = object->find(key);
    return it == object->end() ? nullptr : &it->second;
}

void JSON::set(std::string key, JSON value) {
    if (!objectValue())
        m_storage = Object{};
    objectValue()->insert_or_assign(std::move(key), std::move(value));
}

std::optional<JSON> parseJSON(std::string_view text) {
    Builder builder;
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json, true);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!ok)
        return std::nullopt;
    return builder.take();
}

}
