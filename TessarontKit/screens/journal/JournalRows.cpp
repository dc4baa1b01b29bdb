/*
 * Measures, paints and describes the rows of the journal list: day headers, entries, the more line
 * and the error line. The view's width goes in through setWidth, sizeHint turns it into row
 * heights, and paint draws into the rectangles the view hands back. layoutOf serves both the
 * height and the painting of an entry, so the two agree as long as they use the same width. Rows
 * of one day join into a single card, with rounded corners at its ends.
 */
#include "TessarontKit/screens/journal/JournalRows.h"

#include "TessarontKit/app/FrameText.h"
#include "TessarontKit/screens/controls/FlowLayout.h"
#include "TessarontKit/screens/controls/FocusRing.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Lucide.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Shapes.h"
#include "TessarontKit/screens/controls/Spacing.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/journal/JournalStatusChip.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace tessaront {

namespace {

// Measuring and painting share these distances. A gap changed in only one of the two would push
// text out of its row or leave a hole.
constexpr int padding = Space::pt16;
constexpr int timeGap = Space::pt16;
constexpr int lineGap = Space::pt6;
constexpr int pillGap = Space::pt8;
constexpr int dayTop = Space::pt16;   // the column's spacing above a day's header
constexpr int dayBelow = Space::pt16; // and between the header and its card
constexpr int chipHeight = 22;
constexpr int chipGap = Space::pt6;
constexpr int chipSides = Space::pt8;
// chipIcon writes the same 13 out for each icon, so a new size has to be entered there as well.
constexpr int chipIconSide = 13;
constexpr int chipIconGap = Space::pt5;
constexpr int statusTop = Space::pt16; // above the more line and the error line
constexpr double radius = Radius::panel;

// Measuring and painting both fetch their fonts from these functions, so a changed font changes
// row heights along with the drawn text.
QFont timeFont() { return Fonts::code(); }
QFont originFont() { return Fonts::caption(); }
QFont titleFont() { return Fonts::bodyMedium(); }
QFont chipFont() { return Fonts::caption(); }
QFont dayFont() { return Fonts::sectionLabel(); }
QFont moreFont() { return Fonts::caption(); }
QFont errorFont() { return Fonts::callout(); }

QString qt(const std::string& text) { return QString::fromStdString(text); }

int timeWidth() {
    // Measured on the first call and then kept while the program runs; "00:00" stands for the
    // widest time expected in the column.
    static const int width = QFontMetrics(timeFont()).horizontalAdvance(QStringLiteral("00:00"));
    return width;
}

// The lines of text wrapped at width.
std::vector<QString> wrapped(const QString& text, const QFont& font, int width) {
    std::vector<QString> lines;
    QTextLayout layout(text, font);
    QTextOption option;
    // A word longer than the width is broken inside the word instead of running out of the column.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width can be zero or less before the list has been laid out, so at least 1 is used.
        line.setLineWidth(std::max(1, width));
        // The space at which a line was broken belongs to that line's text; trimming removes it.
        lines.push_back(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    // Callers can count on at least one line, so an empty title still takes up one line's height.
    if (lines.empty())
        lines.emplace_back();
    return lines;
}

QIcon chipIcon(JournalIcon icon) {
    switch (icon) {
    case JournalIcon::check: return LucideIcons::icon(Lucide::check, 13, Palette::secondaryText());
    case JournalIcon::chartLine: return LucideIcons::icon(Lucide::chartLine, 13, Palette::secondaryText());
    case JournalIcon::gitPullRequest: return LucideIcons::icon(Lucide::gitPullRequest, 13, Palette::secondaryText());
    case JournalIcon::fileText: return LucideIcons::icon(Lucide::fileText, 13, Palette::secondaryText());
    case JournalIcon::shieldCheck: return LucideIcons::icon(Lucide::shieldCheck, 13, Palette::secondaryText());
    }
    // Reached only by a value outside the enumeration; the empty icon paints nothing.
    return {};
}

// Where an entry row's parts go, from the row's left edge and its width.
struct EntryLayout {
    // The status word and tone are kept along with the pill's size, so the pill that is painted is
    // the one that was measured.
    QString status;
    JournalTone tone = JournalTone::neutral;
    QSize pill;
    // Counted from the row's left edge, so paintEntry adds the rectangle's left to it.
    int textLeft = 0;
    int textWidth = 0;
    std::vector<QString> title;
    std::vector<JournalChip> chips;
    // Each chip's place below the chips row's top-left; the chips wrap into rows of their own
    // where the text column is short, and a chip wider than it is cut there.
    std::vector<QRect> chipPlaces;
    int height = 0;
};

int chipWidth(const QString& label) {
    return chipSides + chipIconSide + chipIconGap + QFontMetrics(chipFont()).horizontalAdvance(label) + chipSides;
}

// The time column stands on the left, the status pill on the right, and the text column gets what
// is left between them. Nothing here depends on the row's place in the list, so a result holds for
// any row with this entry and width.
EntryLayout layoutOf(const JournalEntry& entry, int width) {
    EntryLayout layout;
    layout.status = qt(JournalText::statusWord(entry));
    layout.tone = JournalText::tone(entry);
    layout.pill = JournalStatusChip::measure(layout.status);
    layout.textLeft = padding + timeWidth() + timeGap;
    // In a very narrow list the subtraction could reach zero or below; the floor of 40 keeps a
    // column in which the title can wrap and the chips can be placed.
    layout.textWidth = std::max(40, width - layout.textLeft - pillGap - layout.pill.width() - padding);
    layout.title = wrapped(qt(entry.title), titleFont(), layout.textWidth);
    layout.chips = JournalText::chips(entry);
    int height = QFontMetrics(originFont()).height() + lineGap +
                 int(layout.title.size()) * QFontMetrics(titleFont()).lineSpacing();
    if (!layout.chips.empty()) {
        std::vector<QSize> sizes;
        // A chip is capped at the text column's width; its label is then shortened when it is
        // painted.
        for (const auto& chip : layout.chips)
            sizes.emplace_back(std::min(chipWidth(qt(chip.label)), layout.textWidth), chipHeight);
        // Sized beforehand because the places are filled by each chip's position in the list, as
        // named by the flow rows, not by appending.
        layout.chipPlaces.resize(sizes.size());
        for (const auto& chipRow : FlowLayout::rows(sizes, layout.textWidth, chipGap)) {
            int x = 0;
            for (int position : chipRow.items) {
                const auto& size = sizes[std::size_t(position)];
                layout.chipPlaces[std::size_t(position)] = QRect(QPoint(x, chipRow.y), size);
                x += size.width() + chipGap;
            }
        }
        // QRect::bottom is the last pixel row inside, hence the 1: a single row of chips 22 high
        // starts at 0, has its bottom at 21 and adds 22. The last chip's place stands for the end
        // of the whole block.
        height += lineGap + layout.chipPlaces.back().bottom() + 1;
    }
    // The pill stands beside the text, not below it, so the taller of the two decides.
    layout.height = padding + std::max(height, layout.pill.height()) + padding;
    return layout;
}

// The row must hold an entry, since it is dereferenced unchecked; paint calls this for the entry
// kind alone. The rectangle should be as wide as the width the height was measured at, or the
// title may wrap into a different number of lines than the row has room for.
void paintEntry(QPainter& painter, const QRect& rect, const JournalRow& row) {
    const auto& entry = *row.entry();
    auto layout = layoutOf(entry, rect.width());
    // The card: its fill and border, rounded at the day's first and last rows only.
    QRectF card = QRectF(rect).adjusted(0.5, row.first ? 0.5 : 0, -0.5, row.last ? -0.5 : 0);
    // The outline runs clockwise from the left edge, and each corner is a quarter turn of -90
    // degrees because Qt counts angles counterclockwise. A row in the middle of a day has both
    // radii 0 and becomes a plain rectangle; a day's only row is first and last at once and gets
    // all four corners.
    QPainterPath shape;
    double top = row.first ? radius : 0;
    double bottom = row.last ? radius : 0;
    shape.moveTo(card.left(), card.top() + top);
    if (top > 0)
        shape.arcTo(QRectF(card.left(), card.top(), 2 * top, 2 * top), 180, -90);
    shape.lineTo(card.right() - top, card.top());
    if (top > 0)
        shape.arcTo(QRectF(card.right() - 2 * top, card.top(), 2 * top, 2 * top), 90, -90);
    shape.lineTo(card.right(), card.bottom() - bottom);
    if (bottom > 0)
        shape.arcTo(QRectF(card.right() - 2 * bottom, card.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 0, -90);
    shape.lineTo(card.left() + bottom, card.bottom());
    if (bottom > 0)
        shape.arcTo(QRectF(card.left(), card.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 270, -90);
    shape.closeSubpath();
    painter.fillPath(shape, Palette::surface());
    // The current row's tint is translucent, so it goes over the surface fill and under the border
    // and text.
    if (row.current)
        painter.fillPath(shape, Palette::withOpacity(Palette::line(), 0.35));
    painter.setPen(QPen(Palette::line(), 1));
    painter.setBrush(Qt::NoBrush);
    // The sides, the rounded ends, and a divider above every row but the first.
    painter.drawPath(shape);

    int x = rect.left();
    int y = rect.top() + padding;
    painter.setFont(timeFont());
    painter.setPen(Palette::secondaryText());
    painter.drawText(QRect(x + padding, y, timeWidth() + 2, QFontMetrics(timeFont()).height()),
                     Qt::AlignLeft | Qt::AlignVCenter, qt(row.time));
    int textX = x + layout.textLeft;
    painter.setFont(originFont());
    int originHeight = QFontMetrics(originFont()).height();
    painter.drawText(QRect(textX, y, layout.textWidth, originHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(originFont()).elidedText(qt(JournalText::origin(entry)), Qt::ElideRight, layout.textWidth));
    // From here y moves by the same amounts layoutOf added up: origin line and gap, title lines,
    // then another gap before the chips. A change to one needs the same change in the other.
    y += originHeight + lineGap;
    painter.setFont(titleFont());
    painter.setPen(Palette::text());
    int lineHeight = QFontMetrics(titleFont()).lineSpacing();
    for (const auto& line : layout.title) {
        painter.drawText(QRect(textX, y, layout.textWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lineHeight;
    }
    if (!layout.chips.empty()) {
        y += lineGap;
        QFontMetrics metrics(chipFont());
        painter.setFont(chipFont());
        for (std::size_t i = 0; i < layout.chips.size(); ++i) {
            // The stored places start at the chips block's own corner, so they are moved to where
            // the title ended.
            QRect place = layout.chipPlaces[i].translated(textX, y);
            QPainterPath capsule;
            capsule.addRoundedRect(QRectF(place), Radius::small, Radius::small);
            painter.fillPath(capsule, Palette::sidebar());
            // The icon is centred in whole pixels: (22 - 13) / 2 gives 4 above it and leaves 5
            // below.
            chipIcon(layout.chips[i].icon)
                .paint(&painter, QRect(place.x() + chipSides, place.y() + (chipHeight - chipIconSide) / 2, chipIconSide,
                                       chipIconSide));
            painter.setPen(Palette::secondaryText());
            QRect words = place.adjusted(chipSides + chipIconSide + chipIconGap, 0, -chipSides, 0);
            auto label = qt(layout.chips[i].label);
            // The label gets what the sides and the icon leave of the chip, so this applies to a
            // chip that was capped at the column's width.
            if (metrics.horizontalAdvance(label) > words.width())
                label = metrics.elidedText(label, Qt::ElideRight, words.width());
            painter.drawText(words, Qt::AlignLeft | Qt::AlignVCenter, label);
        }
    }
    JournalStatusChip::paintAt(painter, QPoint(rect.right() - padding - layout.pill.width(), rect.top() + padding),
                               layout.status, layout.tone);
}

}

// Entries alone are enabled and selectable; day headers, the more line and the error line can be
// neither picked nor made current by the user.
Qt::ItemFlags JournalRowModel::flags(const QModelIndex& index) const {
    const auto* row = card(index);
    if (!row)
        return Qt::NoItemFlags;
    if (row->kind == JournalRow::Kind::entry)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    return Qt::ItemNeverHasChildren;
}

// For an entry the title is its text, and time, origin and status joined by separators form its
// description and tooltip. Other rows give their own text and leave those two roles empty. The
// remaining roles get an empty QVariant.
QVariant describeJournalRow(const JournalRow& row, int role) {
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != Qt::AccessibleDescriptionRole &&
        role != Qt::ToolTipRole)
        return {};
    const auto* entry = row.entry();
    if (!entry)
        return role == Qt::AccessibleDescriptionRole || role == Qt::ToolTipRole ? QVariant() : QVariant(qt(row.text));
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return qt(entry->title);
    return qt(row.time + std::string(JournalText::separator) + JournalText::origin(*entry) +
              std::string(JournalText::separator) + JournalText::statusWord(*entry));
}

// The delegate keeps a reference to the model, so the model must outlive it.
JournalRowDelegate::JournalRowDelegate(const JournalRowModel& model, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model) {}

// Only stores the width. Heights measured at another width are noticed in heightOf, but the view
// has to ask for the sizes again.
void JournalRowDelegate::setWidth(int width) { m_width = width; }

int JournalRowDelegate::heightOf(const JournalRow& row) const {
    switch (row.kind) {
    case JournalRow::Kind::day:
        return dayTop + QFontMetrics(dayFont()).height() + dayBelow;
    case JournalRow::Kind::more:
        return statusTop + QFontMetrics(moreFont()).height();
    case JournalRow::Kind::error:
        // The text is wrapped here just as paint wraps it: a message of three lines takes
        // statusTop plus three line spacings.
        return statusTop + int(wrapped(qt(row.text), errorFont(), m_width).size()) * QFontMetrics(errorFont()).lineSpacing();
    case JournalRow::Kind::entry:
        break;
    }
    // The list asks for every row's height at each relayout, and only new rows need measuring.
    if (row.measuredWidth != m_width) {
        // The measurement is stored in the row itself and for one width only. Asked at 600, 500
        // and 600 again, a row is measured each time; asked at 600 repeatedly, just once. A change
        // of font alone does not renew it.
        row.measuredHeight = layoutOf(*row.entry(), m_width).height;
        row.measuredWidth = m_width;
    }
    return row.measuredHeight;
}

QSize JournalRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const auto* row = m_model.card(index);
    return row ? QSize(m_width, heightOf(*row)) : QSize(m_width, 0);
}

void JournalRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* row = m_model.card(index);
    if (!row)
        return;
    // The painter is shared with the view and the other rows, so the fonts, pens, brush and
    // antialiasing set below must be undone by the restore at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect& rect = option.rect;
    switch (row->kind) {
    case JournalRow::Kind::day:
        painter->setFont(dayFont());
        painter->setPen(Palette::secondaryText());
        painter->drawText(QRect(rect.left(), rect.top() + dayTop, rect.width(), QFontMetrics(dayFont()).height()),
                          Qt::AlignLeft | Qt::AlignVCenter, qt(row->text));
        break;
    case JournalRow::Kind::more:
        painter->setFont(moreFont());
        painter->setPen(Palette::secondaryText());
        // heightOf gives this row the same height whether loading or not, so the list does not
        // jump when the word appears or goes.
        painter->drawText(rect.adjusted(0, statusTop, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                          m_loading ? Styling::text(FrameText::loading) : QStringLiteral(" "));
        break;
    case JournalRow::Kind::error: {
        painter->setFont(errorFont());
        painter->setPen(Palette::danger());
        int y = rect.top() + statusTop;
        int lineHeight = QFontMetrics(errorFont()).lineSpacing();
        // The wrapping is repeated at the rectangle's width; the row is high enough for the lines
        // if that equals the width given to setWidth.
        for (const auto& line : wrapped(qt(row->text), errorFont(), rect.width())) {
            painter->drawText(QRect(rect.left(), y, rect.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += lineHeight;
        }
        break;
    }
    case JournalRow::Kind::entry:
        paintEntry(*painter, rect, *row);
        // The keyboard's place in the list: the ring around the current row.
        if ((option.state & QStyle::State_HasFocus) && option.widget && FocusRing::shows(*option.widget))
            FocusRing::paint(*painter, QRectF(rect).adjusted(1, 1, -1, -1), Radius::control);
        break;
    }
    painter->restore();
}

}
