// SummaryModel: the one weekly summary of the process, on the GUI thread: the chosen week and its
// summary, the hypotheses whose answer is on its way, and the open edit form. Loads are the
// frame's keyed reads: only the latest applies, and one that started before the week changed, or
// before an answer was stored, is dropped (so an answered proposal never comes back as proposed);
// a load or answer that ends after a sign-out is dropped too. A late answer acts on the summary
// shown when it ends and never closes the form of another hypothesis.
#pragma once

#include "TessarontKit/app/ModelFrame.h"
#include "TessarontKit/projects/ProjectRepository.h"
#include "TessarontKit/service/ModelServices.h"
#include "TessarontKit/service/WallClock.h"
#include "TessarontKit/summary/HypothesisForm.h"
#include "TessarontKit/summary/SummaryWeek.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace tessaront {

struct SummaryState {
    // The chosen week's summary; none while nothing is loaded for it.
    std::optional<WeeklySummary> summary;
    bool loading = false;
    // The words of the last failed load or answer.
    std::optional<std::string> error;
    // Hypotheses whose answer is on its way.
    std::set<std::string> sending;
    // The first instant of the week the latest load asked for.
    std::optional<Instant> start;
    Week week;
    std::optional<HypothesisForm> form;
    // The words of the last failed answer, for the sheet.
    std::optional<std::string> formError;
    WorkState work;

    bool busy(const std::string& hypothesisId) const { return sending.contains(hypothesisId); }

    friend bool operator==(const SummaryState&, const SummaryState&) = default;
};

class SummaryModel : public ModelFrame<SummaryState>, public std::enable_shared_from_this<SummaryModel> {
public:
    using State = SummaryState;

    // clock: where the current week is read, in its zone.
    static std::shared_ptr<SummaryModel> create(ProjectRepository repository, WorkContext context,
                                                std::function<void()> onSignedOut, WallClock clock = {});
    // The summary of the main window, from the service graph's pieces.
    static std::shared_ptr<SummaryModel> create(const ModelServices& services);

    // Loads the chosen week; done hears how it ended.
    void load(Done done = {}, CancellationToken caller = {});
    // Another week empties the summary and loads it; the chosen one does nothing.
    void selectWeek(Week week);
    // Sends the answer; done hears whether the service took it.
    void answer(const Hypothesis& hypothesis, HypothesisAnswer answer, Done done = {});
    void openForm(const Hypothesis& hypothesis);
    // The sheet's edits; ignored unless that hypothesis's form is the open one.
    void editForm(HypothesisForm form);
    void closeForm();
    // Approves the open form with its fields; closes it on success, when it is still the open one.
    void approveForm(Done done = {});
    // Sign-out: empties the summary, closes the form; answers and loads started before are dropped.
    void reset() override;

private:
    SummaryModel(ProjectRepository repository, WorkContext context, std::function<void()> onSignedOut, WallClock clock);

    ProjectRepository m_repository;
    WallClock m_clock;
};

}
