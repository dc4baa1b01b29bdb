#include "TessarontKit/inbox/InboxModel.h"

#include "TessarontKit/inbox/InboxText.h"

#include <algorithm>

namespace tessaront {

namespace {

// The escalations and projects: the loads read them, a stored answer outdates the loads under way.
constexpr ReadKey inboxData = "inbox";

// Stores what a read brought into list; whether the list changed. Bytes the list was decoded from
// brought nothing new. Should the list no longer come from them (a preview seeded between), it
// stays as it is, and the next read, knowing no bytes of it, decodes again.
template <typename T>
bool store(SharedList<T>& list, ListRead<T>& read) {
    if (!read.items)
        return false;
    return list.assign(std::move(*read.items), read.digest);
}

}

std::shared_ptr<InboxModel> InboxModel::create(InboxRepository repository, WorkContext context,
                                               std::function<void()> onSignedOut) {
    return std::shared_ptr<InboxModel>(new InboxModel(std::move(repository), context, std::move(onSignedOut)));
}

InboxModel::InboxModel(InboxRepository repository, WorkContext context, std::function<void()> onSignedOut)
    : ModelFrame(context, &InboxText::failure, std::move(onSignedOut)), m_repository(std::move(repository)) {}

void InboxModel::load(Done done, CancellationToken caller) {
    if (scope().calledOff())
        return;
    update([](State& next) {
        ++next.loads;
        next.work.error.reset();
    });
    auto told = m_told;
    Options options;
    options.caller = std::move(caller);
    options.read = inboxData;
    // Answers of the very bytes the lists were decoded from are neither decoded nor compared
    // again. A list changed here forgets its bytes, and an answer stored meanwhile outdates this load.
    performBoth([repository = m_repository, known = state().escalations.origin()](const CancellationToken& cancel) {
                    return repository.escalations(known, cancel);
                },
                [repository = m_repository, known = state().projects.origin()](const CancellationToken& cancel) {
                    return repository.projects(known, cancel);
                },
                [this, told](State& next, ListRead<Escalation>& escalations, ListRead<Project>& projects) {
                    // Both kept when unchanged: the lists every copy of the state shares stay.
                    bool changed = store(next.escalations, escalations);
                    m_loadChanged = store(next.projects, projects) || changed;
                    --next.loads;
                    if (told == m_told)
                        next.notice.reset();
                },
                [this, started = generation(), done = std::move(done)](const Ended& ended) mutable {
                    if (!ended.succeeded || ended.read != ReadEnd::current) {
                        // A reset between emptied the count already.
                        if (started == generation())
                            update([](State& next) { --next.loads; });
                        if (done)
                            done(ended);
                        return;
                    }
                    m_fresh = true;
                    m_staleAt.cancel();
                    m_staleAt = scope().after(freshFor, [this] { m_fresh = false; });
                    m_loads.notify();
                    refreshActivity(std::move(done));
                },
                std::move(options));
}

void InboxModel::refreshActivity(Done done) {
    // Every failure is dropped here, a signed-out one too: the watch must not sign anyone out
    // behind the loads' back, and the activity shown stays as it was.
    perform(
        [repository = m_repository](const CancellationToken& cancel) -> std::optional<Activity> {
            try {
                return repository.activity(cancel);
            } catch (...) {
                return std::nullopt;
            }
        },
        [](State& next, std::optional<Activity>& activity) {
            if (activity)
                next.activity = std::move(activity->roles);
        },
        std::move(done), Options::toCaller());
}

std::chrono::milliseconds InboxModel::activityPeriod() const {
    const auto& roles = state().activity;
    bool busy = std::any_of(roles.begin(), roles.end(), [](const RoleActivity& role) {
        return role.state == RoleState::running || role.state == RoleState::queued;
    });
    return busy ? busyPeriod : quietPeriod;
}

void InboxModel::watchActivity(WorkScope& showing) {
    std::weak_ptr<InboxModel> weak = weak_from_this();
    showing.every(
        [weak] {
            auto self = weak.lock();
            return self ? self->activityPeriod() : std::chrono::milliseconds(quietPeriod);
        },
        [weak](std::function<void()> again) {
            if (auto self = weak.lock())
                self->refreshActivity([again](const Ended&) { again(); });
        });
}

void InboxModel::answer(const std::string& escalationId, EscalationAnswer answer, Done done) {
    auto finish = [&done](Ended end) {
        if (done)
            done(end);
    };
    if (auto problem = InboxText::answerProblem(answer))
        return finish({false, problem});
    // Another answer for it is under way, or the scope was called off: nothing sent, nothing to say.
    if (state().sending.contains(escalationId) || scope().calledOff())
        return finish({});
    update([&](State& next) { next.sending.insert(escalationId); });
    perform(
        [repository = m_repository, escalationId, answer = std::move(answer)](const CancellationToken& cancel) {
            return repository.answer(escalationId, answer, cancel);
        },
        [this, escalationId](State& next, Escalation& answered) {
            // A load under way read the escalation before it was answered.
            outdate(inboxData);
            next.replace(answered);
            next.sending.erase(escalationId); // also when the answer names another id
        },
        [this, escalationId, done = std::move(done)](const Ended& ended) {
            // A reset between emptied the list already.
            if (!ended.succeeded && !ended.superseded())
                update([&](State& next) { next.sending.erase(escalationId); });
            if (done)
                done(ended);
        },
        Options::toCaller());
}

void InboxModel::tell(std::string message) {
    ++m_told;
    update([&](State& next) { next.notice = std::move(message); });
}

void InboxModel::setFilter(InboxFilter filter) {
    update([filter](State& next) { next.filter = filter; });
}

void InboxModel::reset() {
    m_fresh = false;
    m_staleAt.cancel();
    ModelFrame::reset();
}

}
