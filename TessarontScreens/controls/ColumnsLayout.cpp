/*
 * Lays widgets side by side in columns, each with a wanted width, a least width and perhaps a
 * claim on spare room, or one under another when stacking is on and the least widths no longer
 * fit. Size queries and setGeometry() both start from shown(), then ask stacksAt() for the
 * arrangement and widthsAcross() for the pixel widths. The heights reported and the places given
 * therefore come from the same decisions. Items cache their sizes, and those caches last until
 * invalidate() clears them.
 */
#include "TessarontScreens/controls/ColumnsLayout.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tessaront {

namespace {

// A column's widget that keeps its sizes (its hint, its least and most, its heights for the widths
// last asked) until the layout is invalidated, as the box layouts' items do: every pass of the layouts
// above asks again, and a chip or a wrapped label answers by shaping its text anew. Its widget's
// change of size, text or visibility invalidates the layout.
class MeasuredItem : public QWidgetItem {
public:
    using QWidgetItem::QWidgetItem;

    QSize sizeHint() const override {
        if (!m_hint)
            m_hint = QWidgetItem::sizeHint();
        return *m_hint;
    }

    QSize minimumSize() const override {
        if (!m_least)
            m_least = QWidgetItem::minimumSize();
        return *m_least;
    }

    QSize maximumSize() const override {
        if (!m_most)
            m_most = QWidgetItem::maximumSize();
        return *m_most;
    }

    int heightForWidth(int width) const override {
        for (const auto& [at, height] : m_heights)
            if (at == width)
                return height;
        // A few widths: the layout's own ideal width, the room it is given, the room beside a
        // scroll bar.
        if (m_heights.size() == 4)
            m_heights.erase(m_heights.begin());
        return m_heights.emplace_back(width, QWidgetItem::heightForWidth(width)).second;
    }

    void invalidate() override {
        m_hint.reset();
        m_least.reset();
        m_most.reset();
        m_heights.clear();
        QWidgetItem::invalidate();
    }

private:
    // An empty optional means not asked since the last invalidate(). The caches are mutable
    // because the size queries that fill them are const.
    mutable std::optional<QSize> m_hint, m_least, m_most;
    mutable std::vector<std::pair<int, int>> m_heights; // width, height
};

}

// Returns one width per column, in order. Room beyond the wanted widths goes to the first column
// that takes the rest, or stays unused if none does. When room is short, columns shrink towards
// their least widths but not below, so the sum can exceed room.
std::vector<int> ColumnsLayout::widths(const std::vector<Span>& columns, int room) {
    std::vector<double> nominal;
    double total = 0;
    for (const auto& column : columns) {
        // A wanted width below the least counts as the least, so no column starts out under its
        // limit.
        nominal.push_back(std::max(column.width, column.least));
        total += nominal.back();
    }
    auto sized = nominal;
    if (room >= total) {
        auto rest = std::find_if(columns.begin(), columns.end(), [](const Span& column) { return column.takesRest; });
        if (rest != columns.end())
            sized[std::size_t(rest - columns.begin())] += room - total;
    } else {
        // Each column gives way in proportion to its width; one that reaches its least stays
        // there, and the others share what is still missing.
        double missing = total - std::max(room, 0);
        std::vector<bool> giving;
        for (std::size_t i = 0; i < columns.size(); ++i)
            giving.push_back(nominal[i] > columns[i].least);
        // Each pass either ends the loop or fixes at least one more column at its least, so it
        // finishes. For example, widths 200 and 100 with leasts 100 and 90 in a room of 240 miss
        // 60. Proportional shares would leave 160 and 80; the second stops at 90, giving 10, and
        // the first gives the other 50, ending at 150.
        while (missing > 0) {
            double share = 0;
            for (std::size_t i = 0; i < columns.size(); ++i)
                if (giving[i])
                    share += nominal[i];
            // Every column is at its least already; what is still missing cannot be taken from any
            // of them.
            if (share <= 0)
                break;
            std::vector<std::size_t> atLeast;
            for (std::size_t i = 0; i < columns.size(); ++i)
                if (giving[i] && nominal[i] - missing * nominal[i] / share < columns[i].least)
                    atLeast.push_back(i);
            // Shares are taken from the nominal widths, not from an earlier pass, so sized is
            // written only once no column would fall under its least.
            if (atLeast.empty()) {
                for (std::size_t i = 0; i < columns.size(); ++i)
                    if (giving[i])
                        sized[i] = nominal[i] - missing * nominal[i] / share;
                break;
            }
            for (auto i : atLeast) {
                missing -= nominal[i] - columns[i].least;
                sized[i] = columns[i].least;
                giving[i] = false;
            }
        }
    }
    // Whole pixels that add up: each column ends where the running sum, rounded, ends.
    std::vector<int> whole;
    double end = 0;
    int start = 0;
    for (double width : sized) {
        end += width;
        int next = int(std::lround(end));
        whole.push_back(next - start);
        start = next;
    }
    return whole;
}

