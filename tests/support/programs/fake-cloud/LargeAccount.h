// LargeAccount: the sample account grown to the size of a busy team, for the benchmarks of the
// whole application: 2,000 open escalations across seven projects, a journal of 10,000 entries
// served in pages of 50, Harbor Books with 50 roles and four connections (GitHub's REST API with
// its 1,234 tools, read from GitHub's own OpenAPI document, beside three small ones), the
// activity of every role, and 200 computers once this one is connected. Everything is made as
// wire records, counted back from the moment it is made, and is the same on every run.
#pragma once

#include "SampleData.h"

#include <chrono>
#include <filesystem>

namespace tessaront::sample {

inline constexpr std::size_t largeEscalations = 2000;
inline constexpr std::size_t largeJournal = 10000;
inline constexpr std::size_t largeJournalPage = 50;
inline constexpr std::size_t largeRoles = 50;
inline constexpr std::size_t largeComputers = 200; // this computer among them

// Grows account (the sample account made at now) in place. githubDocument is GitHub's REST
// OpenAPI document (JSON); throws when it cannot be read or holds no tools.
void enlarge(Account& account, std::chrono::system_clock::time_point now, const std::filesystem::path& githubDocument);

}
