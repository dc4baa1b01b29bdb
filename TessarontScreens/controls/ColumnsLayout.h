// ColumnsLayout: widgets side by side in columns of set widths, like the columns of a table that
// line up from row to row. While the room holds every column at its width, each keeps it and the
// column that takes the rest grows with the room; in less room every column gives way in
// proportion to its width, none below its least, so a window at its least size still holds the
// whole row. Rows laid out by layouts of the same columns at the same width line up. A layout
// may stack instead: where even the leasts do not fit, its columns stand one below the other,
// each across the whole width (the facts under an escalation in a narrow detail).
#pragma once

#include <QLayout>

#include <optional>
#include <vector>

namespace tessaront {

class ColumnsLayout : public QLayout {
public:
    struct Column {
        // Its width while there is room; for the column that takes the rest, its share when the
        // room is short. None: its widget's ideal width.
        std::optional<int> width;
        // The width it never narrows below; none: its widget's least width.
        std::optional<int> least;
        // It takes whatever room the widths leave.
        bool takesRest = false;
    };
    // A column's widths, resolved.
    struct Span {
        int width = 0;
        int least = 0;
        bool takesRest = false;
    };

    // The width of each column in room (the spacing between them already taken off).
    static std::vector<int> widths(const std::vector<Span>& columns, int room);

    explicit ColumnsLayout(int spacing, QWidget* parent = nullptr);
    ~ColumnsLayout() override;

    // Adds widget as the next column. alignment: none, it fills its column; else it takes its
    // own size there, placed as alignment says.
    void addColumn(QWidget* widget, Column column, Qt::Alignment alignment = {});

    // Where the room is less than the columns' leasts, sets them one below the other, gap apart;
    // none: they stay side by side at their leasts.
    void setStacking(std::optional<int> gap);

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
    void invalidate() override;

private:
    struct Entry {
        QLayoutItem* item = nullptr;
        Column column;
    };
    // The columns shown (a hidden widget takes no column), with their widths resolved.
    std::vector<std::pair<QLayoutItem*, Span>> shown() const;
    // The widths of the shown columns across width (margins included).
    std::vector<int> widthsAcross(const std::vector<std::pair<QLayoutItem*, Span>>& columns, int width) const;
    int gap() const;
    // Whether the shown columns stand one below the other at width.
    bool stacksAt(const std::vector<std::pair<QLayoutItem*, Span>>& columns, int width) const;

    std::vector<Entry> m_entries;
    std::optional<int> m_stackGap;
};

}
