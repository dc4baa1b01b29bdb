// Test label: screens
// The sheet host, with a small sheet of the test's own (an input, "Save" as the default button
// and "Cancel"): a window-modal dialog of the window, Return pressing the default button only
// while it is enabled, Escape cancelling, one sheet at a time, and a late save that cannot close
// a newer sheet.
#include "TessarontKit/screens/controls/SheetHost.h"
#include "TessarontKit/screens/controls/TessarontButton.h"
#include "tests/support/OffscreenApplication.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tessaront {
namespace {

// The test's sheet: Save counts its presses and, like a real sheet's save, ends by closing its
// own presentation through the host.
struct TestSheet {
    QPointer<QWidget> content = new QWidget;
    QPointer<QLineEdit> input = new QLineEdit(content);
    QPointer<TessarontButton> save = new TessarontButton("Save", ButtonKind::primary, ButtonSize::regular, ButtonWidth::hug, content);
    QPointer<TessarontButton> cancel = new TessarontButton("Cancel", ButtonKind::secondary, ButtonSize::regular, ButtonWidth::hug, content);
    int saves = 0;
    int closings = 0;

    TestSheet() {
        auto* layout = new QVBoxLayout(content);
        layout->addWidget(input);
        layout->addWidget(save);
        layout->addWidget(cancel);
    }
    SheetHost::Sheet sheet(const QString& title) {
        QObject::connect(save, &QAbstractButton::clicked, [this] { ++saves; });
        return {content, title, save, 320, [this] { ++closings; }};
    }
};

class SheetHostTest : public ::testing::Test {
protected:
    SheetHostTest() {
        window.resize(800, 600);
        window.show();
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }
    // Shows what was posted: the dialog opening, or its deletion after it closed.
    static void settle() {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QApplication& app = test::offscreenApplication();
    QWidget window;
    SheetHost host{window};
};

TEST_F(SheetHostTest, AWindowModalDialogWhoseReturnIsTheDefaultButton) {
    TestSheet sheet;
    auto shown = host.present(sheet.sheet("Rename"));
    ASSERT_TRUE(shown);
    settle();
    QPointer<QDialog> dialog = host.dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), &window);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "Rename");
    EXPECT_EQ(host.current(), shown);

    // Return in the input, and with the focus on the other button, is Save.
    sheet.input->setFocus();
    QTest::keyClick(sheet.input, Qt::Key_Return);
    EXPECT_EQ(sheet.saves, 1);
    sheet.cancel->setFocus(Qt::TabFocusReason);
    QTest::keyClick(sheet.cancel, Qt::Key_Return);
    EXPECT_EQ(sheet.saves, 2);
    // A disabled default button is not pressed.
    sheet.save->setEnabled(false);
    QTest::keyClick(sheet.input, Qt::Key_Return);
    EXPECT_EQ(sheet.saves, 2);
    EXPECT_TRUE(dialog->isVisible());

    // The save that ends closes its own presentation, as done.
    EXPECT_TRUE(host.close(*shown));
    settle();
    EXPECT_EQ(dialog, nullptr);
    EXPECT_EQ(sheet.content, nullptr);
    EXPECT_EQ(sheet.closings, 1);
    EXPECT_FALSE(host.current());
}

TEST_F(SheetHostTest, EscapeCancels) {
    TestSheet sheet;
    ASSERT_TRUE(host.present(sheet.sheet("Rename")));
    settle();
    QPointer<QDialog> dialog = host.dialog();
    sheet.input->setFocus();
    QTest::keyClick(sheet.input, Qt::Key_Escape);
    settle();
    EXPECT_EQ(dialog, nullptr);
    EXPECT_EQ(sheet.saves, 0);
    EXPECT_EQ(sheet.closings, 1);
    EXPECT_FALSE(host.current());
}

TEST_F(SheetHostTest, OneSheetAtATime) {
    TestSheet first, second;
    auto shown = host.present(first.sheet("First"));
    ASSERT_TRUE(shown);
    EXPECT_FALSE(host.present(second.sheet("Second")));
    settle();
    EXPECT_EQ(second.content, nullptr) << "the refused sheet's content was kept";
    EXPECT_EQ(second.closings, 0);
    EXPECT_EQ(host.current(), shown);
    EXPECT_EQ(host.dialog()->windowTitle(), "First");
}

TEST_F(SheetHostTest, ALateSaveNeverClosesANewerSheet) {
    TestSheet first, second;
    auto older = host.present(first.sheet("First"));
    ASSERT_TRUE(older);
    settle();
    // The person cancels while the first sheet's save is still under way, and opens another.
    host.dismiss();
    settle();
    EXPECT_EQ(first.closings, 1);
    auto newer = host.present(second.sheet("Second"));
    ASSERT_TRUE(newer);
    EXPECT_NE(*older, *newer);
    settle();

    // The first save ends now: it belongs to a presentation that is gone.
    EXPECT_FALSE(host.close(*older));
    settle();
    ASSERT_NE(host.dialog(), nullptr);
    EXPECT_TRUE(host.dialog()->isVisible());
    EXPECT_EQ(host.current(), newer);
    EXPECT_EQ(second.closings, 0);
    EXPECT_TRUE(host.close(*newer));
    settle();
    EXPECT_EQ(second.closings, 1);
}

}
}
