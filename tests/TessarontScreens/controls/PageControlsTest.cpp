// The controls of the sheets: the segmented row reports positions and shows only the caller's
// choice, the chips report the removed text, and the form field writes typing through unchanged,
// grows from two to four lines, and leaves Return to the sheet.
#include "TessarontScreens/controls/FormField.h"
#include "TessarontScreens/controls/Palette.h"
#include "TessarontScreens/controls/Segmented.h"
#include "TessarontScreens/controls/StatusPill.h"
#include "TessarontScreens/controls/TextChips.h"
#include "tests/support/OffscreenApplication.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace tessaront {
namespace {

// Drives each control as a user, assistive technology or the owning code would, and records what
// its callback reports. The controls hold to one split: an action on the control reaches the
// callback, while a value set by the caller changes the display without being reported back. Each
// test builds its own controls and recording lists, so no state passes from one test to the next.
class PageControlsTest : public ::testing::Test {
protected:
    // Widgets can't be made before the application object exists, and the fixture's constructor
    // runs ahead of each test body.
    PageControlsTest() { test::offscreenApplication(); }
};

TEST_F(PageControlsTest, SegmentedReportsPositionsAndHighlightsOnlyTheCallersChoice) {
    // Collects positions in click order, so one comparison checks both which segments reported and
    // that each click reported once.
    std::vector<int> clicked;
    Segmented row(QStringLiteral("Kind"), [&](int position) { clicked.push_back(position); });
    // Two options share a label on purpose: only a position can tell them apart, so a lookup by
    // text would report 0 for both.
    row.setOptions({QStringLiteral("Same"), QStringLiteral("Same"), QStringLiteral("Other")});
    row.setSelected(1);
    row.show();
    QTest::mouseClick(row.segment(0), Qt::LeftButton);
    // Clicking the segment that is already highlighted is reported as well, hence {0, 1} below.
    QTest::mouseClick(row.segment(1), Qt::LeftButton);
    EXPECT_EQ(clicked, (std::vector<int>{0, 1}));
    // The click only asks; the highlight stays where the caller put it.
    EXPECT_FALSE(row.segment(0)->isChecked());
    EXPECT_TRUE(row.segment(1)->isChecked());

    // A position outside the three segments clears the highlight and leaves none checked; the
    // segments still report clicks afterwards.
    row.setSelected(7);
    for (int position = 0; position < row.count(); ++position)
        EXPECT_FALSE(row.segment(position)->isChecked());
    QTest::mouseClick(row.segment(2), Qt::LeftButton);
    EXPECT_EQ(clicked.back(), 2);

    // The same labels again keep the segments (and a focused one its focus).
    auto* kept = row.segment(2);
    row.setOptions({QStringLiteral("Same"), QStringLiteral("Same"), QStringLiteral("Other")});
    // Compares pointers: rebuilding the buttons for unchanged labels would give a new object here
    // and drop the keyboard focus.
    EXPECT_EQ(row.segment(2), kept);
    EXPECT_EQ(row.segment(3), nullptr);
}

TEST_F(PageControlsTest, AssistiveTechnologysToggleOfASegmentIsAChoiceAndLeavesTheHighlight) {
    std::vector<int> chosen;
    Segmented row(QStringLiteral("Tabs"), [&](int position) { chosen.push_back(position); });
    row.setOptions({QStringLiteral("Team"), QStringLiteral("Goals")});
    row.setSelected(0);
    // toggle() emits toggled but not clicked, so a row listening for clicks alone would miss this
    // choice.
    row.segment(1)->toggle(); // what the AT-SPI toggle action does to a checkable button
    EXPECT_EQ(chosen, (std::vector<int>{1}));
    EXPECT_FALSE(row.segment(1)->isChecked()) << "the caller moves the highlight, not the toggle";
    EXPECT_TRUE(row.segment(0)->isChecked());
    row.segment(0)->toggle(); // unchecking the chosen one chooses nothing
    EXPECT_EQ(chosen.size(), 1u);
    EXPECT_TRUE(row.segment(0)->isChecked());
    // Moving the highlight changes the checked state of two segments, and neither change may come
    // back through the callback as a choice.
    row.setSelected(1);
    EXPECT_EQ(chosen.size(), 1u) << "the caller's own highlight is no choice";
}

TEST_F(PageControlsTest, ChipsRemoveByTextAndOnlyWhenRemovable) {
    QStringList removed;
    TextChips removable([&](const QString& item) { removed << item; });
    removable.setItems({QStringLiteral("Prices"), QStringLiteral("Hiring")});
    removable.show();
    ASSERT_NE(removable.removeButton(1), nullptr);
    EXPECT_EQ(removable.removeButton(1)->accessibleName(), QStringLiteral("Remove Hiring"));
    QTest::mouseClick(removable.removeButton(1), Qt::LeftButton);
    EXPECT_EQ(removed, QStringList{QStringLiteral("Hiring")});

    // Without a callback there is nobody to tell of a removal, so the chips get no remove button.
    TextChips shown;
    shown.setItems({QStringLiteral("Prices")});
    EXPECT_EQ(shown.removeButton(0), nullptr);
    shown.setItems({});
    // No events run between setItems and this search, so the old labels must already be out of the
    // widget tree; a deletion left for later would still be found.
    EXPECT_TRUE(shown.findChildren<QLabel*>().isEmpty());
}

TEST_F(PageControlsTest, FormFieldWritesTypingThroughAndKeepsItsRows) {
    QStringList edits;
    // With an empty title no title label is made, and the accessible name is taken from the second
    // value instead.
    FormField bare({QString(), QStringLiteral("Prices")}, [&](const QString& text) { edits << text; });
    EXPECT_EQ(bare.titleLabel(), nullptr);
    EXPECT_TRUE(bare.hintLabel()->isHidden());
    EXPECT_EQ(bare.editor()->accessibleName(), QStringLiteral("Prices"));
    bare.show();
    // The spaces on both sides must survive, which shows that the text isn't trimmed on its way to
    // the callback.
    QTest::keyClicks(bare.editor(), QStringLiteral("  a "));
    EXPECT_EQ(edits.back(), QStringLiteral("  a "));
    auto typed = edits.size();
    bare.setText(QStringLiteral("set"));
    // setText changes the text without calling back; otherwise an owner that writes its state into
    // the field would be told of its own write.
    EXPECT_EQ(edits.size(), typed);
    EXPECT_EQ(bare.text(), QStringLiteral("set"));

    // Text set by assistive technology reaches the line edit without a keystroke.
    static_cast<QLineEdit*>(bare.editor())->setText(QStringLiteral("from a screen reader"));
    EXPECT_EQ(edits.back(), QStringLiteral("from a screen reader"));

    FormField hinted({QString(), QString(), FormField::Lines::one, FormField::Face::proportional, QStringLiteral("why")}, {});
    EXPECT_FALSE(hinted.hintLabel()->isHidden());
}

// Sizes are logical pixels: a fixed-width field given in points came out a quarter larger than
// the proportional field beside it.
TEST_F(PageControlsTest, AFormFieldsTextIsAtTheFieldSizeInEitherFace) {
    struct Case {
        const char* name;
        FormField::Lines lines;
        FormField::Face face;
    } cases[] = {
        {"one line", FormField::Lines::one, FormField::Face::proportional},
        {"one fixed-width line", FormField::Lines::one, FormField::Face::monospaced},
        {"several fixed-width lines", FormField::Lines::several, FormField::Face::monospaced},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        FormField field({QStringLiteral("Source"), QString(), test.lines, test.face, std::nullopt}, {});
        // pixelSize() is -1 for a font sized in points, so this fails for the wrong unit as well
        // as for the wrong size.
        EXPECT_EQ(field.editor()->font().pixelSize(), 15);
        if (test.face == FormField::Face::monospaced) {
            EXPECT_EQ(field.editor()->font().family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
        }
    }
}

TEST_F(PageControlsTest, MultiLineFieldGrowsFromTwoToFourLinesAndLeavesReturnToTheSheet) {
    QStringList edits;
    FormField goal({QStringLiteral("Goal"), QString(), FormField::Lines::several}, [&](const QString& text) { edits << text; });
    goal.resize(400, 200);
    goal.show();
    auto* field = static_cast<QPlainTextEdit*>(goal.editor());
    // The height of the empty field is the two-line minimum; a single line of text must not change
    // it.
    int twoLines = field->height();
    goal.setText(QStringLiteral("a"));
    EXPECT_EQ(field->height(), twoLines);
    goal.setText(QStringLiteral("1\n2\n3"));
    int threeLines = field->height();
    EXPECT_GT(threeLines, twoLines);
    goal.setText(QStringLiteral("1\n2\n3\n4"));
    int fourLines = field->height();
    goal.setText(QStringLiteral("1\n2\n3\n4\n5"));
    // Five lines are as high as four: growth stops there and the rest has to scroll.
    EXPECT_EQ(field->height(), fourLines);

    goal.setText(QString());
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    // Plain Return leaves the text empty, while Shift+Return below adds the line break and reports
    // it as an edit.
    EXPECT_EQ(goal.text(), QString());
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(goal.text(), QStringLiteral("\n"));
    EXPECT_EQ(edits.back(), QStringLiteral("\n"));
}

TEST_F(PageControlsTest, StatusPillTakesItsTonesColourAndChangesInPlace) {
    const std::pair<StatusTone, QColor> tones[] = {
        {StatusTone::success, Palette::success()},       {StatusTone::escalation, Palette::warning()},
        {StatusTone::danger, Palette::danger()},         {StatusTone::neutral, Palette::secondaryText()},
        {StatusTone::running, Palette::text()},
    };
    StatusPill pill(QStringLiteral("Done"), StatusTone::success);
    // One pill goes through all the tones, so each step after the first also proves that the
    // previous tone's colour is replaced.
    for (const auto& [tone, colour] : tones) {
        pill.set(QStringLiteral("Word"), tone);
        EXPECT_EQ(pill.colour(), colour);
        EXPECT_EQ(pill.accessibleName(), QStringLiteral("Word"));
    }
}

}
}
