/*
 * Paints one role of a team as a single button with five columns: title over summary, schedule,
 * autonomy badge, status pill and last run. render() compares each part with what is shown and
 * calls changed() for those that differ, which drops the stored placements and reports the part to
 * PaintedPartsAccess. place() works out the rectangles and the height for one width, and
 * placedAt() keeps a few such results. The size hints, rectOf() and paintEvent() all read them
 * there, so the row is painted as it was measured.
 */
#include "TessarontScreens/projectpage/TeamRoleRow.h"

#include "TessarontKit/activity/ActivityText.h"
#include "TessarontKit/projectpage/ProjectPageText.h"
#include "TessarontKit/projects/RoleForm.h"
#include "TessarontKit/projects/RoleLibrary.h"
#include "TessarontScreens/controls/Chip.h"
#include "TessarontScreens/controls/FilledLabel.h"
#include "TessarontScreens/controls/FocusRing.h"
#include "TessarontScreens/controls/Fonts.h"
#include "TessarontScreens/controls/PaintedParts.h"
#include "TessarontScreens/controls/PaintedText.h"
#include "TessarontScreens/controls/Palette.h"
#include "TessarontScreens/controls/Shapes.h"
#include "TessarontScreens/controls/Spacing.h"
#include "TessarontScreens/controls/StatusPill.h"
#include "TessarontScreens/controls/Styling.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tessaront {

namespace {

constexpr int separator = Border::width; // the line above the row
constexpr QMargins padding = Insets::row;
constexpr int underTitle = Space::pt2; // between the title and the summary
constexpr std::size_t keptWidths = 4;   // the ideal width, the room given, the room beside a scroll bar

std::size_t at(TeamRoleRow::Part part) { return std::size_t(part); }

QFont titleFont() { return Fonts::bodyMedium(); }
QFont summaryFont() { return Fonts::caption(); }
QFont scheduleFont() { return Fonts::callout(); }
QFont lastRunFont() { return Fonts::caption(); }

}

// Returns whether the text or the font differs, which tells render() to call changed(). A width of
// -1 matches no request, since heightAt() raises widths to at least 1, so the next call wraps
// anew.
bool TeamRoleRow::Wrapped::set(const QString& text, const QFont& font) {
    if (text == m_text && m_layout.font() == font)
        return false;
    m_text = text;
    m_layout.setText(text);
    m_layout.setFont(font);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_layout.setTextOption(option);
    m_width = -1;
    return true;
}

