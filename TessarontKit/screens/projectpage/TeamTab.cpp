/*
 * Shows a project's roles as a table: a line of headings, then one clickable row per role key with
 * its schedule, autonomy, status and last run. The constructor builds the fixed parts once;
 * render() then compares the project's role keys with the rows already there, so that widgets are
 * reused and only their texts change. m_byRole holds the row and separator of a key, and m_order
 * the sequence last laid out, so the two have to change together. A click hands the assignment
 * last rendered into the row to the onEdit callback; the project itself is only read here.
 */
#include "TessarontKit/screens/projectpage/TeamTab.h"

#include "TessarontKit/inbox/ActivityText.h"
#include "TessarontKit/projectpage/ProjectPageText.h"
#include "TessarontKit/projects/RoleForm.h"
#include "TessarontKit/screens/controls/Card.h"
#include "TessarontKit/screens/controls/FilledLabel.h"
#include "TessarontKit/screens/controls/FocusRing.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/SectionLabel.h"
#include "TessarontKit/screens/controls/Shapes.h"
#include "TessarontKit/screens/controls/Spacing.h"
#include "TessarontKit/screens/controls/StatusPill.h"
#include "TessarontKit/screens/controls/Styling.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tessaront {

namespace {

// Widths in pixels shared by the headings and the role rows, so a change here moves both. The
// schedule has no width of its own: it takes what the other columns leave.
constexpr int roleWidth = 220;
constexpr int autonomyWidth = 100;
constexpr int statusWidth = 110;
constexpr int lastRunWidth = 260;

// A fixed-width column that holds one widget at its leading edge.
QWidget* column(QWidget* content, int width, QWidget* parent) {
    // The layout reparents content to box, so it makes no difference which parent the caller gave
    // it.
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content, 0, Qt::AlignLeft | Qt::AlignVCenter);
    layout->addStretch();
    // A width of zero or less leaves the box free to size itself to its content.
    if (width > 0)
        box->setFixedWidth(width);
    return box;
}

QWidget* separator(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    Styling::fillBackground(*line, Palette::line());
    return line;
}

void showText(QLabel& label, const QString& text) {
    // Unchanged text is left alone, so rendering the same data again does not touch the label.
    if (label.text() != text)
        Styling::setLabelText(label, text);
}

}

// One role: a plain button over the whole padded row.
class TeamRoleRow : public QAbstractButton {
public:
    explicit TeamRoleRow(QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(Insets::row);
        layout->setSpacing(Space::pt8);
        auto* titles = new QWidget(this);
        auto* titleLayout = new QVBoxLayout(titles);
        titleLayout->setContentsMargins(0, 0, 0, 0);
        titleLayout->setSpacing(Space::pt2);
        title = Styling::label({}, Fonts::bodyMedium(), Palette::text(), Styling::Wrap::yes, titles);
        summary = Styling::label({}, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::yes, titles);
        titleLayout->addWidget(title);
        titleLayout->addWidget(summary);
        // The fixed width goes on the container, so title and summary wrap within the role column.
        titles->setFixedWidth(roleWidth);
        layout->addWidget(titles);
        schedule = Styling::label({}, Fonts::callout(), Palette::text(), Styling::Wrap::yes, this);
        layout->addWidget(schedule, 1);
        // The autonomy text.
        badge = FilledLabel::badge(this);
        layout->addWidget(column(badge, autonomyWidth, this));
        pill = new StatusPill({}, JournalTone::neutral, this);
        layout->addWidget(column(pill, statusWidth, this));
        live = Styling::label({}, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::yes, this);
        live->setFixedWidth(lastRunWidth);
        // Room for two lines of text and 2 spare pixels: a line spacing of 15 gives 32. It is
        // measured once, after the label has its caption font.
        live->setMaximumHeight(live->fontMetrics().lineSpacing() * 2 + 2);
        layout->addWidget(live);
        // The search is recursive and covers only widgets that exist by now, so this loop has to
        // stay after the last child is added. Mouse events then go past the labels and boxes to
        // the button.
        for (auto* child : findChildren<QWidget*>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // Fills the row from the role and its latest activity. Without an entry the pill is hidden and
    // the last run stays empty; the old pill label is kept but left out of the accessible
    // description.
    void render(const RoleAssignment& role, const std::optional<RoleActivity>& entry, const WallClock& clock) {
        // Kept for the click handler in TeamTab, which reads it when the row is clicked.
        assignment = role;
        auto titleText = QString::fromStdString(roleTitle(role.role));
        showText(*title, titleText);
        auto summaryText = roleSummary(role.role);
        summary->setVisible(summaryText.has_value());
        showText(*summary, summaryText ? Styling::text(*summaryText) : QString());
        showText(*schedule, QString::fromStdString(scheduleSummary(role)));
        showText(*badge, QString::fromStdString(ProjectPageText::autonomyText(role)));
        pill->setVisible(entry.has_value());
        QString liveText;
        if (entry) {
            auto chip = ActivityText::runChip(entry->state);
            pill->set(QString::fromStdString(chip.label), chip.tone);
            liveText = QString::fromStdString(ActivityText::roleLine(*entry, clock.now(), clock.zone()));
        }
        showText(*live, liveText);
        setAccessibleName(titleText);
        // Schedule and autonomy are in the description in any case; status and last run join them
        // only when there is activity. A role without an entry thus reads as two parts with one
        // dot between them.
        QStringList parts{schedule->text(), badge->text()};
        if (entry)
            parts << pill->label();
        if (!liveText.isEmpty())
            parts << liveText;
        setAccessibleDescription(parts.join(QStringLiteral(" · ")));
    }

    // The button has no text or icon of its own, so its size comes from the widgets laid out in
    // it.
    QSize sizeHint() const override { return layout()->sizeHint(); }

    RoleAssignment assignment;
    QLabel* title = nullptr;
    QLabel* summary = nullptr;
    QLabel* schedule = nullptr;
    QLabel* badge = nullptr;
    StatusPill* pill = nullptr;
    QLabel* live = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Hovered and pressed rows get the same tint.
        if (isDown() || underMouse())
            painter.fillRect(rect(), Palette::withOpacity(Palette::line(), 0.25));
        if (FocusRing::shows(*this))
            FocusRing::paint(painter, QRectF(rect()).adjusted(2, 2, -2, -2), Radius::control);
    }
};

TeamTab::TeamTab(std::function<void(const RoleAssignment&)> onEdit, WallClock clock, QWidget* parent)
    : QWidget(parent), m_onEdit(std::move(onEdit)), m_clock(std::move(clock)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Space::pt24);

