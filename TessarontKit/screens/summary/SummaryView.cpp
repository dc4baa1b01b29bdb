/*
 * Shows one week's summary from SummaryModel: metric cards, proposed hypotheses, results with
 * notes, and the sheet that edits a hypothesis. The constructor builds the fixed frame of labels
 * and layouts once, then subscribes to the model; a change it reports runs render(), which fills
 * that frame from the model's state. The handlers for clicks, week choices and sheet edits call
 * the model and leave the widgets to render(). Cards are kept by id between renders, while results
 * are rebuilt when their encoded text differs. The list methods read state.summary unchecked, so
 * render() calls them just when it is set.
 */
#include "TessarontKit/screens/summary/SummaryView.h"

#include "TessarontKit/app/FrameText.h"
#include "TessarontKit/journal/JournalText.h"
#include "TessarontKit/screens/controls/Card.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Lucide.h"
#include "TessarontKit/screens/controls/MenuButton.h"
#include "TessarontKit/screens/controls/PageContext.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/SectionLabel.h"
#include "TessarontKit/screens/controls/Shapes.h"
#include "TessarontKit/screens/controls/Spacing.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/controls/TessarontButton.h"
#include "TessarontKit/screens/controls/ViewShowing.h"
#include "TessarontKit/screens/summary/HypothesisSheet.h"
#include "TessarontKit/summary/SummaryModel.h"
#include "TessarontKit/summary/SummaryText.h"
#include "contracts/RecordCoding.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <fmt/format.h>

namespace tessaront {

namespace {

QString qt(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

QColor toneColour(DeltaTone tone) {
    switch (tone) {
    case DeltaTone::up: return Palette::success();
    case DeltaTone::down: return Palette::danger();
    case DeltaTone::flat: return Palette::secondaryText();
    }
    return Palette::secondaryText();
}

// The fixed size policy keeps the pill at the size of its text, so in a title row the spare width
// goes to the title. The colour is written into the style sheet as text when the pill is made.
QLabel* tagPill(const QString& tag, QWidget* parent) {
    auto* pill = Styling::label(tag, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::no, parent);
    pill->setContentsMargins(Insets::sides(Space::pt8, Space::pt3));
    pill->setAutoFillBackground(false);
    pill->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: %2px; }").arg(Palette::sidebar().name()).arg(Radius::small));
    pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return pill;
}

// Empties a layout together with what it holds. takeAt(0) hands over the first item and the rest
// move up, so the loop ends when it returns null. Deleting an item does not delete its widget,
// hence the separate deleteLater(). A nested layout is emptied before it is deleted, since its
// widgets would otherwise stay on their parent; a spacer has neither widget nor layout and is just
// deleted.
void clear(QLayout* layout) {
    while (auto* item = layout->takeAt(0)) {
        if (auto* widget = item->widget())
            widget->deleteLater();
        else if (auto* inner = item->layout())
            clear(inner);
        delete item;
    }
}

// A note row: the warning icon and the auditor's line on a faint warning tint.
class NoteRow : public QWidget {
public:
    NoteRow(const QString& text, QWidget* parent) : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(Insets::all(Space::pt14));
        row->setSpacing(Space::pt10);
        auto* icon = new QLabel(this);
        icon->setPixmap(LucideIcons::image(Lucide::triangleAlert, 16, Palette::warning(), devicePixelRatioF()));
        icon->setFixedSize(16, 16);
        row->addWidget(icon, 0, Qt::AlignTop);
        row->addWidget(Styling::label(text, Fonts::callout(), Palette::text(), Styling::Wrap::yes, this), 1);
        setAccessibleName(text);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), Radius::panel, Radius::panel);
        painter.fillPath(shape, Palette::withOpacity(Palette::warning(), 0.14));
    }
};

}

