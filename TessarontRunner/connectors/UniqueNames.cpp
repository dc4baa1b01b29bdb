/*
 * Hands out unique names by inserting into one set of taken names, which reserve() and take() both
 * fill, so a name that must stay unchanged has to be reserved before take() could give it away.
 */
#include "TessarontRunner/connectors/UniqueNames.h"

#include <utility>

namespace tessaront {

std::string UniqueNames::appended(const std::string& base, std::size_t suffix)
{
    return base + "_" + std::to_string(suffix);
}

UniqueNames::UniqueNames(Candidate candidate) : m_candidate(std::move(candidate)) {}

void UniqueNames::reserve(const std::string& name)
{
    m_taken.insert(name);
}

bool UniqueNames::contains(std::string_view name) const
{
    return m_taken.contains(name);
}

std::string UniqueNames::take(const std::string& base)
{
    ++m_tries;
    if (m_taken.insert(base).second)
        return base;
    auto [next, fresh] = m_nextSuffix.try_emplace(base, 2);
    for (std::size_t suffix = next->second;; ++suffix) {
        ++m_tries;
        std::string name = m_candidate(base, suffix);
        if (m_taken.insert(name).second) {
            // After take("a") twice, "a_2" is out and 3 is stored here.
            next->second = suffix + 1;
            return name;
        }
    }
}

}