ColumnsLayout::ColumnsLayout(int spacing, QWidget* parent) : QLayout(parent) {
    setSpacing(spacing);
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items but not the widgets in them, which belong to their parent widget.
ColumnsLayout::~ColumnsLayout() {
    for (auto& entry : m_entries)
        delete entry.item;
}

void ColumnsLayout::addColumn(QWidget* widget, Column column, Qt::Alignment alignment) {
    // Makes the widget a child of the layout's parent widget, which an item alone would not do.
    addChildWidget(widget);
    auto* item = new MeasuredItem(widget);
    item->setAlignment(alignment);
    m_entries.push_back({item, column});
    invalidate();
}

void ColumnsLayout::setStacking(std::optional<int> gap) {
    m_stackGap = gap;
    invalidate();
}

// The generic way in from QLayout: the item gets a default Column and is not wrapped in a
// MeasuredItem, so its sizes are not cached here.
void ColumnsLayout::addItem(QLayoutItem* item) {
    m_entries.push_back({item, Column{}});
    invalidate();
}

int ColumnsLayout::count() const { return int(m_entries.size()); }

QLayoutItem* ColumnsLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? m_entries[std::size_t(index)].item : nullptr;
}

// Hands the item to the caller, who must delete it. Later items move down by one, and null for an
// index out of range ends loops that take index 0 until nothing is left.
QLayoutItem* ColumnsLayout::takeAt(int index) {
    if (index < 0 || index >= count())
        return nullptr;
    auto* item = m_entries[std::size_t(index)].item;
    m_entries.erase(m_entries.begin() + index);
    invalidate();
    return item;
}

Qt::Orientations ColumnsLayout::expandingDirections() const {
    Qt::Orientations directions = Qt::Horizontal;
    for (const auto& entry : m_entries)
        directions |= entry.item->expandingDirections() & Qt::Vertical;
    return directions;
}

// A negative spacing counts as none, so columns never overlap through it.
int ColumnsLayout::gap() const { return std::max(0, spacing()); }

// The columns that take part now: empty items, such as those of hidden widgets, get neither width
// nor gap. A width or least not set for the column comes from the item's own hint or minimum. The
// item pointers stay owned by m_entries.
std::vector<std::pair<QLayoutItem*, ColumnsLayout::Span>> ColumnsLayout::shown() const {
    std::vector<std::pair<QLayoutItem*, Span>> columns;
    for (const auto& entry : m_entries) {
        if (entry.item->isEmpty())
            continue;
        Span span;
        span.least = entry.column.least.value_or(entry.item->minimumSize().width());
        span.width = entry.column.width.value_or(entry.item->sizeHint().width());
        span.takesRest = entry.column.takesRest;
        columns.emplace_back(entry.item, span);
    }
    return columns;
}

std::vector<int> ColumnsLayout::widthsAcross(const std::vector<std::pair<QLayoutItem*, Span>>& columns, int width) const {
    auto margins = contentsMargins();
    // Margins and the gaps between columns come off first: 400 wide with three columns, a gap of
    // 10 and no margins leaves 380 to share.
    int room = width - margins.left() - margins.right() - gap() * std::max(0, int(columns.size()) - 1);
    std::vector<Span> spans;
    for (const auto& column : columns)
        spans.push_back(column.second);
    return widths(spans, room);
}

