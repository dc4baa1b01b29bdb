/*
 * Loads the journal page by page and keeps an answer only while it belongs to the list shown.
 * load() gives every request an id in m_current, and in m_following too when it continues from a
 * cursor; whatever replaces the list removes those ids, and an answer whose id is gone changes
 * nothing. m_listed mirrors the ids of the entries, so the two must be emptied together.
 */
#include "TessarontKit/journal/JournalModel.h"

#include "TessarontKit/journal/JournalCalls.h"
#include "TessarontKit/projects/ProjectCalls.h"

#include <unordered_set>

namespace tessaront {

namespace {

// Moves out of page only the entries whose id is new, also within the page itself: with a listed
// already, a page of a, b, b adds one b.
void appendUnseen(JournalEntries& list, std::unordered_set<std::string>& listed, std::vector<JournalEntry>& page) {
    JournalEntries::Page fresh;
    fresh.reserve(page.size());
    for (auto& entry : page)
        if (listed.insert(entry.id).second)
            fresh.push_back(std::move(entry));
    list.append(std::move(fresh));
}

}

std::optional<JournalEntry> JournalState::selectedEntry() const {
    if (!entries || !selected)
        return std::nullopt;
    if (const auto* entry = entries->find(*selected))
        return *entry;
    return std::nullopt;
}

std::shared_ptr<JournalModel> JournalModel::create(ProjectRepository repository, WorkContext context,
                                                   std::function<void()> onSignedOut) {
    return std::shared_ptr<JournalModel>(new JournalModel(std::move(repository), context, std::move(onSignedOut)));
}

std::shared_ptr<JournalModel> JournalModel::create(const ModelServices& services) {
    return create(ProjectRepository(services.api), services.work, services.signedOut);
}

JournalModel::JournalModel(ProjectRepository repository, WorkContext context, std::function<void()> onSignedOut)
    : ModelFrame(context, &ProjectCalls::failure, std::move(onSignedOut)), m_repository(std::move(repository)) {}

// False means the list changed identity since load id started. loading stays true while another
// current load runs.
bool JournalModel::settle(State& next, std::uint64_t id) {
    m_following.erase(id);
    bool current = m_current.erase(id) > 0;
    next.loading = !m_current.empty();
    return current;
}

void JournalModel::load(JournalPageWanted wanted, Done done, CancellationToken caller) {
    bool following = wanted == JournalPageWanted::following;
    // A skipped load still calls done, with a default Ended, so a caller waiting for the end is
    // released.
    if (scope().calledOff() || (following && (!state().next || state().loading))) {
        if (done)
            done({});
        return;
    }
    // Copied now, because the filter and the cursor may change before the answer arrives.
    auto filter = state().filter;
    auto cursor = following ? state().next : std::nullopt;
    auto id = ++m_lastLoad;
    m_current.insert(id);
    if (following)
        m_following.insert(id);
    update([](State& next) {
        next.loading = true;
        next.error.reset();
    });
    // Loads tell their own end: a dropped load must not touch the error of the list shown.
    auto options = Options::toCaller(std::move(caller));
    perform(
        [repository = m_repository, filter, cursor](const CancellationToken& cancel) {
            return JournalCalls::page(repository, filter, cursor, cancel);
        },
        [this, id, following, cursor](State& next, JournalPage& page) {
            if (!settle(next, id))
                return;
            if (following) {
                // A refresh that ended meanwhile replaced the list this cursor continued.
                if (next.next != cursor || !next.entries)
                    return;
                appendUnseen(*next.entries, m_listed, page.entries);
            } else {
                // A following page under way continues the list this page replaces.
                for (auto stale : m_following)
                    m_current.erase(stale);
                m_following.clear();
                // settle() still counted the stale following loads, so loading is worked out again
                // without them.
                next.loading = !m_current.empty();
                m_listed.clear();
                JournalEntries fresh;
                appendUnseen(fresh, m_listed, page.entries);
                next.entries = std::move(fresh);
            }
            // A page without a cursor completes the list: the next following load is then skipped.
            next.next = std::move(page.next);
        },
        [this, id, done = std::move(done)](const Ended& ended) {
            if (!ended.succeeded) {
                // Still in m_current only when this load belongs to the list shown.
                if (m_current.contains(id))
                    update([&](State& next) {
                        // A failure without a message ends the load but puts no words into error.
                        if (settle(next, id) && ended.message)
                            next.error = ended.message;
                    });
            }
            if (done)
                done(ended);
        },
        options);
}

void JournalModel::setFilter(JournalFilter filter) {
    if (filter == state().filter)
        return;
    // Loads under way lose their ids first, so an answer for the old filter can't land in the new
    // list.
    m_current.clear();
    m_following.clear();
    m_listed.clear();
    update([&](State& next) {
        next.filter = std::move(filter);
        next.entries.reset();
        next.next.reset();
        next.loading = false;
    });
    load(JournalPageWanted::first);
}

void JournalModel::select(std::optional<std::string> id) {
    update([&](State& next) { next.selected = std::move(id); });
}

// m_lastLoad keeps counting: ids are not reused, so a late answer from before the reset can't
// match a load started after it.
void JournalModel::reset() {
    m_current.clear();
    m_following.clear();
    m_listed.clear();
    ModelFrame::reset();
}

}
