// The runner's JSON value and its object. The reader (JSONReader.cpp) and the canonical writer
// (JSONWriter.cpp) have files of their own.
#include "foundation/json/JSON.h"

#include <algorithm>
#include <stdexcept>

namespace tessaront {

// Goes through insert(), which refuses a key already present, so the first of equal keys stays.
JSONObject::JSONObject(std::initializer_list<value_type> members) {
    m_members.reserve(members.size());
    for (const auto& member : members)
        insert(member);
}

JSONObject JSONObject::fromMembers(std::vector<value_type> members) {
    JSONObject object;
    object.m_members = std::move(members);
    object.sortMembers();
    return object;
}

// Restores the invariant the binary search in lowerBound() relies on: keys strictly ascending,
// hence unique.
void JSONObject::sortMembers() {
    // Members often come with their keys strictly ascending already (a canonical text read
    // back): one pass tells, and there is nothing to sort or drop.
    auto strictlyBefore = [](const value_type& a, const value_type& b) { return a.first < b.first; };
    auto& members = m_members;
    // Looks for a neighbouring pair that is equal or descending; finding none means the members
    // are already in order.
    if (std::adjacent_find(members.begin(), members.end(), [&](const value_type& a, const value_type& b) {
            return !strictlyBefore(a, b);
        }) == members.end())
        return;
    // The sort must be stable: equal keys keep their arrival order, so the last of a run is the
    // one that came last.
    std::stable_sort(members.begin(), members.end(), strictlyBefore);
    // Keep the last of each run of equal keys.
    std::size_t kept = 0;
    // From b:1, a:2, b:3 the sort gives a:2, b:1, b:3; b:1 is skipped, b:3 moves into slot 1, and
    // the erase drops the tail.
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (i + 1 < members.size() && members[i + 1].first == members[i].first)
            continue;
        // Avoids moving a member onto itself, which could lose its contents.
        if (kept != i)
            members[kept] = std::move(members[i]);
        ++kept;
    }
    members.erase(members.begin() + static_cast<std::ptrdiff_t>(kept), members.end());
}

// Gives the place where key is or would be inserted, so callers must still compare the key found
// there.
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
    // The cast is only to share the lookup, which changes no member.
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

// A missing key is inserted as null, which moves later members; the reference lasts until the
// object next changes.
JSON& JSONObject::operator[](std::string_view key) {
    return try_emplace(std::string(key)).first->second;
}

// Inserting at the lower bound keeps the keys sorted. When the key is taken, the old value stays
// and the iterator points to it.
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
    // Since both sides are sorted, the order in which members were added does not affect equality.
    return a.m_members == b.m_members;
}

std::optional<JSON> JSON::member(std::string_view key) const {
    if (const JSON* found = find(key))
        return *found;
    return std::nullopt;
}

// A member whose value is JSON null still gives a non-null pointer; nullptr means there is no such
// member or this is not an object.
const JSON* JSON::find(std::string_view key) const {
    const Object* object = objectValue();
    if (!object)
        return nullptr;
    auto it = object->find(key);
    return it == object->end() ? nullptr : &it->second;
}

// An existing member is overwritten. On a value of another kind, such as a number or array, the
// old content is discarded first.
void JSON::set(std::string key, JSON value) {
    if (!objectValue())
        m_storage = Object{};
    objectValue()->insert_or_assign(std::move(key), std::move(value));
}

}
