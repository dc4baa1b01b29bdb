// UniqueNames: names handed out so that no two are the same: a base name as it is while it is
// free, else the first free of its numbered candidates. Tool names of a document, reported tool
// names and the guard's server names are all made unique this way.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace tessaront {

// Each base remembers the suffix its last search stopped at, so n names that share one base take
// about n tries in all, not n²/2. Skipping the suffixes below it changes nothing: each of them was
// found taken, and a taken name stays taken.
class UniqueNames {
public:
    // The candidate for a base and a suffix of 2 or more.
    using Candidate = std::function<std::string(const std::string& base, std::size_t suffix)>;

    // base, "_" and the suffix in decimal.
    static std::string appended(const std::string& base, std::size_t suffix);

    explicit UniqueNames(Candidate candidate = &appended);

    // Marks name as taken without handing it out.
    void reserve(const std::string& name);
    bool contains(std::string_view name) const;
    // base while it is free, else the first free candidate from suffix 2 on; the name is taken.
    std::string take(const std::string& base);
    // The names take() has looked at so far, bases and candidates.
    std::size_t tries() const { return m_tries; }

private:
    Candidate m_candidate;
    std::set<std::string, std::less<>> m_taken;
    std::map<std::string, std::size_t, std::less<>> m_nextSuffix;
    std::size_t m_tries = 0;
};

}