namespace summary_detail {

// One project's metric: its name, the value with its change, and the metric's label.
class MetricCard : public Card {
public:
    explicit MetricCard(QWidget* parent) : Card(parent) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(Insets::all(Space::pt16 + Border::width));
        column->setSpacing(Space::pt6);
        m_name = Styling::label({}, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::no, this);
        column->addWidget(m_name);
        auto* values = new QHBoxLayout;
        values->setSpacing(Space::pt8);
        m_value = Styling::label({}, Fonts::pageTitle(), Palette::text(), Styling::Wrap::no, this);
        m_delta = Styling::label({}, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::no, this);
        values->addWidget(m_value, 0, Qt::AlignBottom);
        values->addWidget(m_delta, 0, Qt::AlignBottom);
        values->addStretch(1);
        column->addLayout(values);
        m_label = Styling::label({}, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::yes, this);
        column->addWidget(m_label);
        column->addStretch(1);
    }
    // Refills all four labels, so a card reused from an earlier render keeps nothing of the old
    // metric. A metric without a change has its delta label emptied as well as hidden, so delta()
    // does not give out old text.
    void set(const ProjectMetric& metric) {
        Styling::setLabelText(*m_name, qt(metric.projectName));
        Styling::setLabelText(*m_value, qt(SummaryText::valueText(metric)));
        auto delta = SummaryText::deltaText(metric);
        m_delta->setVisible(delta.has_value());
        Styling::setLabelText(*m_delta, delta ? qt(*delta) : QString());
        Styling::setLabelColour(*m_delta, toneColour(SummaryText::deltaTone(metric)));
        Styling::setLabelText(*m_label, qt(metric.label));
        setAccessibleName(qt(SummaryText::metricName(metric)));
    }
    QLabel* delta() const { return m_delta; }

private:
    QLabel* m_name = nullptr;
    QLabel* m_value = nullptr;
    QLabel* m_delta = nullptr;
    QLabel* m_label = nullptr;
};

// One proposed hypothesis: its tag and title, what it measures, and Approve, Edit and Reject
// while it is proposed, else how it was answered.
class HypothesisCard : public Card {
public:
    struct Actions {
        // All three are called unchecked on a click, and an empty std::function throws, so whoever
        // makes a card has to fill every one.
        std::function<void(const Hypothesis&)> approve, edit, reject;
    };
    HypothesisCard(Actions actions, QWidget* parent) : Card(parent), m_actions(std::move(actions)) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(Insets::all(Space::pt16 + Border::width));
        column->setSpacing(Space::pt10);
        auto* titleRow = new QHBoxLayout;
        titleRow->setSpacing(Space::pt8);
        m_tag = tagPill({}, this);
        titleRow->addWidget(m_tag, 0, Qt::AlignVCenter);
        m_title = Styling::label({}, Fonts::bodyMedium(), Palette::text(), Styling::Wrap::yes, this);
        titleRow->addWidget(m_title, 1);
        column->addLayout(titleRow);
        m_line = Styling::label({}, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::yes, this);
        column->addWidget(m_line);
        m_actionRow = new QWidget(this);
        auto* buttons = new QHBoxLayout(m_actionRow);
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(Space::pt8);
        m_approve = new TessarontButton(Styling::text(SummaryText::approve), ButtonKind::primary, ButtonSize::small, ButtonWidth::hug, m_actionRow);
        m_approve->setIcon(LucideIcons::icon(Lucide::check, 13, Palette::onAccent()));
        m_approve->setIconSize(QSize(13, 13));
        m_edit = new TessarontButton(Styling::text(SummaryText::edit), ButtonKind::secondary, ButtonSize::small, ButtonWidth::hug, m_actionRow);
        m_reject = new TessarontButton(Styling::text(SummaryText::reject), ButtonKind::quiet, ButtonSize::small, ButtonWidth::hug, m_actionRow);
        buttons->addWidget(m_approve);
        buttons->addWidget(m_edit);
        buttons->addWidget(m_reject);
        buttons->addStretch(1);
        column->addWidget(m_actionRow);
        m_answered = Styling::label({}, Fonts::captionMedium(), Palette::secondaryText(), Styling::Wrap::no, this);
        column->addWidget(m_answered);
        // The handlers read m_hypothesis at the moment of the click, so they pass on what the
        // latest set() stored and not what the card was first made for.
        connect(m_approve, &QAbstractButton::clicked, this, [this] { m_actions.approve(m_hypothesis); });
        connect(m_edit, &QAbstractButton::clicked, this, [this] { m_actions.edit(m_hypothesis); });
        connect(m_reject, &QAbstractButton::clicked, this, [this] { m_actions.reject(m_hypothesis); });
    }
    // The status picks one of two faces: proposed shows the button row, any other status hides it
    // and shows the answered label. busy disables the row, and with it all three buttons, and
    // changes the label of Approve until a later set() with busy false puts both back.
    void set(const Hypothesis& hypothesis, bool busy) {
        m_hypothesis = hypothesis;
        auto tag = SummaryText::hypothesisTag(hypothesis.number);
        Styling::setLabelText(*m_tag, qt(tag));
        Styling::setLabelText(*m_title, qt(hypothesis.title));
        auto line = SummaryText::hypothesisLine(hypothesis, SummaryLayout::wide);
        Styling::setLabelText(*m_line, qt(line));
        m_line->setVisible(!line.empty());
        bool proposed = hypothesis.status == HypothesisStatus::proposed;
        m_actionRow->setVisible(proposed);
        m_actionRow->setEnabled(!busy);
        m_approve->setLabel(busy ? Styling::text(FrameText::sending) : Styling::text(SummaryText::approve));
        m_answered->setVisible(!proposed);
        Styling::setLabelText(*m_answered, qt(SummaryText::answeredLabel(hypothesis)));
        Styling::setLabelColour(*m_answered, toneColour(SummaryText::resultTone(hypothesis)));
        setAccessibleName(qt(tag + " " + hypothesis.title));
    }
    TessarontButton* approve() const { return m_approve; }
    TessarontButton* edit() const { return m_edit; }
    TessarontButton* reject() const { return m_reject; }
    QLabel* answered() const { return m_answered; }
    QWidget* actionRow() const { return m_actionRow; }