    m_card = new Card(this);
    auto* cardLayout = new QVBoxLayout(m_card);
    // Leaves the width of a border free around the content, so the filled heading line does not
    // cover the card's edge.
    cardLayout->setContentsMargins(Insets::all(Border::width));
    cardLayout->setSpacing(0);
    auto* headings = new QWidget(m_card);
    Styling::fillBackground(*headings, Palette::sidebar());
    auto* headingLayout = new QHBoxLayout(headings);
    headingLayout->setContentsMargins(Insets::sides(Space::pt16, Space::pt10));
    headingLayout->setSpacing(Space::pt8);
    headingLayout->addWidget(column(new SectionLabel(Styling::text(ProjectPageText::roleHeading), headings), roleWidth, headings));
    headingLayout->addWidget(new SectionLabel(Styling::text(ProjectPageText::scheduleHeading), headings), 1);
    headingLayout->addWidget(column(new SectionLabel(Styling::text(ProjectPageText::autonomyHeading), headings), autonomyWidth, headings));
    headingLayout->addWidget(column(new SectionLabel(Styling::text(ProjectPageText::statusHeading), headings), statusWidth, headings));
    headingLayout->addWidget(column(new SectionLabel(Styling::text(ProjectPageText::lastRunHeading), headings), lastRunWidth, headings));
    cardLayout->addWidget(headings);
    // The rows get a layout of their own below the headings, so render() can empty and refill it
    // without counting past the heading line.
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(0);
    cardLayout->addLayout(m_rows);
    layout->addWidget(m_card);

    m_empty = Styling::label(Styling::text(ProjectPageText::noRoles), Fonts::body(), Palette::secondaryText(),
                             Styling::Wrap::yes, this);
    layout->addWidget(m_empty);
    layout->addWidget(Styling::label(Styling::text(ProjectPageText::autonomyLegend), Fonts::footnote(),
                                     Palette::secondaryText(), Styling::Wrap::yes, this));
    layout->addStretch();
}

void TeamTab::render(const Project& project, const std::vector<RoleActivity>& activity) {
    m_projectId = project.id;
    // A project without a role list is treated like one with an empty list. Being static, the
    // empty vector lets roles refer to either one without a copy.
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
    // Deleting a widget also takes it out of its layout and its parent. erase() returns the next
    // entry, so the iterator advances only in the other branch.
    for (auto it = m_byRole.begin(); it != m_byRole.end();) {
        if (std::find(order.begin(), order.end(), it->first) == order.end()) {
            delete it->second.separator;
            delete it->second.row;
            it = m_byRole.erase(it);
        } else {
            ++it;
        }
    }
    // With the same keys in the same order the layout is left as it is. From a, b to b, c, the
    // loop above has deleted a; here c is created, and b and c are laid out again.
    if (order != m_order) {
        for (const auto& key : order) {
            auto found = m_byRole.find(key);
            if (found == m_byRole.end()) {
                auto* row = new TeamRoleRow(m_card);
                // The handler reads the assignment at the click, not now, so it passes on the
                // newest one. The connection ends when the row is deleted.
                connect(row, &QAbstractButton::clicked, this, [this, row] {
                    if (m_onEdit)
                        m_onEdit(row->assignment);
                });
                found = m_byRole.emplace(key, Row{row, separator(m_card)}).first;
            }
            // Takes the widgets out of the layout but keeps them as children of the card. For a
            // row just created this does nothing.
            m_rows->removeWidget(found->second.separator);
            m_rows->removeWidget(found->second.row);
        }
        // Every row has the separator above it, the first one too.
        for (const auto& key : order) {
            m_rows->addWidget(m_byRole.at(key).separator);
            m_rows->addWidget(m_byRole.at(key).row);
        }
        m_order = order;
    }
    // Runs even when the order is unchanged, because schedule, autonomy or activity may differ.
    // The keys come from roles, so the search finds an assignment each time.
    for (const auto& key : order) {
        const auto& role = *std::find_if(roles.begin(), roles.end(), [&](const RoleAssignment& a) { return a.role == key; });
        m_byRole.at(key).row->render(role, ProjectPageText::activityOf(activity, m_projectId, key), m_clock);
    }
}

// Null for a role that has no row.
QAbstractButton* TeamTab::row(const std::string& role) const {
    auto found = m_byRole.find(role);
    return found == m_byRole.end() ? nullptr : found->second.row;
}

// Texts in the order title, schedule, autonomy, status, last run; empty for a role without a row.
// isVisibleTo() asks about the pill relative to its row, so the answer holds while the tab itself
// is not on screen.
std::vector<QString> TeamTab::rowTexts(const std::string& role) const {
    auto found = m_byRole.find(role);
    if (found == m_byRole.end())
        return {};
    auto* row = found->second.row;
    return {row->title->text(), row->schedule->text(), row->badge->text(),
            row->pill->isVisibleTo(row) ? row->pill->label() : QString(), row->live->text()};
}

}
