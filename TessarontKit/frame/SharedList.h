// SharedList: a list inside a model's state that the copies of the state share until one of them
// changes it. The frame copies the state at each update and compares it at each store; with
// thousands of records in a plain vector each of those was a copy and a comparison of every
// record, several times a minute while the person only looks. A change copies the items first
// (copy on write); two lists that share their items are equal without looking at them.
// A list read from the service also keeps the digest of the bytes it was decoded from, so that a
// read of the very same bytes need not decode or compare them again; any other change of the
// items forgets it.
// Not synchronised: like the state it lives in, one list is used by one thread at a time.
#pragma once

#include "foundation/crypto/SHA256.h"

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tessaront {

template <typename T>
class SharedList {
public:
    using value_type = T;
    using size_type = std::size_t;
    using const_iterator = typename std::vector<T>::const_iterator;
    using iterator = const_iterator;
    using const_reference = const T&;
    using reference = const T&;

    SharedList() = default;
    // Implicit, so that a state is still built from a plain list.
    SharedList(std::vector<T> items) { assign(std::move(items)); }
    SharedList(std::initializer_list<T> items) : SharedList(std::vector<T>(items)) {}

    const std::vector<T>& items() const { return m_items ? *m_items : none(); }
    const_iterator begin() const { return items().begin(); }
    const_iterator end() const { return items().end(); }
    size_type size() const { return items().size(); }
    bool empty() const { return items().empty(); }
    const T& operator[](size_type index) const { return items()[index]; }
    const T& front() const { return items().front(); }
    const T& back() const { return items().back(); }

    // The items to change, this list's own from now on: copied first when another list shares them.
    // They are no longer what they were read from.
    std::vector<T>& edit() {
        m_origin.reset();
        if (!m_items)
            m_items = std::make_shared<std::vector<T>>();
        else if (m_items.use_count() > 1)
            m_items = std::make_shared<std::vector<T>>(*m_items);
        return *m_items;
    }
    void push_back(T item) { edit().push_back(std::move(item)); }

    // Takes items, unless they equal the ones held: then the held ones stay, still shared with
    // every earlier copy. Whether the list changed. No bytes are known to hold the items now.
    bool assign(std::vector<T> items) { return assign(std::move(items), std::nullopt); }
    // The same for items decoded from bytes whose digest is origin, which the list keeps either way.
    bool assign(std::vector<T> items, std::optional<SHA256Digest> origin) {
        m_origin = origin;
        if (items == this->items())
            return false;
        m_items = items.empty() ? nullptr : std::make_shared<std::vector<T>>(std::move(items));
        return true;
    }
    // The digest of the bytes the items were decoded from; none when they were not read so, or
    // were changed since.
    const std::optional<SHA256Digest>& origin() const { return m_origin; }
    // Whether both lists share their items (a list with none shares with every other such).
    bool shares(const SharedList& other) const { return m_items == other.m_items; }

    friend bool operator==(const SharedList& a, const SharedList& b) { return a.shares(b) || a.items() == b.items(); }
    friend bool operator==(const SharedList& a, const std::vector<T>& b) { return a.items() == b; }

private:
    static const std::vector<T>& none() {
        static const std::vector<T> items;
        return items;
    }

    std::shared_ptr<std::vector<T>> m_items; // none: no items
    std::optional<SHA256Digest> m_origin;     // not part of the list's value: equality ignores it
};

}
