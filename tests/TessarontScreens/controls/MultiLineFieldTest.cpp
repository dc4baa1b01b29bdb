// The one field of several lines: which keys are its own and which go on to the sheet, for a
// field whose Return is the sheet's and one whose Return starts a new line.
#include "TessarontScreens/controls/MultiLineField.h"
#include "tests/support/OffscreenApplication.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tessaront {
namespace {

// Each case builds a fresh dialog with the field above a default button, types "a", then sends the
// case's key to the field. Four results tell where the key went: the text shows whether the field
// used it, the button's click and the dialog's rejection show that it reached the sheet, and
// onSubmit shows that the field took it as a submit. Ctrl+Return on a goesOn field must leave all
// four untouched, so it neither types nor saves.
TEST(MultiLineFieldTest, ItsOwnKeysAndTheSheets) {
    test::offscreenApplication();
    using Return = MultiLineField::Return;
    struct Case {
        const char* name;
        Return returnKey;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString text;    // what the field holds after "a" and the key
        bool pressed;    // the sheet's default button
        bool submitted;  // the field's onSubmit
        bool rejected;   // the sheet went away
    } cases[] = {
        {"Return goes on", Return::goesOn, Qt::Key_Return, Qt::NoModifier, "a", true, false, false},
        {"Enter goes on", Return::goesOn, Qt::Key_Enter, Qt::KeypadModifier, "a", true, false, false},
        {"Shift+Return is a new line", Return::goesOn, Qt::Key_Return, Qt::ShiftModifier, "a\n", false, false, false},
        {"Ctrl+Return is neither", Return::goesOn, Qt::Key_Return, Qt::ControlModifier, "a", false, false, false},
        {"Escape goes to the sheet", Return::goesOn, Qt::Key_Escape, Qt::NoModifier, "a", false, false, true},
        {"a long text's Return is a new line", Return::newLine, Qt::Key_Return, Qt::NoModifier, "a\n", false, false, false},
        {"a long text's Ctrl+Return submits", Return::newLine, Qt::Key_Return, Qt::ControlModifier, "a", false, true, false},
        {"a long text's Escape goes to the sheet", Return::newLine, Qt::Key_Escape, Qt::NoModifier, "a", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDialog sheet;
        auto* layout = new QVBoxLayout(&sheet);
        auto* field = new MultiLineField({c.returnKey}, &sheet);
        auto* button = new QPushButton(QStringLiteral("Save"), &sheet);
        // A QDialog clicks its default button when an unhandled Return or Enter reaches it, so a
        // click here proves that the field let the key pass.
        button->setDefault(true);
        layout->addWidget(field);
        layout->addWidget(button);
        bool pressed = false, submitted = false, rejected = false;
        QObject::connect(button, &QPushButton::clicked, [&] { pressed = true; });
        QObject::connect(&sheet, &QDialog::rejected, [&] { rejected = true; });
        field->onSubmit = [&] { submitted = true; };
        sheet.show();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A);
        // The key is sent to the field itself; the dialog sees it only if the field ignores the
        // event and it travels up to the parent.
        QTest::keyClick(field, c.key, c.modifiers);
        EXPECT_EQ(field->toPlainText(), c.text);
        EXPECT_EQ(pressed, c.pressed);
        EXPECT_EQ(submitted, c.submitted);
        EXPECT_EQ(rejected, c.rejected);
    }
}

TEST(MultiLineFieldTest, TabLeavesTheFieldAndAGrowingFieldFollowsItsFont) {
    test::offscreenApplication();
    QWidget sheet;
    auto* layout = new QVBoxLayout(&sheet);
    auto* field = new MultiLineField({MultiLineField::Return::goesOn, MultiLineField::Lines{3, 8}}, &sheet);
    auto* next = new QPushButton(QStringLiteral("Next"), &sheet);
    layout->addWidget(field);
    layout->addWidget(next);
    sheet.resize(400, 400);
    sheet.show();
    // Keyboard focus is given only inside an active window, so without this the hasFocus check
    // below could fail whatever Tab does.
    QApplication::setActiveWindow(&sheet);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(field->toPlainText(), QString());
    EXPECT_TRUE(next->hasFocus());

    // Room for its fewest lines in the font it has now.
    QFont larger = field->font();
    larger.setPointSizeF(larger.pointSizeF() * 3);
    field->setFont(larger);
    // A lower bound, since margins and a frame may add to the lines. No events are processed after
    // setFont, so the height has to be updated during the font change itself.
    EXPECT_GE(field->height(), 3 * QFontMetrics(larger).lineSpacing());
}

}
}
