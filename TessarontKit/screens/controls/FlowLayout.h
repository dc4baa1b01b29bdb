// FlowLayout: sets its items side by side at their ideal sizes and wraps them into a new row when
// the next one would not fit the width, like words in a paragraph (evidence links, chips, and the
// buttons and menus of a bar that must wrap in a narrow window). Items are top-aligned in their
// row, or centred in it; a row is never centred or justified, but the items after a bar's
// flexible space stand at the end of the row they fall in. An item wider than the width is never
// refused: it stands alone in its row, as wide as the row (its words cut there), so nothing of it
// lies beyond what holds the layout.
#pragma once

#include <QLayout>

#include <optional>
#include <vector>

namespace tessaront {

class FlowLayout : public QLayout {
public:
    struct Row {
        std::vector<int> items; // positions in the layout, left to right
        int y = 0;              // the row's top below the layout's top
        int width = 0;          // what its items take, spacing included
        int height = 0;         // its tallest item's

        friend bool operator==(const Row&, const Row&) = default;
    };

    // spacing: between neighbours in a row and between rows.
    explicit FlowLayout(int spacing, QWidget* parent = nullptr);
    ~FlowLayout() override;

    // The rows of items of these ideal sizes in maxWidth (none: unbounded, one row). Always at
    // least one row, empty when there are no items.
    static std::vector<Row> rows(const std::vector<QSize>& sizes, std::optional<int> maxWidth, int spacing);

    // The items from here on stand at the end of their row, as after a flexible space (none: every
    // item from the row's start).
    void setTrailingFrom(std::optional<int> position);
    // Centres each item in its row's height instead of setting it at the row's top.
    void setRowsCentred(bool centred);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    std::vector<QSize> idealSizes() const;
    int flowSpacing() const;

    std::vector<QLayoutItem*> m_items;
    std::optional<int> m_trailingFrom;
    bool m_centred = false;
};

}
