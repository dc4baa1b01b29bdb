// JournalEntries: the loaded entries of the journal as a list of shared, immutable pages, so a
// list of thousands grows by a page without being copied: the model's state is copied and
// compared on every change, and equal pages compare by identity first.
#pragma once

#include "contracts/JournalRecords.h"

#include <cstddef>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

namespace tessaront {

class JournalEntries {
public:
    using Page = std::vector<JournalEntry>;

    JournalEntries() = default;
    explicit JournalEntries(Page page) { append(std::move(page)); }

    std::size_t size() const { return m_ends.empty() ? 0 : m_ends.back(); }
    bool empty() const { return size() == 0; }
    const JournalEntry& operator[](std::size_t index) const;
    // Adds a page behind the others (an empty one adds nothing).
    void append(Page page);
    // The first entry with this id.
    const JournalEntry* find(std::string_view id) const;
    const std::vector<std::shared_ptr<const Page>>& pages() const { return m_pages; }
    std::vector<JournalEntry> toVector() const;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = JournalEntry;
        using difference_type = std::ptrdiff_t;
        using pointer = const JournalEntry*;
        using reference = const JournalEntry&;

        const_iterator() = default;
        const_iterator(const JournalEntries* list, std::size_t page, std::size_t index)
            : m_list(list), m_page(page), m_index(index) {}
        reference operator*() const { return (*m_list->m_pages[m_page])[m_index]; }
        pointer operator->() const { return &**this; }
        const_iterator& operator++() {
            if (++m_index == m_list->m_pages[m_page]->size()) {
                ++m_page;
                m_index = 0;
            }
            return *this;
        }
        const_iterator operator++(int) {
            auto before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.m_page == b.m_page && a.m_index == b.m_index;
        }

    private:
        const JournalEntries* m_list = nullptr;
        std::size_t m_page = 0;
        std::size_t m_index = 0;
    };

    const_iterator begin() const { return {this, 0, 0}; }
    const_iterator end() const { return {this, m_pages.size(), 0}; }

    friend bool operator==(const JournalEntries& a, const JournalEntries& b);

private:
    std::vector<std::shared_ptr<const Page>> m_pages;
    std::vector<std::size_t> m_ends; // the count of entries up to the end of each page
};

}