private:
    Actions m_actions;
    Hypothesis m_hypothesis;
    QLabel* m_tag = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_line = nullptr;
    QWidget* m_actionRow = nullptr;
    TessarontButton* m_approve = nullptr;
    TessarontButton* m_edit = nullptr;
    TessarontButton* m_reject = nullptr;
    QLabel* m_answered = nullptr;
};

}

using summary_detail::HypothesisCard;
using summary_detail::MetricCard;

SummaryView::SummaryView(std::shared_ptr<SummaryModel> model, PageContext& context, QWidget* parent)
    : QWidget(parent), m_model(std::move(model)), m_clock(context.clock),
      m_sheet(context.sheets, [this](const std::string&) { return makeSheet(); },
              [this](const std::string& id) {
                  // However the sheet went away, the form it showed is closed with it.
                  const auto& current = m_model->state().form;
                  // The id is compared because the state may hold another hypothesis's form by the
                  // time this sheet goes, and closing without the check would drop the wrong one.
                  // If the model has already closed the form, current is empty and nothing is left
                  // to do.
                  if (current && current->hypothesis.id == id)
                      m_model->closeForm();
              }) {
    Styling::fillBackground(*this, Palette::background());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    // Made without a parent because setWidget() below takes ownership of it.
    auto* page = new QWidget;
    Styling::fillBackground(*page, Palette::background());
    scroll->setWidget(page);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(Space::pt40, Space::pt28, Space::pt40, Space::pt24);
    column->setSpacing(Space::pt20);

    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(Space::pt4);
    m_title = Styling::label(Styling::text(SummaryText::summaryTitle), Fonts::pageTitle(), Palette::text(), Styling::Wrap::no, page);
    m_headerLine = Styling::label({}, Fonts::body(), Palette::secondaryText(), Styling::Wrap::yes, page);
    titles->addWidget(m_title);
    titles->addWidget(m_headerLine);
    header->addLayout(titles, 1);
    // The menu reports a position only. The entries below are filled from Week::recent() in the
    // same order, so position 2 selects weeks[2]; a position outside the list is ignored.
    m_weeks = new MenuButton(Styling::text(SummaryText::weekMenuName), [this](int position) {
        const auto& weeks = Week::recent();
        if (position >= 0 && position < int(weeks.size()))
            m_model->selectWeek(weeks[std::size_t(position)]);
    }, page);
    QStringList weekEntries;
    for (auto week : Week::recent())
        weekEntries << qt(SummaryText::weekLabel(week.offset));
    m_weeks->setEntries(weekEntries);
    header->addWidget(m_weeks, 0, Qt::AlignTop);
    column->addLayout(header);

    m_status = Styling::label({}, Fonts::body(), Palette::secondaryText(), Styling::Wrap::yes, page);
    column->addWidget(m_status);

    m_body = new QWidget(page);
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(Space::pt20);
    m_errorLine = Styling::label({}, Fonts::callout(), Palette::danger(), Styling::Wrap::yes, m_body);
    body->addWidget(m_errorLine);
    auto* metrics = new QWidget(m_body);
    m_metricGrid = new QGridLayout(metrics);
    m_metricGrid->setContentsMargins(0, 0, 0, 0);
    m_metricGrid->setSpacing(Space::pt12);
    // Equal stretch on all four columns shares the width evenly even when there are fewer
    // projects: two cards get about a quarter of the row each, not half.
    for (int c = 0; c < 4; ++c)
        m_metricGrid->setColumnStretch(c, 1);
    body->addWidget(metrics);

    auto* sections = new QHBoxLayout;
    sections->setSpacing(Space::pt20);
    auto* proposals = new QVBoxLayout;
    proposals->setSpacing(Space::pt12);
    proposals->addWidget(new SectionLabel(Styling::text(SummaryText::proposedHeading), m_body));
    m_noProposals = Styling::label(Styling::text(SummaryText::noProposals),
                                   Fonts::body(), Palette::secondaryText(), Styling::Wrap::yes, m_body);
    proposals->addWidget(m_noProposals);
    m_proposalList = new QVBoxLayout;
    m_proposalList->setSpacing(Space::pt12);
    proposals->addLayout(m_proposalList);
    proposals->addStretch(1);
    sections->addLayout(proposals, 1);

    auto* resultsColumn = new QWidget(m_body);
    resultsColumn->setFixedWidth(360);
    auto* results = new QVBoxLayout(resultsColumn);
    results->setContentsMargins(0, 0, 0, 0);
    results->setSpacing(Space::pt12);
    m_resultsLabel = new SectionLabel(Styling::text(SummaryText::resultsHeading), resultsColumn);
    results->addWidget(m_resultsLabel);
    m_noResults = Styling::label(Styling::text(SummaryText::noVerdicts), Fonts::body(), Palette::secondaryText(),
                                 Styling::Wrap::yes, resultsColumn);
    results->addWidget(m_noResults);
    m_resultsCard = new Card(resultsColumn);
    m_resultRows = new QVBoxLayout(m_resultsCard);
    m_resultRows->setContentsMargins(0, 0, 0, 0);
    m_resultRows->setSpacing(0);
    results->addWidget(m_resultsCard);
    m_notes = new QVBoxLayout;
    m_notes->setSpacing(Space::pt12);
    results->addLayout(m_notes);
    results->addStretch(1);
    sections->addWidget(resultsColumn, 0, Qt::AlignTop);
    body->addLayout(sections);
    column->addWidget(m_body);
    column->addStretch(1);

    // Each showing loads the chosen week afresh; hiding calls that load off. The view owns it.
    new ViewShowing(*this, m_model->work(), [this](WorkScope& showing) {
        if (m_whenShown == WhenShown::load)
            m_model->load({}, showing.token());
    });
    // Subscribing and the first render() come last, when the widgets that render() writes to
    // exist. Many labels were built empty, so that first call gives them their text without
    // waiting for a change in the model.
    m_subscriptions.push_back(m_model->observe([this] { render(); }));
    render();
}

