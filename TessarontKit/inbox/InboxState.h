// InboxState: the one value the inbox model publishes (the account's escalations and projects,
// the roles' live activity, the filter tab, the loads under way, the inbox's message and the
// escalations whose answer is on its way) with the questions every screen that shows escalations
// asks of it. Values; every query is a pass over the lists.
#pragma once

#include "TessarontKit/frame/ModelFrame.h"
#include "TessarontKit/frame/SharedList.h"
#include "contracts/ActivityRecords.h"
#include "contracts/EscalationRecords.h"
#include "contracts/ProjectRecords.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tessaront {

// The inbox's tabs, in the order they show.
enum class InboxFilter { needsYou, answered, all };

namespace InboxFilters {
const std::array<InboxFilter, 3>& all();
// "Needs you", "Answered", "All": the tab's label and its identity.
std::string_view title(InboxFilter filter);
// The filter whose title is exactly text; none otherwise.
std::optional<InboxFilter> fromTitle(std::string_view text);
}

struct InboxState {
    // In the service's order; never sorted here. Shared by the copies of the state: there may be
    // thousands.
    SharedList<Escalation> escalations;
    SharedList<Project> projects; // each with its connectors and their tools
    // The roles of the last activity answer.
    std::vector<RoleActivity> activity;
    InboxFilter filter = InboxFilter::needsYou;
    // Loads of escalations and projects under way.
    std::int64_t loads = 0;
    // Ids of escalations whose answer is under way: shown busy, never sent twice at once.
    std::set<std::string> sending;
    // The frame's count of operations and the inbox's message (work.error), cleared by the
    // next successful load.
    WorkState work;
    // The failure of an action that outlived its page (Run now, then Back), for the message lines
    // of the inbox and the project list; a successful load that started after it clears it.
    std::optional<std::string> notice;

    InboxState() = default;
    InboxState(std::vector<Escalation> escalations, std::vector<Project> projects, InboxFilter filter = InboxFilter::needsYou)
        : escalations(std::move(escalations)), projects(std::move(projects)), filter(filter) {}

    bool loading() const { return loads > 0; }
    // The inbox's message; none when there is nothing to say.
    const std::optional<std::string>& error() const { return work.error; }

    // Escalations whose status is exactly "open".
    std::int64_t openCount() const;
    // "Nothing needs you", "1 decision needs you", "<n> decisions need you".
    std::string needsYouTitle() const;
    // The escalations under the current filter, in list order.
    std::vector<Escalation> filtered() const;
    // Whether escalation is listed under the current filter.
    bool lists(const Escalation& escalation) const;
    // The open escalations in list order, whatever the filter.
    std::vector<Escalation> openEscalations() const;
    // The first escalation with this id, whatever the filter.
    std::optional<Escalation> escalation(std::string_view id) const;
    // Project names by id; of two projects with one id the first one's name.
    std::map<std::string, std::string> projectNames() const;
    // "<Role> · <project name>", the project id when the project is not listed.
    std::string source(const Escalation& escalation) const;
    // The open escalations of one project.
    std::int64_t projectOpenCount(std::string_view projectId) const;
    // Puts escalation in the place of every listed escalation with its id (adds none) and takes
    // its id out of sending.
    void replace(const Escalation& escalation);

    friend bool operator==(const InboxState&, const InboxState&) = default;
};

}
