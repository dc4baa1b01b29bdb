#include "TessarontKit/summary/SummaryModel.h"

#include "TessarontKit/projects/ProjectCalls.h"
#include "TessarontKit/summary/SummaryCalls.h"

#include <chrono>

namespace tessaront {

namespace {

const ModelFrame<SummaryState>::Options toCaller{Lane::brief, FailureShown::toCaller};

}

SummaryClock SummaryClock::system() {
    return {[] { return std::chrono::system_clock::now(); }, []() -> const date::time_zone& { return currentTimeZone(); }};
}

std::shared_ptr<SummaryModel> SummaryModel::create(ProjectRepository repository, WorkContext context,
                                                   std::function<void()> onSignedOut, SummaryClock clock) {
    return std::shared_ptr<SummaryModel>(
        new SummaryModel(std::move(repository), context, std::move(onSignedOut), std::move(clock)));
}

SummaryModel::SummaryModel(ProjectRepository repository, WorkContext context, std::function<void()> onSignedOut,
                           SummaryClock clock)
    : ModelFrame(context, &ProjectCalls::failure, std::move(onSignedOut)), m_repository(std::move(repository)),
      m_clock(std::move(clock)) {}

void SummaryModel::load(std::function<void()> done, CancellationToken caller) {
    if (scope().calledOff()) {
        if (done)
            done();
        return;
    }
    auto [start, end] = SummaryText::weekRange(m_clock.now(), m_clock.zone(), state().week.offset);
    auto id = ++m_lastLoad;
    m_current.insert(id);
    update([start = start](State& next) {
        next.start = start;
        next.loading = true;
        next.error.reset();
    });
    Options options = toCaller;
    options.caller = std::move(caller);
    auto settle = [this, id](State& next) {
        bool current = m_current.erase(id) > 0;
        next.loading = !m_current.empty();
        return current;
    };
    perform(
        [repository = m_repository, start = start, end = end](const CancellationToken& cancel) {
            return SummaryCalls::summary(repository, start, end, cancel);
        },
        [settle](State& next, WeeklySummary& summary) {
            if (settle(next))
                next.summary = std::move(summary);
        },
        [this, id, settle, done = std::move(done)](const Ended& ended) {
            if (!ended.succeeded && m_current.contains(id))
                update([&](State& next) {
                    if (settle(next) && ended.message)
                        next.error = ended.message;
                });
            if (done)
                done();
        },
        options);
}

void SummaryModel::selectWeek(Week week) {
    if (week == state().week)
        return;
    m_current.clear();
    update([&](State& next) {
        next.week = week;
        next.summary.reset();
        next.loading = false;
    });
    load();
}

void SummaryModel::answer(const Hypothesis& hypothesis, HypothesisAnswer answer, std::function<void(bool)> done) {
    if (scope().calledOff()) {
        if (done)
            done(false);
        return;
    }
    auto id = hypothesis.id;
    update([&](State& next) {
        next.sending.insert(id);
        next.formError.reset();
    });
    auto started = generation();
    perform(
        [repository = m_repository, id, answer = std::move(answer)](const CancellationToken& cancel) {
            return SummaryCalls::answer(repository, id, answer, cancel);
        },
        [id](State& next, Hypothesis& answered) {
            next.sending.erase(id);
            if (!next.summary)
                return;
            for (auto& proposed : next.summary->proposed)
                if (proposed.id == answered.id)
                    proposed = answered;
        },
        [this, id, started, done = std::move(done)](const Ended& ended) {
            if (!ended.succeeded && started == generation())
                update([&](State& next) {
                    next.sending.erase(id);
                    if (ended.message) {
                        next.error = ended.message;
                        next.formError = ended.message;
                    }
                });
            if (done)
                done(ended.succeeded);
        },
        toCaller);
}

void SummaryModel::openForm(const Hypothesis& hypothesis) {
    update([&](State& next) {
        next.form = HypothesisForm::from(hypothesis);
        next.formError.reset();
    });
}

void SummaryModel::editForm(HypothesisForm form) {
    update([&](State& next) {
        if (next.form && next.form->hypothesis.id == form.hypothesis.id)
            next.form = std::move(form);
    });
}

void SummaryModel::closeForm() {
    update([](State& next) { next.form.reset(); });
}

void SummaryModel::approveForm(std::function<void(bool)> done) {
    auto form = state().form;
    if (!form) {
        if (done)
            done(false);
        return;
    }
    auto id = form->hypothesis.id;
    answer(form->hypothesis, form->answer(), [this, id, done = std::move(done)](bool accepted) {
        // Only the form this approval came from; the user may have opened another meanwhile.
        if (accepted)
            update([&](State& next) {
                if (next.form && next.form->hypothesis.id == id)
                    next.form.reset();
            });
        if (done)
            done(accepted);
    });
}

void SummaryModel::reset() {
    m_current.clear();
    State fresh;
    fresh.start = state().start;
    fresh.formError = state().formError;
    ModelFrame::reset(std::move(fresh));
}

}
