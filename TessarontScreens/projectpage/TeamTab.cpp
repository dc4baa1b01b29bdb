/*
 * Lays out a card whose headings and role rows share one set of column widths, and keeps the rows
 * in step with the project given to render. The constructor measures headings and status pills,
 * settles m_columns from them, and render hands the same columns to the rows it makes later.
 * render drops rows whose role is gone, refills the row layout if the order of keys changed, then
 * refreshes the rows with their activity. m_byRole and m_order must end up naming the same keys. A
 * click on a row leaves through m_onEdit with that row's assignment.
 */
#include "TessarontScreens/projectpage/TeamTab.h"

#include "TessarontKit/activity/ActivityText.h"
#include "TessarontKit/projectpage/ProjectPageText.h"
#include "TessarontScreens/controls/Card.h"
#include "TessarontScreens/controls/Chip.h"
#include "TessarontScreens/controls/ColumnsLayout.h"
#include "TessarontScreens/controls/Fonts.h"
#include "TessarontScreens/controls/Palette.h"
#include "TessarontScreens/controls/SectionLabel.h"
#include "TessarontScreens/controls/Shapes.h"
#include "TessarontScreens/controls/Spacing.h"
#include "TessarontScreens/controls/StatusPill.h"
#include "TessarontScreens/controls/Styling.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace tessaront {

namespace {

// The columns' widths while the card has room; the schedule takes the rest, and where the card is
// narrower than the widths add up to, every column gives way in proportion (the schedule counting
// with scheduleShare), so the headings and the rows keep lining up inside the page.
constexpr int roleWidth = 220;
// With this share the five widths add up to 850, the gaps between the columns not counted.
constexpr int scheduleShare = 160;
constexpr int autonomyWidth = 100;
constexpr int statusWidth = 110;
constexpr int lastRunWidth = 260;
constexpr int columnGap = Space::pt8;

constexpr Qt::Alignment leading = Qt::AlignLeft | Qt::AlignVCenter;

}

TeamTab::TeamTab(std::function<void(const RoleAssignment&)> onEdit, WallClock clock, QWidget* parent)
    : QWidget(parent), m_onEdit(std::move(onEdit)), m_clock(std::move(clock)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Space::pt24);

    m_card = new Card(this);
    auto* cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(Insets::all(Border::width));
    cardLayout->setSpacing(0);
    auto* headings = new QWidget(m_card);
    Styling::fillBackground(*headings, Palette::sidebar());
    const std::array<std::string_view, 5> titles{ProjectPageText::roleHeading, ProjectPageText::scheduleHeading,
                                                 ProjectPageText::autonomyHeading, ProjectPageText::statusHeading,
                                                 ProjectPageText::lastRunHeading};
    // The labels come before their layout because their size hints feed the least widths, which
    // must be known when the columns are added.
    std::array<SectionLabel*, 5> headingLabels{};
    for (std::size_t i = 0; i < titles.size(); ++i)
        headingLabels[i] = new SectionLabel(Styling::text(titles[i]), headings);
    // No column narrows below its heading; the status column holds every status's pill whole.
    int widestPill = 0;
    // A state left out of this list is not measured, so a new RoleState with a longer label has to
    // join it for its pill to fit.
    for (auto state : {RoleState::running, RoleState::needsYou, RoleState::paused, RoleState::failed, RoleState::done,
                       RoleState::idle})
        widestPill = std::max(widestPill, Chip::measure(QString::fromStdString(ActivityText::runChip(state).label),
                                                        StatusPill::labelFont())
                                              .width());
    auto least = [&](std::size_t i) { return headingLabels[i]->sizeHint().width(); };
    // The status column takes the larger of its two needs: a heading 50 wide and a widest pill of
    // 84 make its least width 84.
    m_columns = {ColumnsLayout::Column{roleWidth, least(0)}, ColumnsLayout::Column{scheduleShare, least(1), true},
                 ColumnsLayout::Column{autonomyWidth, least(2)},
                 ColumnsLayout::Column{statusWidth, std::max(least(3), widestPill)},
                 ColumnsLayout::Column{lastRunWidth, least(4)}};
    auto* headingLayout = new ColumnsLayout(columnGap, headings);
    headingLayout->setContentsMargins(Insets::sides(Space::pt16, Space::pt10));
    for (std::size_t i = 0; i < titles.size(); ++i)
        headingLayout->addColumn(headingLabels[i], m_columns[i], leading);
    cardLayout->addWidget(headings);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(0);
    cardLayout->addLayout(m_rows);
    layout->addWidget(m_card);

    // Stands in the outer layout rather than in the card, because render hides the card whenever
    // this line shows.
    m_empty = Styling::label(Styling::text(ProjectPageText::noRoles), Fonts::body(), Palette::secondaryText(),
                             Styling::Wrap::yes, this);
    layout->addWidget(m_empty);
    layout->addWidget(Styling::label(Styling::text(ProjectPageText::autonomyLegend), Fonts::footnote(),
                                     Palette::secondaryText(), Styling::Wrap::yes, this));
    layout->addStretch();
}

