/*
 * Keeps pages behind shared pointers and finds an entry by position through the running totals in
 * m_ends, which grows in step with m_pages.
 */
#include "TessarontKit/journal/JournalEntries.h"

#include <algorithm>

namespace tessaront {

const JournalEntry& JournalEntries::operator[](std::size_t index) const {
    // With m_ends {3, 5}, index 3 gives page 1, start 3 and so entry 0 there; index must be below
    // size().
    auto page = std::size_t(std::upper_bound(m_ends.begin(), m_ends.end(), index) - m_ends.begin());
    auto start = page == 0 ? 0 : m_ends[page - 1];
    return (*m_pages[page])[index - start];
}

void JournalEntries::append(Page page) {
    // An empty page would break the iterator, which expects a first entry in each page it steps
    // onto.
    if (page.empty())
        return;
    auto end = size() + page.size();
    m_pages.push_back(std::make_shared<const Page>(std::move(page)));
    m_ends.push_back(end);
}

const JournalEntry* JournalEntries::find(std::string_view id) const {
    for (const auto& page : m_pages)
        for (const auto& entry : *page)
            if (entry.id == id)
                return &entry;
    return nullptr;
}

std::vector<JournalEntry> JournalEntries::toVector() const { return {begin(), end()}; }

bool operator==(const JournalEntries& a, const JournalEntries& b) {
    if (a.m_ends != b.m_ends)
        return false;
    for (std::size_t i = 0; i < a.m_pages.size(); ++i)
        if (a.m_pages[i] != b.m_pages[i] && !(*a.m_pages[i] == *b.m_pages[i]))
            return false;
    return true;
}

}