SummaryView::~SummaryView() = default;

HypothesisSheet* SummaryView::sheet() const {
    const auto& shown = m_sheet.shown();
    return shown ? m_sheet.content<HypothesisSheet>(*shown) : nullptr;
}

// Searches the cards of the last render and gives null when the id is not among them. A render
// that drops the hypothesis deletes its card, so the pointer should not be kept.
HypothesisCard* SummaryView::card(const std::string& hypothesisId) const {
    for (const auto& [id, card] : m_proposals)
        if (id == hypothesisId)
            return card;
    return nullptr;
}

MetricCard* SummaryView::metric(const std::string& projectId) const {
    for (const auto& [id, card] : m_metrics)
        if (id == projectId)
            return card;
    return nullptr;
}

// Without a summary the body is hidden and the status line shows the error, or the loading text
// when there is none. With a summary the body is shown and an error goes to the line above the
// metrics, so figures and an error can be on screen together.
void SummaryView::render() {
    const auto& state = m_model->state();
    Styling::setLabelText(*m_title, state.start ? qt(SummaryText::weekTitle(*state.start, zone())) : Styling::text(SummaryText::summaryTitle));
    m_weeks->setLabel(qt(SummaryText::weekLabel(state.week.offset)));
    if (!state.summary) {
        m_headerLine->hide();
        Styling::setLabelText(*m_status, state.error ? qt(*state.error) : Styling::text(FrameText::loading));
        Styling::setLabelColour(*m_status, state.error ? Palette::danger() : Palette::secondaryText());
        m_status->show();
        m_body->hide();
    } else {
        Styling::setLabelText(*m_headerLine, qt(SummaryText::headerLine(*state.summary, SummaryLayout::wide)));
        m_headerLine->show();
        m_status->hide();
        m_errorLine->setVisible(state.error.has_value());
        Styling::setLabelText(*m_errorLine, state.error ? qt(*state.error) : QString());
        renderMetrics();
        renderProposals();
        renderResults();
        m_body->show();
    }
    // Runs with or without a summary, because the sheet depends on state.form alone.
    renderSheet();
}

