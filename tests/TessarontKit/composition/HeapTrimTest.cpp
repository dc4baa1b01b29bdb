// The heap trim: the changes of one stretch of work are followed by one trim, quiet seconds after
// the last of them, run on the work pool; a change after a trim brings another.
#include "TessarontKit/composition/HeapTrim.h"
#include "tests/support/ModelHarness.h"

#include <gtest/gtest.h>

namespace tessaront {
namespace {

using namespace std::chrono_literals;

class HeapTrimTest : public ::testing::Test, protected test::ModelHarness {
protected:
    // Moves the queue's time on and runs what came due on the pool as well.
    void wait(std::chrono::milliseconds time) {
        queue.advance(time);
        settle();
    }

    int trims = 0;
    HeapTrim trim{queue, pool, [this] { ++trims; }};
};

TEST_F(HeapTrimTest, OneTrimOnThePoolOnceQuietAfterTheLastChange) {
    trim.soon();
    wait(2s);
    trim.soon(); // a page shown while the reload's trim waits
    wait(HeapTrim::quiet - 100ms);
    EXPECT_EQ(trims, 0) << "the wait counts from the last change";
    queue.advance(200ms);
    EXPECT_EQ(trims, 0) << "the trim itself runs on the pool";
    EXPECT_EQ(pool.pending(), 1u);
    settle();
    EXPECT_EQ(trims, 1);
    wait(1min);
    EXPECT_EQ(trims, 1) << "nothing changed since";

    trim.soon();
    wait(HeapTrim::quiet);
    EXPECT_EQ(trims, 2);
}

}
}
