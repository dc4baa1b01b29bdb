// The settings' computers card on the offscreen platform, as a person and a screen reader meet it:
// each computer reads as a panel named by its name and its chip's word, holding the laptop icon,
// the name, the detail line and the chip in that order, each where it is painted, the chip's dot
// in its colour and the line between rows above every row but the first; a name too long for
// the column is cut and leaves the chip whole, and the card never widens the page for it; a new
// list keeps the row (and what a reader holds of it) of every computer still listed.
#include "TessarontScreens/computers/ComputerRow.h"
#include "TessarontScreens/computers/ComputersSection.h"
#include "TessarontScreens/controls/Palette.h"
#include "tests/support/AccessibleReading.h"
#include "tests/support/ComputerSamples.h"
#include "tests/support/OffscreenApplication.h"

#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QVBoxLayout>

#include <gtest/gtest.h>


namespace tessaront {
namespace {

using test::computer;
using test::findShown;
using test::readInside;
using Read = test::ReadElement;

class ComputersSectionTest : public testing::Test {
protected:
    ComputersSectionTest() {
        // The settings page's column: at least 300, at most 470 wide.
        column.setMinimumWidth(300);
        column.setMaximumWidth(470);
        auto* layout = new QVBoxLayout(&column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(section);
        layout->addStretch(1);
    }

    void show(int width) {
        column.resize(width, 600);
        column.show();
        QApplication::processEvents();
    }

    QApplication& app = test::offscreenApplication();
    WallClock clock = WallClock::stopped(*parseTimestamp("2026-03-02T09:30:00Z"), *date::locate_zone("UTC"));
    QWidget column;
    ComputersSection* section = new ComputersSection(ComputersSection::Layout::full, clock, &column);
};

TEST_F(ComputersSectionTest, EachRowReadsAsItsIconTextsAndChipWherePainted) {
    section->setRunners(std::vector<Runner>{computer("r1", "old desk", "2026-02-27T10:00:00Z"),
                                            computer("r2", "studio", "2026-03-02T09:29:00Z")});
    show(470);
    auto* page = QAccessible::queryAccessibleInterface(&column);
    using Role = QAccessible::Role;
    struct Case {
        QString row;
        std::vector<Read> texts;
        QColor chip;
        bool lineAbove;
    };
    const Case cases[] = {
        {QStringLiteral("old desk, Offline"),
         {{Role::Graphic, QStringLiteral("Computer"), {}},
          {Role::StaticText, QStringLiteral("old desk"), {}},
          {Role::StaticText, QStringLiteral("Linux \u00B7 offline since 27 Feb 10:00"), {}},
          {Role::Client, QStringLiteral("Offline"), {}}},
         Palette::danger(),
         false},
        {QStringLiteral("studio, Online"),
         {{Role::Graphic, QStringLiteral("Computer"), {}},
          {Role::StaticText, QStringLiteral("studio"), {}},
          {Role::StaticText, QStringLiteral("Linux \u00B7 last heartbeat 1 min ago"), {}},
          {Role::Client, QStringLiteral("Online"), {}}},
         Palette::accent(),
         true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.row.toStdString());
        auto* row = findShown(*page, Role::Client, each.row);
        ASSERT_NE(row, nullptr);
        auto texts = readInside(*row);
        EXPECT_EQ(texts, each.texts);
        ASSERT_EQ(texts.size(), 4u);
        // Each where it is painted: inside the row, the texts after the icon, the chip after them.
        auto bounds = row->rect();
        for (const auto& text : texts)
            EXPECT_TRUE(bounds.contains(text.rect)) << text.name.toStdString();
        EXPECT_GE(texts[1].rect.left(), texts[0].rect.right());
        EXPECT_GE(texts[3].rect.left(), texts[2].rect.right());
        EXPECT_GE(texts[2].rect.top(), texts[1].rect.bottom());

        auto* widget = static_cast<QWidget*>(row->object());
        ASSERT_NE(widget, nullptr);
        auto picture = widget->grab().toImage();
        auto chip = QRect(widget->mapFromGlobal(texts[3].rect.topLeft()), texts[3].rect.size());
        // The chip's dot, 8 from its start, 6 across, in the middle of its height.
        EXPECT_EQ(picture.pixelColor(chip.left() + 11, chip.center().y()).rgb(), each.chip.rgb());
        EXPECT_EQ(picture.pixelColor(widget->width() / 2, 0).rgb() == Palette::line().rgb(), each.lineAbove);
    }
}

// A name longer than the column has room for is cut where the texts end: the chip stays whole at
// the row's end, the name still reads whole, and the card asks no more width of the page than a
// short name would (the page's columns must fit the window at its least).
TEST_F(ComputersSectionTest, ALongNameIsCutAndNeverWidensTheColumn) {
    std::string name;
    for (int i = 0; i < 12; ++i)
        name += "build-server-of-the-team-";
    section->setRunners(std::vector<Runner>{computer("r1", name, "2026-03-02T09:29:00Z")});
    show(300);
    EXPECT_LE(section->minimumSizeHint().width(), 300);
    EXPECT_LE(section->width(), 300);
    auto* page = QAccessible::queryAccessibleInterface(&column);
    auto* row = findShown(*page, QAccessible::Client, QString::fromStdString(name) + QStringLiteral(", Online"));
    ASSERT_NE(row, nullptr);
    auto texts = readInside(*row);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[1].name.toStdString(), name);
    auto bounds = row->rect();
    EXPECT_TRUE(bounds.contains(texts[3].rect)) << "the chip is whole";
    EXPECT_LE(texts[1].rect.right(), texts[3].rect.left()) << "the name stops before the chip";
    EXPECT_LE(bounds.right(), column.mapToGlobal(QPoint(column.width() - 1, 0)).x());
}

// A new list keeps the row of each computer still listed, where the list now puts it, with the
// object a reader holds of it; the row of a computer no longer listed goes; the line between rows
// follows the order (the computer that was first gets one when it moves down).
TEST_F(ComputersSectionTest, ANewListKeepsTheRowOfEveryComputerStillListed) {
    auto a = computer("a", "alpha", "2026-03-02T09:29:00Z");
    auto b = computer("b", "beta", std::nullopt);
    auto c = computer("c", "gamma", "2026-02-27T10:00:00Z");
    auto d = computer("d", "delta", std::nullopt);
    section->setRunners(std::vector<Runner>{a, b, c});
    show(470);
    ASSERT_EQ(section->rowCount(), 3);
    QPointer<ComputerRow> alpha = section->row(0), beta = section->row(1), gamma = section->row(2);
    auto heldAlpha = QAccessible::uniqueId(QAccessible::queryAccessibleInterface(alpha));

    section->setRunners(std::vector<Runner>{d, c, a});
    QApplication::processEvents();
    ASSERT_EQ(section->rowCount(), 3);
    EXPECT_EQ(section->row(1), gamma.data());
    EXPECT_EQ(section->row(2), alpha.data());
    EXPECT_TRUE(beta.isNull()) << "the row of a computer no longer listed goes";
    ASSERT_FALSE(alpha.isNull());
    EXPECT_EQ(QAccessible::uniqueId(QAccessible::queryAccessibleInterface(alpha)), heldAlpha);
    EXPECT_EQ(section->row(0)->text(ComputerRow::Part::name), "delta");
    EXPECT_TRUE(section->row(0)->isVisible());
    const struct {
        const char* name;
        bool lineAbove;
    } order[] = {{"delta", false}, {"gamma", true}, {"alpha", true}};
    int lastTop = -1;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(order[i].name);
        auto* row = section->row(i);
        EXPECT_EQ(row->text(ComputerRow::Part::name), order[i].name);
        EXPECT_GT(row->y(), lastTop) << "shown in the list's order";
        lastTop = row->y();
        EXPECT_EQ(row->grab().toImage().pixelColor(row->width() / 2, 0).rgb() == Palette::line().rgb(), order[i].lineAbove);
    }
}

}
}