void TeamTab::render(const Project& project, const std::vector<RoleActivity>& activity) {
    m_projectId = project.id;
    // Lets a project without a role list take the same path as one with an empty list. It is
    // static so that the reference below can bind to it without copying the roles.
    static const std::vector<RoleAssignment> none;
    const auto& roles = project.roles ? *project.roles : none;
    m_card->setVisible(!roles.empty());
    m_empty->setVisible(roles.empty());

    // Rows by role key: kept, added, removed and put in the project's order. A key that comes
    // twice gets one row, for its first assignment.
    std::vector<std::string> order;
    for (const auto& role : roles)
        if (std::find(order.begin(), order.end(), role.role) == order.end())
            order.push_back(role.role);
    // Deleting a row widget also takes it out of its layout, so m_rows needs no call here. erase
    // returns the next entry, which keeps the loop valid.
    for (auto it = m_byRole.begin(); it != m_byRole.end();) {
        if (std::find(order.begin(), order.end(), it->first) == order.end()) {
            delete it->second;
            it = m_byRole.erase(it);
        } else {
            ++it;
        }
    }
    // Going from keys a, b to b, c, the loop above has deleted a; here b is taken out, c is made,
    // and both are added again as b, c. With an unchanged order the layout is left alone.
    if (order != m_order) {
        for (const auto& key : order) {
            auto found = m_byRole.find(key);
            if (found == m_byRole.end()) {
                auto* row = new TeamRoleRow(m_columns, columnGap, m_card);
                // The assignment is read at the click, not captured, so one connection serves the
                // row through all later renders.
                connect(row, &QAbstractButton::clicked, this, [this, row] {
                    if (m_onEdit)
                        m_onEdit(row->assignment());
                });
                found = m_byRole.emplace(key, row).first;
            }
            // Takes the row out of the layout but neither hides nor deletes it. For a row just
            // made there is nothing to take out.
            m_rows->removeWidget(found->second);
        }
        for (const auto& key : order)
            m_rows->addWidget(m_byRole.at(key));
        m_order = order;
    }
    // Runs even when the order is unchanged, since texts, activity or the time may have moved on.
    // The search cannot miss, as the keys were collected from these same roles, and it finds the
    // first assignment of a repeated key.
    for (const auto& key : order) {
        const auto& role = *std::find_if(roles.begin(), roles.end(), [&](const RoleAssignment& a) { return a.role == key; });
        m_byRole.at(key)->render(role, ProjectPageText::activityOf(activity, m_projectId, key), m_clock);
    }
}

TeamRoleRow* TeamTab::row(const std::string& role) const {
    auto found = m_byRole.find(role);
    return found == m_byRole.end() ? nullptr : found->second;
}

// Leaves out the summary. An unknown role gives an empty vector, while a known role without a pill
// still gives five entries.
std::vector<QString> TeamTab::rowTexts(const std::string& role) const {
    auto* shown = row(role);
    if (!shown)
        return {};
    using Part = TeamRoleRow::Part;
    return {shown->text(Part::title), shown->text(Part::schedule), shown->text(Part::autonomy), shown->text(Part::status),
            shown->text(Part::lastRun)};
}

}
