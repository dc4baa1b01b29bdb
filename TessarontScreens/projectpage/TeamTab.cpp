#include "TessarontScreens/projectpage/TeamTab.h"

#include "TessarontKit/activity/ActivityText.h"
#include "TessarontKit/projectpage/ProjectPageText.h"
#include "TessarontKit/projects/RoleForm.h"
#include "TessarontScreens/controls/Card.h"
#include "TessarontScreens/controls/ColumnsLayout.h"
#include "TessarontScreens/controls/FilledLabel.h"
#include "TessarontScreens/controls/FocusRing.h"
#include "TessarontScreens/controls/PaintedText.h"
#include "TessarontScreens/controls/Fonts.h"
#include "TessarontScreens/controls/Palette.h"
#include "TessarontScreens/controls/SectionLabel.h"
#include "TessarontScreens/controls/Shapes.h"
#include "TessarontScreens/controls/Spacing.h"
#include "TessarontScreens/controls/StatusPill.h"
#include "TessarontScreens/controls/Styling.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace tessaront {

namespace {

// The columns' widths while the card has room; the schedule takes the rest, and where the card is
// narrower than the widths add up to, every column gives way in proportion (the schedule counting
// with scheduleShare), so the headings and the rows keep lining up inside the page.
constexpr int roleWidth = 220;
constexpr int scheduleShare = 160;
constexpr int autonomyWidth = 100;
constexpr int statusWidth = 110;
constexpr int lastRunWidth = 260;
constexpr int columnGap = Space::pt8;

QWidget* separator(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    Styling::fillBackground(*line, Palette::line());
    return line;
}

void showText(QLabel& label, const QString& text) {
    if (label.text() != text)
        Styling::setLabelText(label, text);
}

constexpr Qt::Alignment centred = Qt::AlignVCenter;
constexpr Qt::Alignment leading = Qt::AlignLeft | Qt::AlignVCenter;

// The last run's line: wrapped over two lines at most, the second cut with an ellipsis where more
// follows, so a long step never shows half a third line. Its accessible name stays whole.
class TwoLines final : public QLabel {
public:
    using QLabel::QLabel;

    QSize sizeHint() const override {
        auto hint = QLabel::sizeHint();
        return {hint.width(), heightForWidth(hint.width())};
    }
    QSize minimumSizeHint() const override {
        auto hint = QLabel::minimumSizeHint();
        return {hint.width(), heightForWidth(hint.width())};
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        auto margins = contentsMargins();
        return lines(width - margins.left() - margins.right()).height() + margins.top() + margins.bottom();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        auto area = contentsRect();
        auto shown = lines(area.width());
        PaintedText::paint(painter, shown, font(), palette().color(foregroundRole()), area.left(),
                           area.top() + std::max(0, area.height() - shown.height()) / 2, area.width());
    }

private:
    PaintedText::Lines lines(int width) const { return PaintedText::wrap(text(), font(), std::max(1, width), 2); }
};

}

