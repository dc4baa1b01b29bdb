/*
 * Runs the weekly summary's loads and answers and folds their results into one state. A load is a
 * keyed read, and both a week switch and a stored answer outdate that key, so an older reply
 * cannot overwrite newer state. An answer marks its hypothesis as sending, then either puts the
 * stored record into the summary or leaves an error. Approving the form goes through the same
 * answer path and adds only the closing of the form.
 */
#include "TessarontKit/summary/SummaryModel.h"

#include "TessarontKit/projects/ProjectCalls.h"
#include "TessarontKit/summary/SummaryCalls.h"

#include <chrono>

namespace tessaront {

namespace {

// The chosen week's summary: its loads read it, a stored answer and a week switch outdate them.
constexpr ReadKey summaryData = "summary";

}

std::shared_ptr<SummaryModel> SummaryModel::create(ProjectRepository repository, WorkContext context,
                                                   std::function<void()> onSignedOut, WallClock clock) {
    return std::shared_ptr<SummaryModel>(
        new SummaryModel(std::move(repository), context, std::move(onSignedOut), std::move(clock)));
}

std::shared_ptr<SummaryModel> SummaryModel::create(const ModelServices& services) {
    return create(ProjectRepository(services.api), services.work, services.signedOut, services.clock);
}

SummaryModel::SummaryModel(ProjectRepository repository, WorkContext context, std::function<void()> onSignedOut,
                           WallClock clock)
    : ModelFrame(context, &ProjectCalls::failure, std::move(onSignedOut)), m_repository(std::move(repository)),
      m_clock(std::move(clock)) {}

void SummaryModel::load(Done done, CancellationToken caller) {
    // Once the scope is called off no work starts, but done still hears a default Ended, so a
    // caller waiting for it is not left hanging.
    if (scope().calledOff()) {
        if (done)
            done({});
        return;
    }
    // The range is fixed here from the chosen week's offset; a week chosen later does not alter a
    // request already made.
    auto [start, end] = SummaryText::weekRange(m_clock.now(), m_clock.zone(), state().week.offset);
    update([start = start](State& next) {
        next.start = start;
        next.loading = true;
        next.error.reset();
    });
    performRead(
        summaryData,
        [repository = m_repository, start = start, end = end](const CancellationToken& cancel) {
            // The work uses its own copies of the repository and the range and captures no this,
            // so it reads nothing of the model while it runs.
            return SummaryCalls::summary(repository, start, end, cancel);
        },
        [](State& next, WeeklySummary& summary) {
            next.loading = false;
            next.summary = std::move(summary);
        },
        [this, done = std::move(done)](const Ended& ended) {
            // A newer load of the week settles Loading… itself.
            if (!ended.superseded())
                update([&](State& next) {
                    // Reached after a failure too, where the summary is left as it was: a failed
                    // reload of the same week keeps the old figures beside the error.
                    next.loading = false;
                    if (ended.message)
                        next.error = ended.message;
                });
            if (done)
                done(ended);
        },
        Options::toCaller(std::move(caller)));
}

void SummaryModel::selectWeek(Week week) {
    if (week == state().week)
        return;
    // Outdated before the week changes, so a reply for the old week cannot land under the new one.
    // load() comes last because it reads the week from the state.
    outdate(summaryData);
    update([&](State& next) {
        next.week = week;
        next.summary.reset();
        // load() sets this again at once, but if it returns early because the scope is called off,
        // the state is not stuck in loading.
        next.loading = false;
    });
    load();
}

void SummaryModel::answer(const Hypothesis& hypothesis, HypothesisAnswer answer, Done done) {
    if (scope().calledOff()) {
        if (done)
            done({});
        return;
    }
    // A copy, since the callbacks run later and the caller's hypothesis may be gone by then.
    auto id = hypothesis.id;
    update([&](State& next) {
        next.sending.insert(id);
        next.formError.reset();
    });
    perform(
        [repository = m_repository, id, answer = std::move(answer)](const CancellationToken& cancel) {
            return SummaryCalls::answer(repository, id, answer, cancel);
        },
        [this, id](State& next, Hypothesis& answered) {
            // A load under way read the proposal before it was answered.
            outdate(summaryData);
            // Cleared before the early return below: with the week switched and its summary not
            // yet loaded there is nothing to replace, yet the hypothesis must stop being busy.
            next.sending.erase(id);
            if (!next.summary)
                return;
            for (auto& proposed : next.summary->proposed)
                if (proposed.id == answered.id)
                    proposed = answered;
        },
        [this, id, done = std::move(done)](const Ended& ended) {
            // The success step above does not run for a failure, so the busy mark is taken off
            // here. A superseded answer leaves the state alone.
            if (!ended.succeeded && !ended.superseded())
                update([&](State& next) {
                    next.sending.erase(id);
                    if (ended.message) {
                        // The same words go to two places: error for the summary, formError for
                        // the sheet.
                        next.error = ended.message;
                        next.formError = ended.message;
                    }
                });
            if (done)
                done(ended);
        },
        Options::toCaller());
}

void SummaryModel::openForm(const Hypothesis& hypothesis) {
    update([&](State& next) {
        next.form = HypothesisForm::from(hypothesis);
        next.formError.reset();
    });
}

void SummaryModel::editForm(HypothesisForm form) {
    update([&](State& next) {
        // Compared by id, so a late edit from a closed sheet neither reopens it nor overwrites
        // another hypothesis's form.
        if (next.form && next.form->hypothesis.id == form.hypothesis.id)
            next.form = std::move(form);
    });
}

void SummaryModel::closeForm() {
    update([](State& next) { next.form.reset(); });
}

void SummaryModel::approveForm(Done done) {
    // A copy of the form, so edits made while the answer is under way do not change what is sent.
    // After a failure the form stays open with its text, and answer() has set formError before
    // this callback runs.
    auto form = state().form;
    if (!form) {
        if (done)
            done({});
        return;
    }
    auto id = form->hypothesis.id;
    answer(form->hypothesis, form->answer(), [this, id, done = std::move(done)](const Ended& ended) {
        // Only the form this approval came from; the user may have opened another meanwhile.
        if (ended.succeeded)
            update([&](State& next) {
                if (next.form && next.form->hypothesis.id == id)
                    next.form.reset();
            });
        if (done)
            done(ended);
    });
}

void SummaryModel::reset() {
    State fresh;
    // start and formError are carried over into the fresh state; the next load overwrites start,
    // and the next answer or opened form clears formError.
    fresh.start = state().start;
    fresh.formError = state().formError;
    ModelFrame::reset(std::move(fresh));
}

}
