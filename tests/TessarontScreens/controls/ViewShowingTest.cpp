// One showing of a view: each show opens a scope of work and runs the view's shown action with
// it, a hide calls the scope off (work of that showing never lands), the next show opens another,
// and the view's end calls the last one off.
#include "TessarontScreens/controls/ViewShowing.h"
#include "tests/support/InlineWorkPool.h"
#include "tests/support/ManualMainQueue.h"
#include "tests/support/OffscreenApplication.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tessaront {
namespace {

TEST(ViewShowing, EachShowingHasItsOwnScopeThatItsHideCallsOff) {
    test::offscreenApplication();
    test::ManualMainQueue queue;
    test::InlineWorkPool pool;
    QWidget window;
    auto* view = new QWidget(&window);
    std::vector<std::string> landed;
    int showings = 0;
    auto* showing = new ViewShowing(*view, {queue, pool}, [&](WorkScope& scope) {
        auto number = ++showings;
        scope.run([](const CancellationToken&) {}, [&landed, number](Outcome<void>) {
            landed.push_back("load of showing " + std::to_string(number));
        });
    });
    EXPECT_FALSE(showing->shown()) << "not on screen yet";

    window.show();
    EXPECT_EQ(showings, 1);
    EXPECT_TRUE(showing->shown());
    auto first = showing->token();
    pool.runAll();
    view->hide(); // the answer waits in the queue when the view goes
    EXPECT_TRUE(first.isCancelled());
    queue.drain();
    EXPECT_TRUE(landed.empty()) << "a load of a showing that ended never lands";

    view->show();
    EXPECT_EQ(showings, 2);
    EXPECT_FALSE(showing->token().isCancelled());
    pool.runAll();
    queue.drain();
    EXPECT_EQ(landed, std::vector<std::string>{"load of showing 2"});

    // Hidden with its window, and called off with the view itself.
    window.hide();
    EXPECT_FALSE(showing->shown());
    window.show();
    EXPECT_EQ(showings, 3);
    auto last = showing->token();
    delete view;
    EXPECT_TRUE(last.isCancelled());
    pool.runAll();
    queue.drain();
    EXPECT_EQ(landed.size(), 1u);
}

}
}
