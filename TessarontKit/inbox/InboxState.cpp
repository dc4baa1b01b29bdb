/*
 * Derives counts, titles and lists afresh from the escalations and projects, so nothing derived
 * has to be kept in step after a load or an answer. The counts and filters rest on isOpen and
 * isAnswered; an escalation with another status is listed under the all filter alone. Queries that
 * return escalations hand out copies. replace is the one method here that changes the state.
 */
#include "TessarontKit/inbox/InboxState.h"

#include "TessarontKit/inbox/InboxText.h"

#include <algorithm>

namespace tessaront {

namespace {

bool isOpen(const Escalation& escalation) { return escalation.status == EscalationStatus::open; }
bool isAnswered(const Escalation& escalation) { return escalation.status == EscalationStatus::answered; }

}

namespace InboxFilters {

const std::array<InboxFilter, 3>& all() {
    // Built at the first call and shared by reference from then on. A new filter has to be added
    // here as well as in title, or fromTitle cannot find it.
    static const std::array<InboxFilter, 3> filters{InboxFilter::needsYou, InboxFilter::answered, InboxFilter::all};
    return filters;
}

std::string_view title(InboxFilter filter) {
    switch (filter) {
    case InboxFilter::needsYou: return "Needs you";
    case InboxFilter::answered: return "Answered";
    case InboxFilter::all: return "All";
    }
    return {};
}

// Compares with title's own words, so a renamed tab needs no change here. The match is exact:
// "Answered" gives a filter, "answered" none.
std::optional<InboxFilter> fromTitle(std::string_view text) {
    for (auto filter : all())
        if (title(filter) == text)
            return filter;
    return std::nullopt;
}

}

std::int64_t InboxState::openCount() const { return std::count_if(escalations.begin(), escalations.end(), isOpen); }

std::string InboxState::needsYouTitle() const {
    auto count = openCount();
    if (count == 0)
        return "Nothing needs you";
    if (count == 1)
        return "1 decision needs you";
    return std::to_string(count) + " decisions need you";
}

std::vector<Escalation> InboxState::filtered() const {
    std::vector<Escalation> shown;
    std::copy_if(escalations.begin(), escalations.end(), std::back_inserter(shown),
                 [this](const Escalation& escalation) { return lists(escalation); });
    return shown;
}

// An escalation whose status goes from open to answered leaves needsYou as soon as replace stores
// it, with no change of the filter.
bool InboxState::lists(const Escalation& escalation) const {
    return filter == InboxFilter::all || (filter == InboxFilter::needsYou && isOpen(escalation)) ||
           (filter == InboxFilter::answered && isAnswered(escalation));
}

std::vector<Escalation> InboxState::openEscalations() const {
    std::vector<Escalation> open;
    std::copy_if(escalations.begin(), escalations.end(), std::back_inserter(open), isOpen);
    return open;
}

std::optional<Escalation> InboxState::escalation(std::string_view id) const {
    auto found = std::find_if(escalations.begin(), escalations.end(), [&](const Escalation& e) { return e.id == id; });
    if (found == escalations.end())
        return std::nullopt;
    return *found;
}

std::map<std::string, std::string> InboxState::projectNames() const {
    std::map<std::string, std::string> names;
    for (const auto& project : projects)
        names.emplace(project.id, project.name); // emplace keeps the first of two equal ids
    return names;
}

std::string InboxState::source(const Escalation& escalation) const {
    auto found = std::find_if(projects.begin(), projects.end(),
                              [&](const Project& project) { return project.id == escalation.projectId; });
    // The end test comes first because found may not be dereferenced there. A project "p1" that is
    // not listed shows as "p1" after the dot.
    const auto& project = found == projects.end() ? escalation.projectId : found->name;
    return InboxText::roleLabel(escalation.role) + " \u00b7 " + project;
}

std::int64_t InboxState::projectOpenCount(std::string_view projectId) const {
    return std::count_if(escalations.begin(), escalations.end(),
                         [&](const Escalation& e) { return isOpen(e) && e.projectId == projectId; });
}

void InboxState::replace(const Escalation& answered) {
    // Every match is replaced, not just the first: of two records with one id, the second would
    // otherwise still count as open.
    auto listed = [&](const Escalation& escalation) { return escalation.id == answered.id; };
    // Only a list that holds the escalation is made this state's own.
    if (std::any_of(escalations.begin(), escalations.end(), listed))
        for (auto& escalation : escalations.edit())
            if (listed(escalation))
                escalation = answered;
    // Runs even when no listed escalation has the id, as InboxModel::answer sends nothing for an
    // id that is still in sending.
    sending.erase(answered.id);
}

}
