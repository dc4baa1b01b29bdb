// JournalModel: the one journal of the process, on the GUI thread: the entries loaded so far for
// the filter shown, page after page, the cursor of the next page, the selected entry and the
// last failure's words. A load whose list is no longer the one shown (the filter changed, the
// user signed out, a newer first page replaced the list its cursor came from) is dropped, so
// the list never mixes filters, accounts or stale pages.
#pragma once

#include "TessarontKit/app/ModelFrame.h"
#include "TessarontKit/journal/JournalEntries.h"
#include "TessarontKit/journal/JournalQuery.h"
#include "TessarontKit/projects/ProjectRepository.h"
#include "TessarontKit/service/ModelServices.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace tessaront {

struct JournalState {
    // None: nothing loaded for the filter yet; empty: loaded and empty. Each id once, in the
    // service's order.
    std::optional<JournalEntries> entries;
    // The cursor of the following page; none when the list is complete.
    std::optional<std::string> next;
    // A load of the list shown is under way.
    bool loading = false;
    // The words of the last failed load of the list shown; cleared when a load starts.
    std::optional<std::string> error;
    JournalFilter filter;
    std::optional<std::string> selected;
    // The frame's count of operations.
    WorkState work;

    // The loaded entry whose id is selected.
    std::optional<JournalEntry> selectedEntry() const;

    friend bool operator==(const JournalState&, const JournalState&) = default;
};

class JournalModel : public ModelFrame<JournalState>, public std::enable_shared_from_this<JournalModel> {
public:
    using State = JournalState;

    static std::shared_ptr<JournalModel> create(ProjectRepository repository, WorkContext context,
                                                std::function<void()> onSignedOut);
    // The journal of the main window, from the service graph's pieces.
    static std::shared_ptr<JournalModel> create(const ModelServices& services);

    // The first page (always starts, also while another load runs) or the following one (only
    // when there is a cursor and no load runs). done hears once the load ended or was skipped;
    // caller (one showing of a view) calls the load off when that showing ends first.
    void load(JournalPageWanted wanted, Done done = {}, CancellationToken caller = {});
    // A different filter empties the list and loads its first page; an equal one does nothing.
    void setFilter(JournalFilter filter);
    void select(std::optional<std::string> id);
    // Empties the journal (sign-out): every load started before is dropped.
    void reset() override;

private:
    JournalModel(ProjectRepository repository, WorkContext context, std::function<void()> onSignedOut);
    // Ends load id: whether it still belonged to the list shown.
    bool settle(State& next, std::uint64_t id);

    ProjectRepository m_repository;
    // Loads of the list shown that are under way; emptied when the list changes identity.
    std::set<std::uint64_t> m_current;
    // Those of them that continue the list from its cursor: a first page that lands ends them.
    std::set<std::uint64_t> m_following;
    std::uint64_t m_lastLoad = 0;
    // The ids of the entries listed, so a page adds only entries not listed yet.
    std::unordered_set<std::string> m_listed;
};

}
