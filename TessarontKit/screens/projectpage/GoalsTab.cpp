/*
 * Shows a project's goals, reserved decisions, run limits and repository as read-only cards in two
 * columns. The constructor builds every card once with empty value labels and keeps pointers to
 * the parts that vary. render() then fills those labels from the project and shows or hides the
 * parts that depend on its data. It can be called any number of times, since it creates no widgets
 * itself and leaves labels with unchanged text alone.
 */
#include "TessarontKit/screens/projectpage/GoalsTab.h"

#include "TessarontKit/projectpage/ProjectPageText.h"
#include "TessarontKit/screens/controls/Card.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/SectionLabel.h"
#include "TessarontKit/screens/controls/Spacing.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/controls/TextChips.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tessaront {

namespace {

// Makes a headed card and returns the layout for its content. The card itself comes back through
// made, which is set first so that the caller can use it as the parent of what it adds. The caller
// still has to put the card into a column.
QVBoxLayout* card(const QString& heading, QWidget*& made, QWidget* parent) {
    made = new Card(parent);
    auto* layout = new QVBoxLayout(made);
    layout->setContentsMargins(Insets::all(Space::pt16));
    layout->setSpacing(Space::pt8);
    layout->addWidget(new SectionLabel(heading, made));
    return layout;
}

// "Runs per day ……… 30": the label on the left, the value in even digits on the right.
QLabel* limitRow(const QString& label, QVBoxLayout* into, QWidget* parent) {
    // The stretch between the two labels takes up the spare width and pushes the value to the
    // right edge. The value label starts empty and is returned so that render() can fill it.
    auto* row = new QHBoxLayout;
    row->addWidget(Styling::label(label, Fonts::callout(), Palette::secondaryText(), Styling::Wrap::no, parent));
    row->addStretch();
    // The system font's digits are of equal width already.
    auto font = Fonts::calloutMedium();
    auto* value = Styling::label({}, font, Palette::text(), Styling::Wrap::no, parent, Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(value);
    into->addLayout(row);
    return value;
}

// Skips labels that already show the text, so repeated renders of the same project do not restyle
// them.
void setText(QLabel& label, const std::string& text) {
    auto shown = QString::fromStdString(text);
    if (label.text() != shown)
        Styling::setLabelText(label, shown);
}

}

GoalsTab::GoalsTab(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Space::pt20);
    auto* left = new QVBoxLayout;
    left->setSpacing(Space::pt12);
    auto* right = new QVBoxLayout;
    right->setSpacing(Space::pt12);

    QWidget* goalCard = nullptr;
    auto* goal = card(Styling::text(ProjectPageText::goalHeading), goalCard, this);
    m_goal = Styling::label({}, Fonts::headline(), Palette::text(), Styling::Wrap::yes, goalCard);
    goal->addWidget(m_goal);
    left->addWidget(goalCard);

    // This card goes into a member, unlike the others, because render() hides it as a whole when
    // there is no metric.
    auto* northStar = card(Styling::text(ProjectPageText::northStarHeading), m_northStar, this);
    m_metric = Styling::label({}, Fonts::body(), Palette::text(), Styling::Wrap::yes, m_northStar);
    m_details = Styling::label({}, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::yes, m_northStar);
    northStar->addWidget(m_metric);
    northStar->addWidget(m_details);
    left->addWidget(m_northStar);
    // Takes the spare height below the cards, which would otherwise be spread over them.
    left->addStretch();

    QWidget* reservedCard = nullptr;
    auto* reserved = card(Styling::text(ProjectPageText::reservedHeading), reservedCard, this);
    // The chips and the "nothing reserved" line are both built here; render() shows exactly one of
    // them.
    m_reserved = new TextChips({}, reservedCard);
    m_nothingReserved = Styling::label(Styling::text(ProjectPageText::nothingReserved), Fonts::callout(), Palette::secondaryText(),
                                       Styling::Wrap::no, reservedCard);
    reserved->addWidget(m_reserved);
    reserved->addWidget(m_nothingReserved);
    reserved->addWidget(Styling::label(Styling::text(ProjectPageText::reservedNote),
                                       Fonts::caption(), Palette::secondaryText(), Styling::Wrap::yes, reservedCard));
    right->addWidget(reservedCard);

    QWidget* limitsCard = nullptr;
    auto* limits = card(Styling::text(ProjectPageText::limitsHeading), limitsCard, this);
    m_runsPerDay = limitRow(Styling::text(ProjectPageText::runsPerDayField), limits, limitsCard);
    m_parallelRuns = limitRow(Styling::text(ProjectPageText::parallelRunsField), limits, limitsCard);
    right->addWidget(limitsCard);

    QWidget* repositoryCard = nullptr;
    auto* repository = card(Styling::text(ProjectPageText::repositoryHeading), repositoryCard, this);
    m_repository = Styling::label({}, Fonts::code(), Palette::text(), Styling::Wrap::yes, repositoryCard);
    // Lets the person select the repository text with the mouse and copy it, which a plain label
    // does not allow.
    m_repository->setTextInteractionFlags(Qt::TextSelectableByMouse);
    repository->addWidget(m_repository);
    repository->addWidget(Styling::label(Styling::text(ProjectPageText::repositoryNote),
                                         Fonts::caption(), Palette::secondaryText(), Styling::Wrap::yes, repositoryCard));
    right->addWidget(repositoryCard);
    right->addStretch();

    layout->addLayout(left, 1);
    auto* rightBox = new QWidget(this);
    rightBox->setLayout(right);
    // This layout now belongs to a widget of its own and would take the style's default margins.
    // The left one is nested in another layout and has none, so without this line the tops of the
    // columns would not match.
    right->setContentsMargins(0, 0, 0, 0);
    // The right column keeps its width and the left one takes the rest: a tab 1000 wide leaves 660
    // less the column spacing.
    rightBox->setFixedWidth(340);
    layout->addWidget(rightBox, 0, Qt::AlignTop);
}

// Brings the whole tab in line with the project. Each part is set on every call, in both
// directions, so nothing shown for an earlier project stays visible.
void GoalsTab::render(const Project& project) {
    setText(*m_goal, ProjectPageText::goalText(project));
    auto first = ProjectPageText::firstGoal(project);
    // Needs both a first goal and a metric on it. When either is missing the card is hidden and
    // its labels keep their old text unseen, so the goal is not dereferenced.
    bool northStar = first && first->metric;
    m_northStar->setVisible(northStar);
    if (northStar) {
        setText(*m_metric, *first->metric);
        auto details = ProjectPageText::northStarDetails(*first);
        // A metric without details shows as a single line; hiding the empty label also removes the
        // spacing it would take.
        m_details->setVisible(!details.empty());
        setText(*m_details, details);
    }
    // A project without a reserved list and one with an empty list both end with no items, and so
    // with the "nothing reserved" line.
    QStringList items;
    if (project.reservedForHuman)
        for (const auto& item : *project.reservedForHuman)
            items << QString::fromStdString(item);
    m_reserved->setItems(items);
    m_reserved->setVisible(!items.isEmpty());
    m_nothingReserved->setVisible(items.isEmpty());
    setText(*m_runsPerDay, std::to_string(ProjectPageText::runsPerDay(project)));
    setText(*m_parallelRuns, std::to_string(ProjectPageText::parallelRuns(project)));
    setText(*m_repository, ProjectPageText::repositoryText(project));
}

}