// Matches cards to projects by id, so a project that stays keeps its widget. A card taken over is
// set to null in m_metrics, which does two jobs: a second metric with the same id cannot take it
// again and gets its own card, and what is not null afterwards belongs to a project that has gone.
// With cards for a and b and new projects b and c, b is reused, c is made and a is deleted.
void SummaryView::renderMetrics() {
    const auto& projects = m_model->state().summary->projects;
    std::vector<std::pair<std::string, MetricCard*>> next;
    for (const auto& metric : projects) {
        MetricCard* card = nullptr;
        for (auto& [id, existing] : m_metrics)
            if (id == metric.projectId && existing) {
                card = existing;
                existing = nullptr;
                break;
            }
        if (!card)
            card = new MetricCard(m_metricGrid->parentWidget());
        card->set(metric);
        next.emplace_back(metric.projectId, card);
    }
    for (auto& [id, gone] : m_metrics)
        if (gone)
            gone->deleteLater();
    // Four to a row, filled from the left: index 5 goes to row 1, column 1. Each card is placed
    // again, since a project's index may have changed.
    for (std::size_t i = 0; i < next.size(); ++i)
        m_metricGrid->addWidget(next[i].second, int(i / 4), int(i % 4), Qt::AlignTop);
    m_metrics = std::move(next);
}

// Matches by id as renderMetrics() does. Reuse matters more here, because the cards hold buttons:
// replacing a card on each render would take away the button being pressed or holding the keyboard
// focus.
void SummaryView::renderProposals() {
    const auto& state = m_model->state();
    const auto& proposed = state.summary->proposed;
    m_noProposals->setVisible(proposed.empty());
    std::vector<std::pair<std::string, HypothesisCard*>> next;
    // A card copies these functions when it is made, and a reused card keeps its first copies.
    // That works because they capture this and nothing of the current render. Approve and Reject
    // answer at once, while Edit opens the form, which renderSheet() then turns into a sheet.
    HypothesisCard::Actions actions{
        [this](const Hypothesis& h) { m_model->answer(h, {HypothesisAnswerKind::approve, std::nullopt}); },
        [this](const Hypothesis& h) { m_model->openForm(h); },
        [this](const Hypothesis& h) { m_model->answer(h, {HypothesisAnswerKind::reject, std::nullopt}); },
    };
    for (const auto& hypothesis : proposed) {
        HypothesisCard* card = nullptr;
        for (auto& [id, existing] : m_proposals)
            if (id == hypothesis.id && existing) {
                card = existing;
                existing = nullptr;
                break;
            }
        if (!card)
            card = new HypothesisCard(actions, m_body);
        card->set(hypothesis, state.busy(hypothesis.id));
        next.emplace_back(hypothesis.id, card);
    }
    // deleteLater() and not delete: a click on Approve or Reject can lead through the model back
    // to this render while the card's own click handler is still running.
    for (auto& [id, gone] : m_proposals)
        if (gone)
            gone->deleteLater();
    // Taking each card out and putting it back at its index gives the layout the order of the
    // proposals. With x, a, b in the layout and x gone, a goes to 0 and b to 1, leaving a, b, x
    // until x is deleted. For a new card removeWidget() finds nothing to take out.
    for (std::size_t i = 0; i < next.size(); ++i) {
        m_proposalList->removeWidget(next[i].second);
        m_proposalList->insertWidget(int(i), next[i].second);
    }
    m_proposals = std::move(next);
}

