// RoleLibrary: the nine roles a project's team is made of, in the order they are offered. A role
// is named everywhere by its key; the library gives each key its title and a line on what it
// covers.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tessaront {

struct LibraryRole {
    std::string_view role;
    std::string_view title;
    std::string_view summary;

    friend bool operator==(const LibraryRole&, const LibraryRole&) = default;
};

inline constexpr std::array<LibraryRole, 9> roleLibrary{{
    {"analyst", "Analyst", "Metrics, funnel, anomalies"},
    {"researcher", "Researcher", "Market, competitors, users"},
    {"user-voice", "User voice", "Reviews, emails, tickets"},
    {"lifecycle", "Lifecycle", "Product emails and in-app hints"},
    {"content-seo", "Content and SEO", "Articles and search pages"},
    {"community", "Community", "Posts and replies"},
    {"developer", "Developer", "Code changes and pull requests"},
    {"pm", "PM", "Weekly plan and summary"},
    {"auditor", "Auditor", "Checks numbers and verdicts"},
}};

// The role's title; the key itself, unchanged, for a key the library does not have (the
// comparison is exact).
std::string roleTitle(std::string_view role);
// The role's summary; none for a key the library does not have.
std::optional<std::string_view> roleSummary(std::string_view role);

}
