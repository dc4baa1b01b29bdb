/*
 * Breaks the visible items into rows with one pure function, rows(), which the height, the ideal
 * size and the placing share. Qt asks heightForWidth() for the height at a given width, and
 * setGeometry() then wraps again and places the items. The layout owns the items given to
 * addItem() until takeAt() hands them back. Whatever changes the items or their placing calls
 * invalidate(), so that the layout is worked out anew.
 */
#include "TessarontKit/screens/controls/FlowLayout.h"

#include <QWidget>

#include <algorithm>

namespace tessaront {

FlowLayout::FlowLayout(int spacing, QWidget* parent) : QLayout(parent) {
    setSpacing(spacing);
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    for (auto* item : m_items)
        delete item;
}

// With widths 40, 50 and 30, spacing 10 and maxWidth 100, the first two fill the row exactly (40 +
// 10 + 50) and the third starts a new one, 10 below the taller of them.
std::vector<FlowLayout::Row> FlowLayout::rows(const std::vector<QSize>& sizes, std::optional<int> maxWidth, int spacing) {
    std::vector<Row> built(1);
    for (int position = 0; position < int(sizes.size()); ++position) {
        const auto& size = sizes[std::size_t(position)];
        // An empty row takes its item whatever the width, so an item that is too wide gets a row
        // of its own and no empty row is left above it.
        if (!built.back().items.empty() && maxWidth && built.back().width + spacing + size.width() > *maxWidth) {
            // push_back may move the rows, but the new Row is built from last before that happens.
            const auto& last = built.back();
            built.push_back(Row{{}, last.y + last.height + spacing, 0, 0});
        }
        auto& row = built.back();
        int lead = row.items.empty() ? 0 : spacing;
        row.items.push_back(position);
        row.width += lead + size.width();
        row.height = std::max(row.height, size.height());
    }
    return built;
}

void FlowLayout::setTrailingFrom(std::optional<int> position) {
    m_trailingFrom = position;
    invalidate();
}

void FlowLayout::setRowsCentred(bool centred) {
    m_centred = centred;
    invalidate();
}

void FlowLayout::addItem(QLayoutItem* item) {
    m_items.push_back(item);
    invalidate();
}

int FlowLayout::count() const { return int(m_items.size()); }

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? m_items[std::size_t(index)] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= count())
        return nullptr;
    auto* item = m_items[std::size_t(index)];
    m_items.erase(m_items.begin() + index);
    invalidate();
    return item;
}

Qt::Orientations FlowLayout::expandingDirections() const { return {}; }

bool FlowLayout::hasHeightForWidth() const { return true; }

// A negative spacing() counts as 0, so it cannot pull neighbours over each other.
int FlowLayout::flowSpacing() const { return std::max(0, spacing()); }

// Hidden widgets take no place, as in Qt's own layouts.
std::vector<QSize> FlowLayout::idealSizes() const {
    std::vector<QSize> sizes;
    for (auto* item : m_items)
        sizes.push_back(item->isEmpty() ? QSize(0, 0) : item->sizeHint());
    return sizes;
}

int FlowLayout::heightForWidth(int width) const {
    auto margins = contentsMargins();
    auto sizes = idealSizes();
    std::vector<QSize> shown;
    // Empty sizes are left out altogether, so a hidden item adds no spacing either.
    for (const auto& size : sizes)
        if (!size.isEmpty())
            shown.push_back(size);
    auto built = rows(shown, width - margins.left() - margins.right(), flowSpacing());
    return built.back().y + built.back().height + margins.top() + margins.bottom();
}

QSize FlowLayout::sizeHint() const {
    auto margins = contentsMargins();
    std::vector<QSize> shown;
    for (const auto& size : idealSizes())
        if (!size.isEmpty())
            shown.push_back(size);
    auto built = rows(shown, std::nullopt, flowSpacing());
    return {built.back().width + margins.left() + margins.right(), built.back().height + margins.top() + margins.bottom()};
}

// The layout can narrow to any width: it wraps instead, and its height follows the width.
QSize FlowLayout::minimumSize() const {
    auto margins = contentsMargins();
    return {margins.left() + margins.right(), margins.top() + margins.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    QRect inner = rect.marginsRemoved(contentsMargins());
    std::vector<QSize> shown;
    std::vector<QLayoutItem*> placed;
    std::vector<bool> trailing;
    for (int position = 0; position < count(); ++position) {
        auto* item = m_items[std::size_t(position)];
        if (item->isEmpty())
            continue;
        shown.push_back(item->sizeHint());
        placed.push_back(item);
        // position counts hidden items too, while the rows index shown, placed and trailing, so
        // the flag is settled here for each visible item.
        trailing.push_back(m_trailingFrom && position >= *m_trailingFrom);
    }
    for (const auto& row : rows(shown, inner.width(), flowSpacing())) {
        int x = inner.x();
        // With 200 inside and a row 120 wide, the first trailing item moves 80 to the right and
        // the rest follow it up to the edge. Testing for the row's front first keeps item 0 from
        // looking up a flag before the first.
        for (int position : row.items) {
            auto size = shown[std::size_t(position)];
            // The first trailing item takes the row's room to spare before it.
            if (trailing[std::size_t(position)] && (position == row.items.front() || !trailing[std::size_t(position) - 1]))
                x += std::max(0, inner.width() - row.width);
            int y = inner.y() + row.y + (m_centred ? (row.height - size.height()) / 2 : 0);
            size.setWidth(std::min(size.width(), std::max(0, inner.width())));
            placed[std::size_t(position)]->setGeometry(QRect(QPoint(x, y), size));
            x += size.width() + flowSpacing();
        }
    }
}

}
