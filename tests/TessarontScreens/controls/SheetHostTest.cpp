// The sheet host, with a small sheet of the test's own (an input, "Save" as the default button
// and "Cancel"): a window-modal dialog of the window, Return pressing the default button only
// while it is enabled, Escape cancelling, one sheet at a time, a late save that cannot close a
// newer sheet, a handle whose end closes its sheet; the binding that shows a sheet while a state
// asks for it; and the footer every sheet ends with. Each sheet is its width and the height of its
// whole content, words wrapped and a page that scrolls counted whole, up to the window's height,
// and follows its content and the window when they change.
#include "TessarontScreens/controls/SheetBinding.h"
#include "TessarontScreens/controls/SheetFooter.h"
#include "TessarontScreens/controls/SheetHost.h"
#include "TessarontScreens/controls/TessarontButton.h"
#include "tests/support/OffscreenApplication.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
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
    // Shows what was posted: the dialog opening, or its deletion after it closed, and a new
    // size's layout (the size comes back from the platform, then the layout is posted).
    static void settle() {
        for (int round = 0; round < 3; ++round)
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
    EXPECT_TRUE(host.showing());
    EXPECT_EQ(shown.content(), sheet.content);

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
    shown.close();
    settle();
    EXPECT_EQ(dialog, nullptr);
    EXPECT_EQ(sheet.content, nullptr);
    EXPECT_EQ(sheet.closings, 1);
    EXPECT_FALSE(host.showing());
    EXPECT_FALSE(shown);
}

TEST_F(SheetHostTest, EscapeCancels) {
    TestSheet sheet;
    auto shown = host.present(sheet.sheet("Rename"));
    ASSERT_TRUE(shown);
    settle();
    QPointer<QDialog> dialog = host.dialog();
    sheet.input->setFocus();
    QTest::keyClick(sheet.input, Qt::Key_Escape);
    settle();
    EXPECT_EQ(dialog, nullptr);
    EXPECT_EQ(sheet.saves, 0);
    EXPECT_EQ(sheet.closings, 1);
    EXPECT_FALSE(host.showing());
    EXPECT_FALSE(shown);
}

