#include "TessarontKit/inbox/InboxModel.h"

#include "TessarontKit/inbox/InboxText.h"

#include <algorithm>

namespace tessaront {

namespace {

// Answers and the activity tell their callers, never the inbox's message.
const ModelFrame<InboxState>::Options toCaller{Lane::brief, FailureShown::toCaller};

}

std::shared_ptr<InboxModel> InboxModel::create(InboxRepository repository, WorkContext context,
                                               std::function<void()> onSignedOut) {
    return std::shared_ptr<InboxModel>(new InboxModel(std::move(repository), context, std::move(onSignedOut)));
}

InboxModel::InboxModel(InboxRepository repository, WorkContext context, std::function<void()> onSignedOut)
    : ModelFrame(context, &InboxText::failure, std::move(onSignedOut)), m_repository(std::move(repository)) {}

void InboxModel::load(std::function<void()> done, CancellationToken caller) {
    if (scope().calledOff())
        return;
    auto started = generation();
    update([](State& next) {
        ++next.loads;
        next.work.error.reset();
    });
    Options options;
    options.caller = std::move(caller);
    performBoth([repository = m_repository](const CancellationToken& cancel) { return repository.escalations(cancel); },
                [repository = m_repository](const CancellationToken& cancel) { return repository.projects(cancel); },
                [](State& next, std::vector<Escalation>& escalations, std::vector<Project>& projects) {
                    next.escalations = std::move(escalations);
                    next.projects = std::move(projects);
                    --next.loads;
                },
                [this, started, done = std::move(done)](const Ended& ended) mutable {
                    if (!ended.succeeded) {
                        // A reset between emptied the count already.
                        if (started == generation())
                            update([](State& next) { --next.loads; });
                        if (done)
                            done();
                        return;
                    }
                    m_fresh = true;
                    m_staleAt.cancel();
                    m_staleAt = scope().after(freshFor, [this] { m_fresh = false; });
                    m_loads.notify();
                    refreshActivity(std::move(done));
                },
                options);
}

void InboxModel::refreshActivity(std::function<void()> done) {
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
        [done = std::move(done)](const Ended&) {
            if (done)
                done();
        },
        toCaller);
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
                self->refreshActivity(std::move(again));
        });
}

void InboxModel::answer(const std::string& escalationId, EscalationAnswer answer, std::function<void(AnswerEnd)> done) {
    auto finish = [&done](AnswerEnd end) {
        if (done)
            done(std::move(end));
    };
    if (auto problem = InboxText::answerProblem(answer))
        return finish({AnswerEnd::Kind::refused, problem});
    if (state().sending.contains(escalationId))
        return finish({AnswerEnd::Kind::busy, std::nullopt});
    if (scope().calledOff())
        return finish({});
    update([&](State& next) { next.sending.insert(escalationId); });
    auto started = generation();
    perform(
        [repository = m_repository, escalationId, answer = std::move(answer)](const CancellationToken& cancel) {
            return repository.answer(escalationId, answer, cancel);
        },
        [escalationId](State& next, Escalation& answered) {
            next.replace(answered);
            next.sending.erase(escalationId); // also when the answer names another id
        },
        [this, started, escalationId, done = std::move(done)](const Ended& ended) {
            AnswerEnd end;
            if (ended.succeeded) {
                end.kind = AnswerEnd::Kind::sent;
            } else {
                if (started == generation())
                    update([&](State& next) { next.sending.erase(escalationId); });
                if (ended.message)
                    end = {AnswerEnd::Kind::failed, ended.message};
            }
            if (done)
                done(std::move(end));
        },
        toCaller);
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
