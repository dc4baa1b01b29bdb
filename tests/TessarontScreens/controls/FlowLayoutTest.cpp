// The flow layout: its rows as a table (wrapping only past the width, an exact fit staying, a
// wide item alone, the row height of its tallest item, one row without a width), real widgets
// placed by it at several widths, top-aligned, with the height following the width and a wide
// one no wider than the box, and a bar's items after its flexible space at the end of their row.
#include "TessarontScreens/controls/FlowLayout.h"
#include "tests/support/OffscreenApplication.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace tessaront {
namespace {

using Row = FlowLayout::Row;

TEST(FlowLayout, Rows) {
    struct Case {
        const char* name;
        std::vector<QSize> sizes;
        std::optional<int> maxWidth;
        std::vector<Row> rows;
    };
    const Case cases[] = {
        {"no items: one empty row", {}, 100, {Row{{}, 0, 0, 0}}},
        {"the third wraps", {{40, 20}, {50, 20}, {30, 20}}, 100, {Row{{0, 1}, 0, 98, 20}, Row{{2}, 28, 30, 20}}},
        {"an exact fit stays in the row", {{46, 20}, {46, 20}}, 100, {Row{{0, 1}, 0, 100, 20}}},
        {"a wide item stands alone", {{150, 20}}, 100, {Row{{0}, 0, 150, 20}}},
        {"a wide item after another goes to its own row", {{30, 10}, {150, 20}, {30, 10}},
         100, {Row{{0}, 0, 30, 10}, Row{{1}, 18, 150, 20}, Row{{2}, 46, 30, 10}}},
        {"the tallest item sets the row's height", {{20, 20}, {20, 28}}, 100, {Row{{0, 1}, 0, 48, 28}}},
        {"no width: one row", {{40, 20}, {50, 20}, {30, 20}}, std::nullopt, {Row{{0, 1, 2}, 0, 136, 20}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FlowLayout::rows(c.sizes, c.maxWidth, 8), c.rows);
    }
}

// A widget of a fixed ideal size.
class Block : public QWidget {
public:
    Block(QSize size, QWidget* parent) : QWidget(parent), m_size(size) {}
    QSize sizeHint() const override { return m_size; }

private:
    QSize m_size;
};

TEST(FlowLayout, PlacesWidgetsInRowsAtEachWidth) {
    test::offscreenApplication();
    QWidget box;
    auto* flow = new FlowLayout(8, &box);
    std::vector<Block*> blocks;
    for (QSize size : {QSize(60, 20), QSize(80, 28), QSize(40, 20), QSize(100, 20)}) {
        blocks.push_back(new Block(size, &box));
        flow->addWidget(blocks.back());
    }
    for (int width : {400, 200, 150, 90}) {
        SCOPED_TRACE(width);
        std::vector<QSize> sizes;
        for (auto* block : blocks)
            sizes.push_back(block->sizeHint());
        auto rows = FlowLayout::rows(sizes, width, 8);
        box.resize(width, flow->heightForWidth(width));
        box.show();
        QApplication::processEvents();
        // Every block at its row's top and left to right from the row's start, at its ideal size
        // but no wider than the box.
        for (const auto& row : rows) {
            int x = 0;
            for (int item : row.items) {
                auto* block = blocks[std::size_t(item)];
                auto size = block->sizeHint().boundedTo(QSize(width, block->sizeHint().height()));
                EXPECT_EQ(block->geometry(), QRect(QPoint(x, row.y), size)) << "item " << item;
                x += block->sizeHint().width() + 8;
            }
        }
        EXPECT_EQ(flow->heightForWidth(width), rows.back().y + rows.back().height);
    }
    // The widths that matter, told outright.
    box.resize(200, flow->heightForWidth(200));
    QApplication::processEvents();
    EXPECT_EQ(blocks[2]->pos(), QPoint(156, 0)) << "60+8+80+8+40 = 196 fits in 200";
    EXPECT_EQ(blocks[3]->pos(), QPoint(0, 36)) << "the 100 one wraps below the 28-high row";
    EXPECT_EQ(flow->heightForWidth(200), 56);
    box.resize(150, flow->heightForWidth(150));
    QApplication::processEvents();
    EXPECT_EQ(blocks[2]->pos(), QPoint(0, 36));
    EXPECT_EQ(blocks[3]->pos(), QPoint(48, 36)) << "40+8+100 = 148 fits in 150";
    EXPECT_EQ(flow->heightForWidth(150), 56);
    box.resize(90, flow->heightForWidth(90));
    QApplication::processEvents();
    EXPECT_EQ(blocks[1]->pos(), QPoint(0, 28));
    EXPECT_EQ(blocks[3]->geometry(), QRect(0, 92, 90, 20)) << "wider than the box: alone, as wide as the box";
    EXPECT_EQ(flow->heightForWidth(90), 112);

    // A hidden widget takes no place.
    blocks[0]->hide();
    box.resize(400, flow->heightForWidth(400));
    QApplication::processEvents();
    EXPECT_EQ(blocks[1]->pos(), QPoint(0, 0));
}
// A bar of buttons with a flexible space before the last (Approve, Edit, Respond … Reject) and
// items of two heights, centred in their row: the last stands at the end of the row it falls in.
TEST(FlowLayout, ItemsAfterTheFlexibleSpaceStandAtTheEndOfTheirRow) {
    test::offscreenApplication();
    QWidget box;
    auto* flow = new FlowLayout(8, &box);
    std::vector<Block*> blocks;
    for (QSize size : {QSize(100, 36), QSize(60, 36), QSize(80, 28), QSize(90, 36)}) {
        blocks.push_back(new Block(size, &box));
        flow->addWidget(blocks.back());
    }
    flow->setTrailingFrom(3);
    flow->setRowsCentred(true);
    box.resize(400, flow->heightForWidth(400));
    box.show();
    QApplication::processEvents();
    EXPECT_EQ(blocks[2]->pos(), QPoint(176, 4)) << "centred in the 36-high row";
    EXPECT_EQ(blocks[3]->pos(), QPoint(310, 0)) << "at the end of the one row";
    box.resize(280, flow->heightForWidth(280));
    QApplication::processEvents();
    EXPECT_EQ(blocks[2]->pos(), QPoint(176, 4));
    EXPECT_EQ(blocks[3]->pos(), QPoint(190, 44)) << "wrapped below, at the end of its own row";
    EXPECT_EQ(flow->heightForWidth(280), 80);
}

}
}