// One role: a plain button over the whole padded row.
class TeamRoleRow : public QAbstractButton {
public:
    TeamRoleRow(const TeamTab::Columns& columns, QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // As narrow as its columns allow (a button would hold its ideal width), as high as its
        // words wrap at its width.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        auto* layout = new ColumnsLayout(columnGap, this);
        layout->setContentsMargins(Insets::row);
        auto* titles = new QWidget(this);
        auto* titleLayout = new QVBoxLayout(titles);
        titleLayout->setContentsMargins(0, 0, 0, 0);
        titleLayout->setSpacing(Space::pt2);
        title = Styling::label({}, Fonts::bodyMedium(), Palette::text(), Styling::Wrap::yes, titles);
        summary = Styling::label({}, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::yes, titles);
        titleLayout->addWidget(title);
        titleLayout->addWidget(summary);
        layout->addColumn(titles, columns[0], centred);
        schedule = Styling::label({}, Fonts::callout(), Palette::text(), Styling::Wrap::yes, this);
        layout->addColumn(schedule, columns[1], centred);
        // The autonomy text.
        badge = FilledLabel::badge(this);
        layout->addColumn(badge, columns[2], leading);
        pill = new StatusPill({}, StatusTone::neutral, this);
        layout->addColumn(pill, columns[3], leading);
        live = new TwoLines(this);
        Styling::styleLabel(*live, {}, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::yes);
        layout->addColumn(live, columns[4], centred);
        for (auto* child : findChildren<QWidget*>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void render(const RoleAssignment& role, const std::optional<RoleActivity>& entry, const WallClock& clock) {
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
        QStringList parts{schedule->text(), badge->text()};
        if (entry)
            parts << pill->label();
        if (!liveText.isEmpty())
            parts << liveText;
        setAccessibleDescription(parts.join(QStringLiteral(" · ")));
    }

    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }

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
    cardLayout->setContentsMargins(Insets::all(Border::width));
    cardLayout->setSpacing(0);
    auto* headings = new QWidget(m_card);
    Styling::fillBackground(*headings, Palette::sidebar());
    const std::array<std::string_view, 5> titles{ProjectPageText::roleHeading, ProjectPageText::scheduleHeading,
                                                 ProjectPageText::autonomyHeading, ProjectPageText::statusHeading,
                                                 ProjectPageText::lastRunHeading};
    std::array<SectionLabel*, 5> headingLabels{};
    for (std::size_t i = 0; i < titles.size(); ++i)
        headingLabels[i] = new SectionLabel(Styling::text(titles[i]), headings);
    // No column narrows below its heading; the status column holds every status's pill whole.
    int widestPill = 0;
    StatusPill measure({}, StatusTone::neutral);
    for (auto state : {RoleState::running, RoleState::needsYou, RoleState::paused, RoleState::failed, RoleState::done,
                       RoleState::idle}) {
        measure.set(QString::fromStdString(ActivityText::runChip(state).label), StatusTone::neutral);
        widestPill = std::max(widestPill, measure.sizeHint().width());
    }
    auto least = [&](std::size_t i) { return headingLabels[i]->sizeHint().width(); };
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

    m_empty = Styling::label(Styling::text(ProjectPageText::noRoles), Fonts::body(), Palette::secondaryText(),
                             Styling::Wrap::yes, this);
    layout->addWidget(m_empty);
    layout->addWidget(Styling::label(Styling::text(ProjectPageText::autonomyLegend), Fonts::footnote(),
                                     Palette::secondaryText(), Styling::Wrap::yes, this));
    layout->addStretch();
}

void TeamTab::render(const Project& project, const std::vector<RoleActivity>& activity) {
    m_projectId = project.id;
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
    for (auto it = m_byRole.begin(); it != m_byRole.end();) {
        if (std::find(order.begin(), order.end(), it->first) == order.end()) {
            delete it->second.separator;
            delete it->second.row;
            it = m_byRole.erase(it);
        } else {
            ++it;
        }
    }
    if (order != m_order) {
        for (const auto& key : order) {
            auto found = m_byRole.find(key);
            if (found == m_byRole.end()) {
                auto* row = new TeamRoleRow(m_columns, m_card);
                connect(row, &QAbstractButton::clicked, this, [this, row] {
                    if (m_onEdit)
                        m_onEdit(row->assignment);
                });
                found = m_byRole.emplace(key, Row{row, separator(m_card)}).first;
            }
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
    for (const auto& key : order) {
        const auto& role = *std::find_if(roles.begin(), roles.end(), [&](const RoleAssignment& a) { return a.role == key; });
        m_byRole.at(key).row->render(role, ProjectPageText::activityOf(activity, m_projectId, key), m_clock);
    }
}

QAbstractButton* TeamTab::row(const std::string& role) const {
    auto found = m_byRole.find(role);
    return found == m_byRole.end() ? nullptr : found->second.row;
}

std::vector<QString> TeamTab::rowTexts(const std::string& role) const {
    auto found = m_byRole.find(role);
    if (found == m_byRole.end())
        return {};
    auto* row = found->second.row;
    return {row->title->text(), row->schedule->text(), row->badge->text(),
            row->pill->isVisibleTo(row) ? row->pill->label() : QString(), row->live->text()};
}

}