TEST_F(SheetHostTest, OneSheetAtATime) {
    TestSheet first, second;
    auto shown = host.present(first.sheet("First"));
    ASSERT_TRUE(shown);
    EXPECT_FALSE(host.present(second.sheet("Second")));
    settle();
    EXPECT_EQ(second.content, nullptr) << "the refused sheet's content was kept";
    EXPECT_EQ(second.closings, 0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(host.dialog()->windowTitle(), "First");
}

TEST_F(SheetHostTest, ALateSaveNeverClosesANewerSheet) {
    TestSheet first, second;
    auto older = host.present(first.sheet("First"));
    ASSERT_TRUE(older);
    auto lateSave = older.closer();
    settle();
    // The person cancels while the first sheet's save is still under way, and opens another.
    host.dismiss();
    settle();
    EXPECT_EQ(first.closings, 1);
    auto newer = host.present(second.sheet("Second"));
    ASSERT_TRUE(newer);
    settle();

    // The first save ends now: it belongs to a presentation that is gone.
    lateSave();
    older.close();
    settle();
    ASSERT_NE(host.dialog(), nullptr);
    EXPECT_TRUE(host.dialog()->isVisible());
    EXPECT_TRUE(newer);
    EXPECT_EQ(second.closings, 0);
    newer.close();
    settle();
    EXPECT_EQ(second.closings, 1);
}

TEST_F(SheetHostTest, TheSheetGoesWithItsHandleWithoutItsClosedAction) {
    TestSheet sheet;
    {
        auto shown = host.present(sheet.sheet("Rename"));
        ASSERT_TRUE(shown);
        settle();
    } // the owner went: a view destroyed, a sheet no longer wanted
    settle();
    EXPECT_FALSE(host.showing());
    EXPECT_EQ(sheet.content, nullptr);
    EXPECT_EQ(sheet.closings, 0) << "the closed action talks to an owner that is gone";

    // A handle moved keeps the sheet; the one it replaced closes its own.
    TestSheet first, second;
    auto kept = host.present(first.sheet("First"));
    auto moved = std::move(kept);
    EXPECT_FALSE(kept);
    EXPECT_TRUE(moved);
    settle();
    moved = {};
    settle();
    EXPECT_FALSE(host.showing());
    moved = host.present(second.sheet("Second"));
    EXPECT_TRUE(moved);
    moved.reset();
    settle();
    EXPECT_FALSE(host.showing());
    EXPECT_EQ(first.closings + second.closings, 0);
}

TEST_F(SheetHostTest, ABoundSheetShowsWhileTheStateAsksForIt) {
    // The state: which form is open (its number), as a model would hold it.
    std::optional<int> asked;
    std::vector<int> made;
    std::vector<int> dismissed;
    auto binding = std::make_unique<SheetBinding<int>>(
        host,
        [&](const int& key) {
            made.push_back(key);
            auto* content = new QLabel(QString::number(key));
            return SheetHost::Sheet{content, QString::number(key), nullptr, 320, {}};
        },
        [&](const int& key) {
            dismissed.push_back(key);
            if (asked == key)
                asked.reset();
        });
    auto follow = [&] {
        binding->follow(asked);
        settle();
    };
    follow();
    EXPECT_FALSE(host.showing());

    asked = 1;
    follow();
    follow(); // the same key keeps its sheet
    EXPECT_EQ(made, std::vector<int>{1});
    ASSERT_TRUE(host.showing());
    EXPECT_EQ(binding->content<QLabel>(1)->text(), "1");
    EXPECT_EQ(binding->content<QLabel>(2), nullptr);

    asked = 2; // another opening: a sheet of its own
    follow();
    EXPECT_EQ(made, (std::vector<int>{1, 2}));
    EXPECT_EQ(host.dialog()->windowTitle(), "2");
    EXPECT_TRUE(dismissed.empty()) << "the state moved on itself";

    asked.reset(); // saved: the state no longer asks
    follow();
    EXPECT_FALSE(host.showing());
    EXPECT_TRUE(dismissed.empty());

    asked = 3;
    follow();
    QTest::keyClick(host.dialog(), Qt::Key_Escape); // the person dismisses it
    settle();
    EXPECT_EQ(dismissed, std::vector<int>{3});
    EXPECT_FALSE(asked) << "what asked for the sheet is cleared with it";
    follow();
    EXPECT_FALSE(host.showing());

    // Another sheet is up: the request is dismissed at once instead of waiting unseen.
    TestSheet other;
    auto up = host.present(other.sheet("Other"));
    asked = 4;
    follow();
    EXPECT_EQ(dismissed, (std::vector<int>{3, 4}));
    EXPECT_FALSE(asked);
    up.reset();
    settle();

    // The sheet's own close is a dismissal too; the binding's end closes its sheet quietly.
    asked = 5;
    follow();
    binding->close();
    settle();
    EXPECT_EQ(dismissed, (std::vector<int>{3, 4, 5}));
    asked = 6;
    follow();
    binding.reset();
    settle();
    EXPECT_FALSE(host.showing());
    EXPECT_EQ(dismissed.size(), 3u);
}

TEST_F(SheetHostTest, TheFooterMakesCancelAndKeepsTheSheetsButtonsInOrder) {
    int cancels = 0;
    QWidget sheet;
    auto* layout = new QVBoxLayout(&sheet);
    auto* field = new QLineEdit(&sheet); // the sheet's fields come first
    layout->addWidget(field);
    auto* footer = new SheetFooter([&] { ++cancels; }, 12, &sheet);
    layout->addWidget(footer);
    auto* save = new TessarontButton("Save", ButtonKind::primary, ButtonSize::regular, ButtonWidth::hug, &sheet);
    auto* remove = new TessarontButton("Remove", ButtonKind::danger, ButtonSize::regular, ButtonWidth::hug, &sheet);
    footer->addTrailing(save);
    footer->addLeading(remove);
    sheet.resize(560, 200);
    sheet.show();
    settle();
    ASSERT_NE(footer->cancelButton(), nullptr);
    EXPECT_EQ(footer->cancelButton()->text(), "Cancel");
    EXPECT_LT(remove->x(), footer->cancelButton()->x()) << "leading buttons before the flexible space";
    EXPECT_LT(footer->cancelButton()->x(), save->x()) << "Cancel, then the sheet's own buttons";
    // The next stop of Tab after a widget: the next one in the chain that takes the focus by Tab.
    auto nextStop = [](QWidget* from) {
        auto* next = from->nextInFocusChain();
        while (next != from && !(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        return next;
    };
    EXPECT_EQ(nextStop(field), remove) << "Tab follows the row, not the order the buttons were made";
    EXPECT_EQ(nextStop(remove), footer->cancelButton());
    EXPECT_EQ(nextStop(footer->cancelButton()), save);
    EXPECT_EQ(nextStop(save), field);
    QTest::mouseClick(footer->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(cancels, 1);

    EXPECT_FALSE(footer->errorLine()->isVisible());
    footer->setError("Not saved.");
    EXPECT_TRUE(footer->errorLine()->isVisible());
    EXPECT_EQ(footer->errorLine()->text(), "Not saved.");
    footer->setError(std::nullopt);
    EXPECT_FALSE(footer->errorLine()->isVisible());

    SheetFooter none(std::nullopt, 12, &sheet);
    EXPECT_EQ(none.cancelButton(), nullptr) << "a sheet without Cancel";
}

// Whether the whole of widget shows: nothing of it cut off by the dialog or scrolled away.
bool showsWhole(const QWidget& widget) {
    return widget.isVisible() && widget.visibleRegion() == QRegion(widget.rect());
}

// A long sentence that wraps onto several lines at any sheet width.
QString manyWords(int sentences) {
    QString text;
    for (int i = 0; i < sentences; ++i)
        text += QStringLiteral("Sign each request with HMAC-SHA256 and send it to the address shown above. ");
    return text;
}

// A sheet of wrapped words over a Done button, as the new project's second step is.
struct WordsSheet {
    QPointer<QWidget> content = new QWidget;
    QLabel* words = new QLabel(manyWords(4), content);
    QLabel* more = new QLabel(manyWords(6), content);
    TessarontButton* done = new TessarontButton("Done", ButtonKind::primary, ButtonSize::regular, ButtonWidth::hug, content);

    WordsSheet() {
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(24, 24, 24, 24);
        words->setWordWrap(true);
        more->setWordWrap(true);
        more->hide();
        layout->addWidget(words);
        layout->addWidget(more);
        layout->addWidget(done);
    }
};

TEST_F(SheetHostTest, ASheetIsItsWidthAndAsHighAsItsWrappedWordsFollowingThem) {
    WordsSheet sheet;
    auto shown = host.present({sheet.content, "Ready", sheet.done, 560, {}});
    ASSERT_TRUE(shown);
    settle();
    auto* dialog = host.dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->width(), 560);
    int first = dialog->height();
    EXPECT_EQ(first, sheet.content->heightForWidth(560));
    EXPECT_GE(sheet.words->height(), sheet.words->heightForWidth(sheet.words->width())) << "the words are squeezed";
    EXPECT_TRUE(showsWhole(*sheet.words));
    EXPECT_TRUE(showsWhole(*sheet.done));

    // A second step shows more: the sheet grows with it, and shrinks back when it goes.
    sheet.more->show();
    settle();
    EXPECT_EQ(dialog->width(), 560);
    EXPECT_GT(dialog->height(), first);
    EXPECT_TRUE(showsWhole(*sheet.more));
    EXPECT_TRUE(showsWhole(*sheet.done));
    sheet.more->hide();
    settle();
    EXPECT_EQ(dialog->height(), first);
}

TEST_F(SheetHostTest, ASheetIsNeverSmallerThanTheLeastSizeItSetsItself) {
    // As the answer sheet: a title and a short field, at least 320 by 240, its content at the top.
    struct Case {
        const char* name;
        QSize least;
        int width;
        QSize shown;
    } cases[] = {
        {"taller than its words", {320, 240}, 480, {480, 240}},
        {"wider than the width it asks", {600, 100}, 560, {600, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<QWidget> content = new QWidget;
        content->setMinimumSize(c.least);
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(20, 20, 20, 20);
        auto* title = new QLabel(QStringLiteral("Respond"), content);
        layout->addWidget(title);
        layout->addWidget(new QLineEdit(content));
        layout->addStretch(0);
        ASSERT_LT(content->sizeHint().height(), c.least.height() + 1);
        auto shown = host.present({content, "Respond", nullptr, c.width, {}});
        ASSERT_TRUE(shown);
        settle();
        auto* dialog = host.dialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->size(), c.shown);
        EXPECT_EQ(title->y(), 20) << "the content stays at the top";
        host.dismiss();
        settle();
    }
}

// A sheet whose page scrolls, as the connection sheets do: rows of a given height in a scroll
// area, Save at the page's end.
struct PageSheet {
    QPointer<QWidget> content = new QWidget;
    QScrollArea* scroll = new QScrollArea(content);
    QWidget* page = new QWidget(scroll);
    TessarontButton* save = new TessarontButton("Save", ButtonKind::primary, ButtonSize::regular, ButtonWidth::hug, page);

    explicit PageSheet(int rows) {
        auto* outer = new QVBoxLayout(content);
        outer->setContentsMargins(0, 0, 0, 0);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(page);
        outer->addWidget(scroll);
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(24, 24, 24, 24);
        for (int i = 0; i < rows; ++i) {
            auto* row = new QLineEdit(page);
            row->setFixedHeight(40);
            column->addWidget(row);
        }
        column->addWidget(save);
    }
};

TEST_F(SheetHostTest, APageThatScrollsShowsWholeUpToTheWindowsHeight) {
    struct Case {
        const char* name;
        int rows;
        bool scrolls;
    } cases[] = {
        {"a page shorter than the window", 8, false},
        {"a page taller than the window", 30, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PageSheet sheet(c.rows);
        auto shown = host.present({sheet.content, "Add connection", sheet.save, 560, {}});
        ASSERT_TRUE(shown);
        settle();
        auto* dialog = host.dialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->width(), 560);
        EXPECT_LE(dialog->height(), window.height());
        EXPECT_EQ(sheet.scroll->verticalScrollBar()->isVisible(), c.scrolls);
        if (c.scrolls)
            EXPECT_EQ(dialog->height(), window.height());
        else
            EXPECT_TRUE(showsWhole(*sheet.save)) << "Save lies below the fold";
        host.dismiss();
        settle();
    }
}

TEST_F(SheetHostTest, ASheetTallerThanASmallerWindowShrinksWithIt) {
    PageSheet sheet(8);
    auto shown = host.present({sheet.content, "Edit connection", sheet.save, 560, {}});
    ASSERT_TRUE(shown);
    settle();
    auto* dialog = host.dialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_LT(dialog->height(), window.height());
    int whole = dialog->height();
    window.resize(800, whole - 100);
    settle();
    EXPECT_EQ(dialog->height(), whole - 100);
    EXPECT_TRUE(sheet.scroll->verticalScrollBar()->isVisible());
    window.resize(800, 600);
    settle();
    EXPECT_EQ(dialog->height(), whole);
}

}
}