void SummaryView::renderResults() {
    const auto& summary = *m_model->state().summary;
    // Results and notes are short read-only lists: built again only when they change.
    auto shown = encode(summary.results) + encode(summary.notes);
    if (shown == m_resultsShown)
        return;
    m_resultsShown = shown;
    clear(m_resultRows);
    clear(m_notes);
    // With no results this text stands in for the card, which would otherwise show as an empty
    // frame.
    m_noResults->setVisible(summary.results.empty());
    m_resultsCard->setVisible(!summary.results.empty());
    bool first = true;
    for (const auto& result : summary.results) {
        // A divider goes before each row but the first, so three results get two lines.
        if (!first) {
            auto* divider = new QWidget(m_resultsCard);
            divider->setFixedHeight(1);
            Styling::fillBackground(*divider, Palette::line());
            m_resultRows->addWidget(divider);
        }
        first = false;
        auto* row = new QWidget(m_resultsCard);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(Insets::all(Space::pt14));
        auto* names = new QVBoxLayout;
        names->setSpacing(Space::pt2);
        names->addWidget(Styling::label(qt(SummaryText::hypothesisTag(result.number)), Fonts::caption(),
                                        Palette::secondaryText(), Styling::Wrap::no, row));
        names->addWidget(Styling::label(qt(result.title), Fonts::body(), Palette::text(), Styling::Wrap::yes, row));
        layout->addLayout(names, 1);
        layout->addSpacing(Space::pt8);
        layout->addWidget(Styling::label(qt(SummaryText::resultLabel(result)), Fonts::caption(),
                                         toneColour(SummaryText::resultTone(result)), Styling::Wrap::no, row));
        m_resultRows->addWidget(row);
    }
    for (const auto& note : summary.notes)
        m_notes->addWidget(new NoteRow(qt(SummaryText::auditLine(note)), m_body));
}

// Tells the host which form should be on screen, by hypothesis id, then refreshes the sheet. The
// id stays the same while fields are edited, so an edit reaches the open sheet through set().
// Reading *state.form inside the condition counts on follow() leaving no sheet shown when it is
// given no id.
void SummaryView::renderSheet() {
    const auto& state = m_model->state();
    m_sheet.follow(state.form ? std::optional<std::string>(state.form->hypothesis.id) : std::nullopt);
    if (auto* shown = sheet())
        shown->set(*state.form, state.busy(state.form->hypothesis.id), state.formError);
}

// Needs an open form, since state().form is read unchecked; renderSheet() gives the host an id
// only when there is one. HypothesisSheet copies the form, so it does not hold on to this
// reference into the model's state.
SheetHost::Sheet SummaryView::makeSheet() {
    const auto& form = *m_model->state().form;
    // The braces fill Actions in the order of its members: onEdit, onApprove, onClose. The last
    // two have the same type, so swapping them would still compile and make closing the sheet
    // approve the hypothesis.
    auto* content = new HypothesisSheet(form, zone(),
                                        {[this](HypothesisForm edited) { m_model->editForm(std::move(edited)); },
                                         [this] { m_model->approveForm(); }, [this] { m_model->closeForm(); }});
    SheetHost::Sheet sheet;
    sheet.content = content;
    sheet.title = HypothesisSheet::title(form.hypothesis);
    sheet.defaultButton = content->approveButton();
    return sheet;
}

}
