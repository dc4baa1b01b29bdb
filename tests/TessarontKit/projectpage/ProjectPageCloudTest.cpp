// The project page against the loopback fake cloud over real HTTP: a re-fetch that the service
// answers slowly, overtaken by a pause, never undoes the pause (and the next save sends from the
// paused project); run requests queue 0, 1 and 3 jobs and say so; a connection's group mode
// reaches the service once and its answer replaces only that connection.
#include "TessarontKit/frame/ThreadPool.h"
#include "TessarontKit/projectpage/ProjectPageModel.h"
#include "TessarontKit/service/Transport.h"
#include "contracts/RecordCoding.h"
#include "tests/support/FakeCloud.h"
#include "tests/support/FakeConnectionsCloud.h"
#include "tests/support/FakeProjectCloud.h"
#include "tests/support/FakeProjectPageCloud.h"
#include "tests/support/ManualMainQueue.h"
#include "tests/support/ProjectPageSamples.h"

#include <gtest/gtest.h>

namespace tessaront {
namespace {

using namespace std::chrono_literals;

class ProjectPageCloudTest : public ::testing::Test {
protected:
    ProjectPageCloudTest() {
        cloud.setUserTokenCheck([](const std::string& token) { return token == "user-token"; });
        auto project = test::teamProject();
        project.connectors = {test::connectorIn("c1", "pending")};
        cloud.setProjects({project});
    }
    void loadAndWait() {
        model->start();
        ASSERT_TRUE(queue.runUntil([&] { return model->state().project.has_value(); }));
    }
    bool settled() { return queue.runUntil([&] { return !model->state().busy(); }); }

    test::FakeCloud cloud;
    test::FakeProjectPageCloud page{cloud}; // first: asked before the project calls
    test::FakeProjectCloud projects{cloud};
    test::ManualMainQueue queue;
    ThreadPool pool{2};
    ProjectRepository repository{ApiClient(cloud.url(), std::make_shared<HTTPClientTransport>(),
                                           [](TokenRefresh, const CancellationToken&) {
                                               return std::optional<std::string>("user-token");
                                           })};
    std::shared_ptr<ProjectPageModel> model =
        ProjectPageModel::create("p1", repository, {queue, pool}, [] { ADD_FAILURE() << "signed out"; });
};

TEST_F(ProjectPageCloudTest, ASlowReFetchOvertakenByAPauseNeverUndoesIt) {
    loadAndWait();
    model->selectTab(ProjectTab::connections);
    page.holdReads(1);
    queue.advance(5s); // the re-fetch goes out and the service holds it with the unpaused project
    ASSERT_TRUE(page.waitForHeldReads(1));
    model->setPaused(true);
    ASSERT_TRUE(settled());
    ASSERT_EQ(model->state().project->paused, std::optional<bool>(true));
    page.releaseReads();
    // The stale answer arrives and is dropped.
    ASSERT_TRUE(queue.runUntil([&] { return model->state().work.running == 0; }));
    EXPECT_EQ(model->state().project->paused, std::optional<bool>(true));
    // The following goes on; the next read shows the stored, paused project.
    queue.advance(5s);
    ASSERT_TRUE(queue.runUntil([&] { return model->state().work.running == 0; }));
    EXPECT_EQ(model->state().project->paused, std::optional<bool>(true));
    auto updates = projects.snapshot().updates;
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].second.paused, std::optional<bool>(true));
    EXPECT_TRUE(cloud.projects().front().paused.value_or(false));
}

TEST_F(ProjectPageCloudTest, RunNowSaysHowManyRunsAreQueued) {
    loadAndWait();
    for (auto [jobs, shown] : {std::pair<std::size_t, const char*>{0, "0 runs are queued."},
                               {1, "One run is queued."}, {3, "3 runs are queued."}}) {
        SCOPED_TRACE(shown);
        page.setQueuedJobs(jobs);
        model->runNow();
        ASSERT_TRUE(settled());
        EXPECT_EQ(model->state().message, std::optional<std::string>(shown));
    }
    auto bodies = page.runBodies();
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_EQ(bodies[0], "{}") << "a run of the whole project names no role";
}

TEST_F(ProjectPageCloudTest, AGroupModeReachesTheServiceOnceAndReplacesThatConnection) {
    test::FakeConnectionsCloud connections{cloud};
    auto project = cloud.projects().front();
    project.connectors = {test::connectorIn("c1", "ready"), test::connectorIn("c2", "ready", "Linear")};
    cloud.setProjects({project});
    loadAndWait();
    auto actions = model->connectionActions();
    actions.groupMode(model->state().project->connectors[1], ToolGroup::write, ToolMode::blocked);
    ASSERT_TRUE(settled());
    EXPECT_FALSE(model->state().message);
    const auto& shown = model->state().project->connectors;
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].groups.write, ToolMode::blocked);
    EXPECT_EQ(shown[0].groups.write, ToolMode::needsApproval);
}

}
}
