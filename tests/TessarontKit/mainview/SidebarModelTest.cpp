// The sidebar's section and badge, and the cards' lines worked out again every 30 seconds on
// the manual clock, so a computer whose heartbeat ages turns offline without new data.
#include "TessarontKit/computers/ComputerStatus.h"
#include "TessarontKit/mainview/SidebarModel.h"
#include "tests/support/InlineWorkPool.h"
#include "tests/support/ManualMainQueue.h"

#include <gtest/gtest.h>

namespace tessaront {
namespace {

using namespace std::chrono_literals;

TEST(SidebarModel, Badge) {
    test::ManualMainQueue queue;
    test::InlineWorkPool pool;
    Navigation navigation;
    auto model = SidebarModel::create({queue, pool}, navigation, WallClock::stopped(Instant{}, *date::locate_zone("UTC")));
    struct Case {
        std::int64_t count;
        std::optional<std::string> badge;
    } cases[] = {{0, std::nullopt}, {1, "1"}, {250, "250"}, {-1, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        model->setCount(c.count);
        EXPECT_EQ(model->badge(), c.badge);
    }
}

TEST(SidebarModel, RedrawsEveryThirtySecondsOnTheQueueClock) {
    test::ManualMainQueue queue;
    test::InlineWorkPool pool;
    Navigation navigation;
    auto start = *parseTimestamp("2026-03-01T12:00:00Z");
    auto now = [&] { return start + std::chrono::duration_cast<std::chrono::system_clock::duration>(queue.now()); };
    auto model = SidebarModel::create({queue, pool}, navigation, WallClock(now, *date::locate_zone("UTC")));
    Runner seen;
    seen.id = "r1";
    seen.machineName = "Desk";
    seen.lastSeenAt = "2026-03-01T11:56:00Z"; // 240 s before the start: online for one more minute
    Runner other = seen;
    other.id = "r2";
    other.machineName = "Laptop";
    other.lastSeenAt.reset();
    model->setRunners({seen, other});
    model->start();
    ASSERT_EQ(model->state().cards.size(), 2u);
    EXPECT_EQ(model->state().cards[0].line, "Runner online");
    EXPECT_EQ(model->state().cards[1].line, "Not connected yet");

    queue.advance(29s);
    EXPECT_EQ(model->redraws(), 0);
    queue.advance(1s);
    EXPECT_EQ(model->redraws(), 1);
    EXPECT_EQ(model->state().cards[0].line, "Runner online");
    queue.advance(30s); // 300 s after the heartbeat
    EXPECT_EQ(model->redraws(), 2);
    EXPECT_EQ(model->state().cards[0].line.rfind("Offline since ", 0), 0u) << model->state().cards[0].line;
    EXPECT_EQ(model->state().cards[1].machineName, "Laptop");

    model.reset(); // a gone sidebar schedules nothing more
    EXPECT_EQ(queue.advance(60s), 0u);
}

// The card of the computer whose runner runs here goes by that runner's own answered heartbeats:
// a list loaded at start-up that has aged says "Offline since …" while the runner beats on.
TEST(SidebarModel, ThisComputersCardFollowsItsOwnRunnersHeartbeats) {
    test::ManualMainQueue queue;
    test::InlineWorkPool pool;
    Navigation navigation;
    auto start = *parseTimestamp("2026-03-01T14:24:00Z");
    auto now = [&] { return start + std::chrono::duration_cast<std::chrono::system_clock::duration>(queue.now()); };
    auto model = SidebarModel::create({queue, pool}, navigation, WallClock(now, *date::locate_zone("UTC")));
    Runner here;
    here.id = "r1";
    here.machineName = "Desk";
    here.lastSeenAt = "2026-03-01T14:24:00Z"; // as the list loaded at start-up says
    Runner other = here;
    other.id = "r2";
    other.machineName = "Laptop";
    std::optional<RunnerHeartbeat> beat;
    model->setHeartbeat([&] { return beat; });
    model->setRunners({here, other});
    model->start();

    // Ten minutes on, the runner here has had a heartbeat answered 10 s ago.
    beat = RunnerHeartbeat{"r1", now() + 10min - 10s};
    queue.advance(10min);
    ASSERT_EQ(model->state().cards.size(), 2u);
    EXPECT_EQ(model->state().cards[0].line, "Runner online");
    EXPECT_EQ(model->state().cards[1].line, "Offline since 14:24");

    // The runner stops (no heartbeat of its own): the list's word counts again.
    beat.reset();
    queue.advance(30s);
    EXPECT_EQ(model->state().cards[0].line, "Offline since 14:24");

    // A heartbeat older than the list changes nothing; one of another computer neither.
    struct Case {
        const char* name;
        RunnerHeartbeat beat;
        std::optional<std::string> seen;
    } cases[] = {
        {"older than the list", {"r1", *parseTimestamp("2026-03-01T14:00:00Z")}, "2026-03-01T14:24:00Z"},
        {"of another computer", {"r9", *parseTimestamp("2026-03-01T15:00:00Z")}, "2026-03-01T14:24:00Z"},
        {"later than the list", {"r1", *parseTimestamp("2026-03-01T15:00:00Z")}, "2026-03-01T15:00:00.000Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(seenByItsOwnRunner(here, c.beat).lastSeenAt, c.seen);
    }
    Runner never = here;
    never.lastSeenAt.reset();
    EXPECT_EQ(seenByItsOwnRunner(never, RunnerHeartbeat{"r1", start}).lastSeenAt, "2026-03-01T14:24:00.000Z");
}

TEST(SidebarModel, TheSectionIsTheNavigationsAndEachChangeIsOneNotification) {
    test::ManualMainQueue queue;
    test::InlineWorkPool pool;
    Navigation navigation;
    auto model = SidebarModel::create({queue, pool}, navigation, WallClock::stopped(Instant{}, *date::locate_zone("UTC")));
    std::vector<SidebarState> seen;
    auto subscription = model->observe([&] { seen.push_back(model->state()); });
    model->select(SidebarSection::projects);
    EXPECT_EQ(navigation.state().section, SidebarSection::projects);
    navigation.openComputers(); // a notification or a card: the sidebar follows
    model->select(SidebarSection::settings); // already shown: no change
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].section, SidebarSection::projects);
    EXPECT_EQ(seen[1].section, SidebarSection::settings);
    EXPECT_EQ(navigation.state().showRequests, 1u);
}

}
}
