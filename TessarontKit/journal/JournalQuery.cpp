#include "TessarontKit/journal/JournalQuery.h"

#include "contracts/RecordCoding.h"

#include <vector>

namespace tessaront {

namespace {

bool keptInQuery(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '-': case '.': case '_': case '!': case '$': case '\'': case '(': case ')':
    case '*': case ',': case ';': case '@':
        return true;
    default:
        return false;
    }
}

std::string encodedValue(std::string_view value) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (unsigned char c : value) {
        if (keptInQuery(c)) {
            out.push_back(char(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0xF]);
        }
    }
    return out;
}

}

const std::array<JournalTab, 3>& JournalTabs::all() {
    static const std::array<JournalTab, 3> tabs{JournalTab::all, JournalTab::runs, JournalTab::decisions};
    return tabs;
}

std::string_view JournalTabs::title(JournalTab tab) {
    switch (tab) {
    case JournalTab::all:
        return "All";
    case JournalTab::runs:
        return "Runs";
    case JournalTab::decisions:
        return "Decisions";
    }
    return "All";
}

std::optional<JournalTab> JournalTabs::fromTitle(std::string_view text) {
    for (auto tab : all())
        if (title(tab) == text)
            return tab;
    return std::nullopt;
}

std::optional<std::string_view> JournalTabs::kind(JournalTab tab) {
    switch (tab) {
    case JournalTab::all:
        return std::nullopt;
    case JournalTab::runs:
        return JournalKind::runs.rawValue();
    case JournalTab::decisions:
        return JournalKind::decisions.rawValue();
    }
    return std::nullopt;
}

std::string journalPath(const JournalFilter& filter, const std::optional<std::string>& before) {
    std::vector<std::string> parameters;
    if (auto kind = JournalTabs::kind(filter.kind))
        parameters.push_back("kind=" + std::string(*kind));
    if (filter.projectId)
        parameters.push_back("projectId=" + encodedValue(*filter.projectId));
    if (filter.role)
        parameters.push_back(std::string(journalRoleKey) + "=" + encodedValue(*filter.role));
    if (before)
        parameters.push_back("before=" + encodedValue(*before));
    std::string path = "/v1/journal";
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        path += i == 0 ? "?" : "&";
        path += parameters[i];
    }
    return path;
}

JournalPage JournalCalls::page(const ProjectRepository& repository, const JournalFilter& filter,
                               const std::optional<std::string>& before, const CancellationToken& cancel) {
    return decode<JournalPage>(repository.api().send("GET", journalPath(filter, before), std::nullopt, cancel));
}

}
