// A page stack asks for the room of the page it shows: a wide hidden page (a tab's table, a
// section's two panes) never makes the stack, and so the window, wider than the shown page needs.
#include "TessarontScreens/controls/PageStack.h"
#include "tests/support/OffscreenApplication.h"

#include <QHBoxLayout>

#include <gtest/gtest.h>

namespace tessaront {
namespace {

TEST(PageStack, AsksForTheRoomOfThePageItShows) {
    test::offscreenApplication();
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* stack = new PageStack(&window);
    layout->addWidget(stack);
    auto* wide = new QWidget;
    wide->setMinimumWidth(900);
    auto* narrow = new QWidget;
    narrow->setMinimumWidth(100);
    stack->addWidget(wide);
    stack->addWidget(narrow);

    stack->setCurrentWidget(narrow);
    EXPECT_EQ(stack->minimumSizeHint().width(), 100);
    int narrowWindow = window.minimumSizeHint().width();
    EXPECT_LT(narrowWindow, 900);
    stack->setCurrentWidget(wide);
    EXPECT_EQ(stack->minimumSizeHint().width(), 900);
    EXPECT_GT(window.minimumSizeHint().width(), narrowWindow);
}

}
}