// Takes the full width, margins included. With leasts of 120 and 80, a gap of 10 and no margins,
// the columns need 210: at 210 they stand side by side, at 209 they stack.
bool ColumnsLayout::stacksAt(const std::vector<std::pair<QLayoutItem*, Span>>& columns, int width) const {
    if (!m_stackGap)
        return false;
    auto margins = contentsMargins();
    int least = margins.left() + margins.right() + gap() * std::max(0, int(columns.size()) - 1);
    for (const auto& column : columns)
        least += column.second.least;
    return width < least;
}

bool ColumnsLayout::hasHeightForWidth() const {
    return std::any_of(m_entries.begin(), m_entries.end(), [](const Entry& entry) { return entry.item->hasHeightForWidth(); });
}

namespace {

int heightAt(QLayoutItem& item, int width) {
    return item.hasHeightForWidth() ? item.heightForWidth(width) : item.sizeHint().height();
}

}

int ColumnsLayout::heightForWidth(int width) const {
    auto columns = shown();
    auto margins = contentsMargins();
    int height = 0;
    // Stacked, the heights add up with a gap between them, each item having the whole inner width;
    // side by side, the tallest column at its own width decides.
    if (stacksAt(columns, width)) {
        int across = width - margins.left() - margins.right();
        for (const auto& column : columns)
            height += heightAt(*column.first, across);
        height += *m_stackGap * std::max(0, int(columns.size()) - 1);
    } else {
        auto sized = widthsAcross(columns, width);
        for (std::size_t i = 0; i < columns.size(); ++i)
            height = std::max(height, heightAt(*columns[i].first, sized[i]));
    }
    return height + margins.top() + margins.bottom();
}

QSize ColumnsLayout::sizeHint() const {
    auto columns = shown();
    auto margins = contentsMargins();
    int width = margins.left() + margins.right() + gap() * std::max(0, int(columns.size()) - 1);
    int height = 0;
    for (const auto& [item, span] : columns) {
        // The same lower bound as in widths(), so at the hinted width every column gets what it
        // wants and stacksAt() does not stack.
        width += std::max(span.width, span.least);
        height = std::max(height, item->sizeHint().height());
    }
    if (hasHeightForWidth())
        return {width, heightForWidth(width)};
    return {width, height + margins.top() + margins.bottom()};
}

QSize ColumnsLayout::minimumSize() const {
    auto columns = shown();
    auto margins = contentsMargins();
    int width = margins.left() + margins.right() + gap() * std::max(0, int(columns.size()) - 1);
    int height = 0;
    int widest = 0;
    for (const auto& [item, span] : columns) {
        width += span.least;
        widest = std::max(widest, span.least);
        height = std::max(height, item->minimumSize().height());
    }
    // With stacking on, only the widest column has to fit. Keeping the sum of the leasts here
    // would stop the layouts above from ever narrowing this one to where it stacks.
    if (m_stackGap)
        width = margins.left() + margins.right() + widest;
    return {width, height + margins.top() + margins.bottom()};
}

void ColumnsLayout::invalidate() {
    // The items' caches must go together with the layout's own state, or the next pass would reuse
    // old sizes. The cast skips items that came through addItem(), which may be of another class.
    for (auto& entry : m_entries)
        if (auto* measured = dynamic_cast<MeasuredItem*>(entry.item))
            measured->invalidate();
    QLayout::invalidate();
}

void ColumnsLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    auto columns = shown();
    QRect inner = rect.marginsRemoved(contentsMargins());
    // Decided on the full width, as in heightForWidth(), so the height reported for a width
    // matches the arrangement made at it.
    if (stacksAt(columns, rect.width())) {
        int y = inner.y();
        for (const auto& column : columns) {
            int height = heightAt(*column.first, inner.width());
            column.first->setGeometry(QRect(inner.x(), y, inner.width(), height));
            y += height + *m_stackGap;
        }
        return;
    }
    auto sized = widthsAcross(columns, rect.width());
    int x = inner.x();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // Each item gets the full inner height; its alignment, if set, places the widget within
        // that cell.
        columns[i].first->setGeometry(QRect(x, inner.y(), sized[i], inner.height()));
        x += sized[i] + gap();
    }
}

}
