// The columns layout: its widths as a table (each column at its width with room to spare, the
// rest column taking what is left, every column giving way in proportion in less room, a column
// at its least staying there while the others share what is missing, whole pixels that add up),
// and real rows laid out by it: two rows of the same columns line up at every width, stay inside
// it, and are as high as their wrapped words; a column's sizes are asked once per width until it
// changes.
#include "TessarontScreens/controls/ColumnsLayout.h"
#include "tests/support/OffscreenApplication.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <numeric>

namespace tessaront {
namespace {

using Span = ColumnsLayout::Span;

TEST(ColumnsLayout, Widths) {
    struct Case {
        const char* name;
        std::vector<Span> columns;
        int room;
        std::vector<int> widths;
    };
    const Case cases[] = {
        {"room to spare: the rest column takes it", {{220, 0, false}, {160, 0, true}, {100, 0, false}}, 600, {220, 280, 100}},
        {"the widths exactly", {{220, 0, false}, {160, 0, true}, {100, 0, false}}, 480, {220, 160, 100}},
        {"half the room: each at half its width", {{220, 0, false}, {160, 0, true}, {100, 0, false}}, 240, {110, 80, 50}},
        {"a column at its least stays there, the others share the rest",
         {{220, 0, false}, {160, 0, true}, {100, 90, false}},
         240,
         {87, 63, 90}},
        {"less room than the leasts: each at its least", {{100, 30, false}, {100, 20, true}, {100, 10, false}}, 50, {30, 20, 10}},
        {"thirds in whole pixels that add up", {{100, 0, false}, {100, 0, false}, {100, 0, false}}, 200, {67, 66, 67}},
        {"no rest column: the room to spare stays empty", {{100, 0, false}, {50, 0, false}}, 300, {100, 50}},
        {"a least above the width counts as the width", {{50, 80, false}, {100, 0, true}}, 150, {80, 70}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ColumnsLayout::widths(c.columns, c.room), c.widths);
    }
}

TEST(ColumnsLayout, RowsOfTheSameColumnsLineUpInsideTheirWidth) {
    test::offscreenApplication();
    const std::vector<ColumnsLayout::Column> columns{{220, 40}, {160, 40, true}, {100, 40}};
    QWidget table;
    auto* stack = new QVBoxLayout(&table);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    std::vector<std::vector<QLabel*>> rows;
    for (const auto& words : {std::vector<QString>{"Role", "Schedule", "Autonomy"},
                              std::vector<QString>{"Content and search", "Every weekday at nine, and on each new pull request",
                                                   "A2"}}) {
        auto* row = new QWidget(&table);
        auto* layout = new ColumnsLayout(8, row);
        layout->setContentsMargins(16, 0, 16, 0);
        rows.emplace_back();
        for (std::size_t i = 0; i < words.size(); ++i) {
            auto* label = new QLabel(words[i], row);
            label->setWordWrap(true);
            layout->addColumn(label, columns[i], Qt::AlignVCenter);
            rows.back().push_back(label);
        }
        stack->addWidget(row);
    }
    EXPECT_EQ(table.minimumSizeHint().width(), 16 + 40 + 8 + 40 + 8 + 40 + 16);

    for (int width : {900, 512, 300}) {
        SCOPED_TRACE(width);
        table.resize(width, table.heightForWidth(width));
        table.show();
        QApplication::processEvents();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            EXPECT_EQ(rows[0][i]->x(), rows[1][i]->x()) << "column " << i;
            EXPECT_EQ(rows[0][i]->width(), rows[1][i]->width()) << "column " << i;
        }
        EXPECT_EQ(rows[1][2]->geometry().right(), width - 16 - 1) << "the last column ends at the margin";
        for (auto* words : rows[1])
            EXPECT_GE(words->height(), words->heightForWidth(words->width())) << words->text().toStdString();
    }
    // The widths that matter, told outright: at 512 the room is 512 - 32 - 16 = 464, less than
    // the 480 of the widths, so each column gives way by a thirtieth.
    table.resize(512, table.heightForWidth(512));
    QApplication::processEvents();
    EXPECT_EQ(rows[1][0]->width(), 213);
    EXPECT_EQ(rows[1][1]->width(), 154);
    EXPECT_EQ(rows[1][2]->width(), 97);
    table.resize(900, table.heightForWidth(900));
    QApplication::processEvents();
    EXPECT_EQ(rows[1][0]->width(), 220);
    EXPECT_EQ(rows[1][1]->width(), 900 - 32 - 16 - 220 - 100);
}

// A wrapped label that counts the times it is asked its size and its height, each one a layout
// of its words.
class CountingLabel : public QLabel {
public:
    using QLabel::QLabel;
    QSize sizeHint() const override {
        ++hints;
        return QLabel::sizeHint();
    }
    int heightForWidth(int width) const override {
        ++heights;
        return QLabel::heightForWidth(width);
    }
    mutable int hints = 0;
    mutable int heights = 0;
};

// The layouts above a row ask its sizes at one width many times over (a page of fifty rows in a
// scroll area asked each of its words some twenty times): a column's widget is asked once per
// width, and again only after it changes.
TEST(ColumnsLayout, AsksAColumnItsSizesOncePerWidthUntilItChanges) {
    test::offscreenApplication();
    QWidget row;
    auto* layout = new ColumnsLayout(8, &row);
    auto* words = new CountingLabel("Every weekday at nine, and on each new pull request", &row);
    words->setWordWrap(true);
    layout->addColumn(words, {std::nullopt, 40, true}, Qt::AlignVCenter);
    auto* badge = new QLabel("A2", &row);
    layout->addColumn(badge, {100, 40}, Qt::AlignVCenter);

    auto pass = [&](int width) {
        int height = row.heightForWidth(width);
        (void)row.sizeHint();
        layout->setGeometry(QRect(0, 0, width, height));
        return height;
    };
    // Whether passes at width after the first ask the label again.
    auto asksAgain = [&](int width) {
        pass(width);
        int hints = words->hints;
        int heights = words->heights;
        for (int again = 0; again < 3; ++again)
            pass(width);
        return words->hints != hints || words->heights != heights;
    };
    EXPECT_FALSE(asksAgain(500));
    int wide = pass(500);
    EXPECT_GE(words->heights, 1);

    int heights = words->heights;
    int narrow = pass(180);
    EXPECT_GT(narrow, wide) << "the words wrap onto more lines";
    EXPECT_GT(words->heights, heights) << "a new width asks";
    EXPECT_FALSE(asksAgain(180));
    EXPECT_FALSE(asksAgain(500)) << "the first width is still known";

    int hints = words->hints;
    heights = words->heights;
    words->setText("Daily");
    EXPECT_LT(pass(180), narrow) << "changed words are measured anew";
    EXPECT_GT(words->hints, hints);
    EXPECT_GT(words->heights, heights);
    EXPECT_FALSE(asksAgain(180));

    // A column hidden and shown again gives its room and takes it back.
    row.show();
    pass(300);
    int beside = words->width();
    badge->hide();
    pass(300);
    EXPECT_EQ(words->width(), 300) << "the hidden column left its room";
    badge->show();
    pass(300);
    EXPECT_EQ(words->width(), beside);
}

}
}
