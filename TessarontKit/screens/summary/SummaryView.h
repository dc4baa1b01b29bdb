// SummaryView: the main window's weekly summary: the week's title and header line with the week
// menu, one card per project metric, the hypotheses proposed for the week with Approve, Edit and
// Reject, the results of hypotheses and the auditor's notes; Edit opens the hypothesis sheet. It
// draws the summary model's state, keeps its cards by id, and turns each control into a call of
// the model.
#pragma once

#include "TessarontKit/app/Observable.h"
#include "TessarontKit/screens/controls/SheetBinding.h"
#include "TessarontKit/service/WallClock.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QGridLayout;
class QLabel;
class QVBoxLayout;

namespace tessaront {

class HypothesisSheet;
class MenuButton;
class SummaryModel;
class SectionLabel;
struct PageContext;

namespace summary_detail {
class MetricCard;
class HypothesisCard;
}

class SummaryView : public QWidget {
public:
    // context outlives the view; its clock's zone is the one titles and dates are written in.
    SummaryView(std::shared_ptr<SummaryModel> model, PageContext& context, QWidget* parent = nullptr);
    ~SummaryView() override;

    QLabel* title() const { return m_title; }
    MenuButton* weekMenu() const { return m_weeks; }
    HypothesisSheet* sheet() const;
    summary_detail::HypothesisCard* card(const std::string& hypothesisId) const;
    summary_detail::MetricCard* metric(const std::string& projectId) const;

    // What showing the screen starts: a load (the application), or nothing (the gallery and the
    // tests of a seeded state).
    enum class WhenShown { load, nothing };
    void setWhenShown(WhenShown whenShown) { m_whenShown = whenShown; }

private:
    void render();
    void renderMetrics();
    void renderProposals();
    void renderResults();
    void renderSheet();
    SheetHost::Sheet makeSheet();
    const date::time_zone& zone() const { return m_clock.zone(); }

    std::shared_ptr<SummaryModel> m_model;
    const WallClock& m_clock;
    QLabel* m_title = nullptr;
    QLabel* m_headerLine = nullptr;
    MenuButton* m_weeks = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_errorLine = nullptr;
    QWidget* m_body = nullptr;
    QGridLayout* m_metricGrid = nullptr;
    std::vector<std::pair<std::string, summary_detail::MetricCard*>> m_metrics;
    QVBoxLayout* m_proposalList = nullptr;
    QLabel* m_noProposals = nullptr;
    std::vector<std::pair<std::string, summary_detail::HypothesisCard*>> m_proposals;
    SectionLabel* m_resultsLabel = nullptr;
    QLabel* m_noResults = nullptr;
    QWidget* m_resultsCard = nullptr;
    QVBoxLayout* m_resultRows = nullptr;
    QVBoxLayout* m_notes = nullptr;
    std::string m_resultsShown; // what the results and notes were built from
    // The hypothesis sheet, shown while the model holds a form, one presentation per hypothesis.
    SheetBinding<std::string> m_sheet;
    WhenShown m_whenShown = WhenShown::load;
    std::vector<Subscription> m_subscriptions;
};

}
