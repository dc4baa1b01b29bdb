// The scroll areas' accessible interface: a child counted while the content overflowed and asked
// for once it fits is no child, the children are the viewport and the visible bars, and views
// with interfaces of their own (lists, text editors) keep Qt's.
#include "TessarontScreens/controls/AccessibleScrollArea.h"
#include "tests/support/OffscreenApplication.h"

#include <QAccessible>
#include <QListView>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tessaront {
namespace {

void settle() { QApplication::processEvents(); }

TEST(AccessibleScrollAreaTest, ABarThatGoesAwayTakesItsChildWithIt) {
    test::offscreenApplication();
    QScrollArea area;
    area.setWidgetResizable(true);
    auto* content = new QWidget;
    content->setMinimumHeight(2000);
    area.setWidget(content);
    area.resize(400, 300);
    area.show();
    settle();
    ASSERT_TRUE(area.verticalScrollBar()->isVisible());
    auto* reader = QAccessible::queryAccessibleInterface(&area);
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(reader->childCount(), 2);
    EXPECT_EQ(reader->child(0)->object(), area.viewport());
    EXPECT_EQ(reader->child(1)->object(), area.verticalScrollBar()->parentWidget());
    for (int index = 0; index < 2; ++index)
        EXPECT_EQ(reader->indexOfChild(reader->child(index)), index);

    // The content now fits: the bar is hidden, and the index counted before holds nothing.
    content->setMinimumHeight(10);
    settle();
    ASSERT_FALSE(area.verticalScrollBar()->isVisible());
    EXPECT_EQ(reader->childCount(), 1);
    EXPECT_EQ(reader->child(1), nullptr);
    EXPECT_EQ(reader->child(-1), nullptr);
    EXPECT_EQ(reader->child(0)->parent(), reader);
}

TEST(AccessibleScrollAreaTest, ViewsWithTheirOwnInterfaceKeepIt) {
    test::offscreenApplication();
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
        QAccessible::Role role;
    };
    const Case cases[] = {
        {"scroll area", [] { return std::make_unique<QScrollArea>(); }, QAccessible::Client},
        {"list", [] { return std::make_unique<QListView>(); }, QAccessible::List},
        {"text editor", [] { return std::make_unique<QPlainTextEdit>(); }, QAccessible::EditableText},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.name);
        auto widget = one.make();
        auto* reader = QAccessible::queryAccessibleInterface(widget.get());
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->role(), one.role);
        EXPECT_EQ(dynamic_cast<AccessibleScrollArea*>(reader) != nullptr, one.role == QAccessible::Client);
    }
}

}
}