// Only the last width is remembered, and the layout stays broken into lines for it. Asking for
// another width wraps the text again.
int TeamRoleRow::Wrapped::heightAt(int width) {
    width = std::max(1, width);
    if (width == m_width)
        return m_height;
    m_width = width;
    // Lines on whole pixels, as a label sets them.
    double y = 0;
    m_layout.beginLayout();
    for (auto line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
        line.setLineWidth(width);
        y = std::ceil(y);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    m_layout.endLayout();
    m_height = int(std::ceil(y));
    return m_height;
}

// Line by line, as a label draws its text.
void TeamRoleRow::Wrapped::draw(QPainter& painter, QPoint topLeft, int width) {
    // The layout may last have been wrapped for another width, as placements for several widths
    // are kept. Without this call the lines could be broken differently from the rectangle they
    // are drawn in.
    heightAt(width);
    painter.setFont(m_layout.font());
    for (int i = 0; i < m_layout.lineCount(); ++i) {
        auto line = m_layout.lineAt(i);
        QRectF bounds(topLeft.x(), topLeft.y() + line.y(), width, line.height());
        painter.drawText(bounds, Qt::AlignLeft | Qt::AlignVCenter, m_text.mid(line.textStart(), line.textLength()));
    }
}

TeamRoleRow::TeamRoleRow(const Columns& columns, int gap, QWidget* parent)
    : QAbstractButton(parent), m_columns(columns), m_gap(gap) {
    PaintedPartsAccess::install();
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // As narrow as its columns allow (a button would hold its ideal width), as high as its words
    // wrap at its width.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Sets the fonts at once, so that a row measured before its first render() already uses them.
    m_title.set({}, titleFont());
    m_summary.set({}, summaryFont());
    m_schedule.set({}, scheduleFont());
}

// Without an entry the row has no pill and an empty last run. The last run's text depends on the
// clock, so rendering the same role again later can still change it.
void TeamRoleRow::render(const RoleAssignment& role, const std::optional<RoleActivity>& entry, const WallClock& clock) {
    m_assignment = role;
    auto title = QString::fromStdString(roleTitle(role.role));
    if (m_title.set(title, titleFont()))
        changed(Part::title);
    auto summary = roleSummary(role.role);
    bool hadSummary = std::exchange(m_hasSummary, summary.has_value());
    // Whether there is a summary is compared apart from its text: an empty summary and none at all
    // have the same text, but only the first takes up room in place(). set() stands first in the
    // condition because it must run in either case.
    if (m_summary.set(summary ? Styling::text(*summary) : QString(), summaryFont()) || hadSummary != m_hasSummary)
        changed(Part::summary);
    if (m_schedule.set(QString::fromStdString(scheduleSummary(role)), scheduleFont()))
        changed(Part::schedule);
    if (auto badge = QString::fromStdString(ProjectPageText::autonomyText(role)); badge != m_badge) {
        m_badge = badge;
        changed(Part::autonomy);
    }
    std::optional<std::pair<QString, StatusTone>> pill;
    QString lastRun;
    if (entry) {
        auto chip = ActivityText::runChip(entry->state);
        pill.emplace(QString::fromStdString(chip.label), chip.tone);
        lastRun = QString::fromStdString(ActivityText::roleLine(*entry, clock.now(), clock.zone()));
    }
    // Label and tone are compared together, so the same word in another colour counts as a change.
    if (pill != m_pill) {
        m_pill = pill;
        changed(Part::status);
    }
    if (lastRun != m_lastRun) {
        m_lastRun = lastRun;
        changed(Part::lastRun);
    }
    if (accessibleName() != title)
        setAccessibleName(title);
    // The description gathers the parts other than title and summary, leaving out a pill or last
    // run that isn't there.
    QStringList described{text(Part::schedule), m_badge};
    if (m_pill)
        described << m_pill->first;
    if (!m_lastRun.isEmpty())
        described << m_lastRun;
    if (auto description = described.join(QStringLiteral(" · ")); description != accessibleDescription())
        setAccessibleDescription(description);
}

void TeamRoleRow::changed(Part part) {
    // Empty placements mean that no size has been worked out since the last change. When several
    // parts change in one render(), the layout is thus told once, while each part is still
    // reported below.
    if (!m_placed.empty()) {
        m_placed.clear();
        updateGeometry();
        update();
    }
    PaintedPartsAccess::changed(*this, int(at(part)));
}

QString TeamRoleRow::text(Part part) const {
    switch (part) {
    case Part::title: return m_title.text();
    case Part::summary: return m_summary.text();
    case Part::schedule: return m_schedule.text();
    case Part::autonomy: return m_badge;
    case Part::status: return m_pill ? m_pill->first : QString();
    case Part::lastRun: return m_lastRun;
    }
    return {};
}

bool TeamRoleRow::shows(Part part) const {
    switch (part) {
    case Part::summary: return m_hasSummary;
    case Part::status: return m_pill.has_value();
    default: return true;
    }
}

QRect TeamRoleRow::rectOf(Part part) const { return placedAt(width()).rects[at(part)]; }

QAccessible::Role TeamRoleRow::partRole(int part) const {
    return Part(part) == Part::status ? QAccessible::Client : QAccessible::StaticText;
}

// At most four widths are kept, and the oldest makes way for a new one. The reference returned
// holds only until changed() or a call with a width that isn't stored.
const TeamRoleRow::Placed& TeamRoleRow::placedAt(int width) const {
    for (const auto& placed : m_placed)
        if (placed.width == width)
            return placed;
    if (m_placed.size() == keptWidths)
        m_placed.erase(m_placed.begin());
    return m_placed.emplace_back(place(width));
}

// As a layout of the five columns places them: each text across its column, the badge and the
// pill at their own size at the column's start, each centred in the row's height.
TeamRoleRow::Placed TeamRoleRow::place(int width) const {
    Placed placed;
    placed.width = width;
    std::vector<ColumnsLayout::Span> spans;
    for (const auto& column : m_columns)
        spans.push_back({column.width.value_or(0), column.least.value_or(0), column.takesRest});
    // Gaps lie only between columns, so five columns have four; what is left after gaps and
    // padding is shared out among them.
    int gaps = m_gap * (int(spans.size()) - 1);
    auto widths = ColumnsLayout::widths(spans, width - padding.left() - padding.right() - gaps);
    std::vector<int> lefts{padding.left()};
    // Each column starts where the one before ends, plus the gap: with 20 of padding, a gap of 16
    // and widths of 200 and 120, the first three start at 20, 236 and 372.
    for (std::size_t i = 0; i + 1 < widths.size(); ++i)
        lefts.push_back(lefts.back() + widths[i] + m_gap);

    int titleHeight = m_title.heightAt(widths[0]);
    int summaryHeight = m_hasSummary ? m_summary.heightAt(widths[0]) : 0;
    int titlesHeight = titleHeight + (m_hasSummary ? underTitle + summaryHeight : 0);
    int scheduleHeight = m_schedule.heightAt(widths[1]);
    auto badge = FilledLabel::badgeSize(m_badge);
    auto pill = m_pill ? Chip::measure(m_pill->first, StatusPill::labelFont()) : QSize();
    auto lines = PaintedText::wrap(m_lastRun, lastRunFont(), std::max(1, widths[4]), 2);
    placed.lastRunLines = lines.lines;
    placed.lineHeight = lines.lineHeight;
    // The tallest of the five columns sets the height of the content, and the others are centred
    // against it.
    int content = std::max({titlesHeight, scheduleHeight, badge.height(), pill.height(), lines.height()});

    int top = separator + padding.top();
    auto centred = [&](std::size_t column, QSize size) {
        // A badge or pill wider than its column is held to the column's width. With a content
        // height of 40, a badge 20 high starts 10 below the top.
        size = size.boundedTo(QSize(widths[column], content));
        return QRect(QPoint(lefts[column], top + (content - size.height()) / 2), size);
    };
    // Title and summary are centred as one block and then divided, so the title moves up when
    // there is a summary.
    auto titles = centred(0, {widths[0], titlesHeight});
    placed.rects[at(Part::title)] = QRect(titles.topLeft(), QSize(widths[0], titleHeight));
    if (m_hasSummary)
        placed.rects[at(Part::summary)] =
            QRect(titles.left(), titles.top() + titleHeight + underTitle, widths[0], summaryHeight);
    placed.rects[at(Part::schedule)] = centred(1, {widths[1], scheduleHeight});
    placed.rects[at(Part::autonomy)] = centred(2, badge);
    if (m_pill)
        placed.rects[at(Part::status)] = centred(3, pill);
    placed.rects[at(Part::lastRun)] = centred(4, {widths[4], lines.height()});
    placed.height = top + content + padding.bottom();
    return placed;
}

int TeamRoleRow::heightForWidth(int width) const { return placedAt(width).height; }

QSize TeamRoleRow::sizeHint() const {
    int width = padding.left() + padding.right() + m_gap * (int(m_columns.size()) - 1);
    // A column counts with the larger of its width and its least, and one that gives neither adds
    // nothing.
    for (const auto& column : m_columns)
        width += std::max(column.width.value_or(0), column.least.value_or(0));
    return {width, heightForWidth(width)};
}

// As narrow as every column at its least; as high as the row at its ideal width, where its texts
// take the fewest lines.
QSize TeamRoleRow::minimumSizeHint() const {
    int width = padding.left() + padding.right() + m_gap * (int(m_columns.size()) - 1);
    for (const auto& column : m_columns)
        width += column.least.value_or(0);
    return {width, sizeHint().height()};
}

void TeamRoleRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), separator), Palette::line());
    QRect area = rect().adjusted(0, separator, 0, 0);
    if (isDown() || underMouse())
        painter.fillRect(area, Palette::withOpacity(Palette::line(), 0.25));

    // One placement serves the whole painting. The local rectOf hides the method of that name,
    // which would look up the width each time; the reference stays good because nothing below adds
    // or clears placements.
    const auto& placed = placedAt(width());
    auto rectOf = [&](Part part) { return placed.rects[at(part)]; };
    painter.setPen(Palette::text());
    m_title.draw(painter, rectOf(Part::title).topLeft(), rectOf(Part::title).width());
    if (m_hasSummary) {
        painter.setPen(Palette::secondaryText());
        m_summary.draw(painter, rectOf(Part::summary).topLeft(), rectOf(Part::summary).width());
    }
    painter.setPen(Palette::text());
    m_schedule.draw(painter, rectOf(Part::schedule).topLeft(), rectOf(Part::schedule).width());
    FilledLabel::paintBadge(painter, rectOf(Part::autonomy), m_badge);
    if (m_pill)
        Chip::paint(painter, rectOf(Part::status), m_pill->first, toneColour(m_pill->second), StatusPill::labelFont());
    auto lastRun = rectOf(Part::lastRun);
    // Uses the lines broken in place(), so that painting neither wraps the text again nor breaks
    // it elsewhere.
    PaintedText::paint(painter, PaintedText::Lines{placed.lastRunLines, placed.lineHeight}, lastRunFont(),
                       Palette::secondaryText(), lastRun.left(), lastRun.top(), lastRun.width());

    // Painted last to lie over the contents, and two pixels inside the area so that the widget's
    // edge doesn't cut it off.
    if (FocusRing::shows(*this))
        FocusRing::paint(painter, QRectF(area).adjusted(2, 2, -2, -2), Radius::control);
}

}
