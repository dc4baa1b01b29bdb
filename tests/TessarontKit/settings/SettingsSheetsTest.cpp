// What the settings sheets rest on without their widgets: the sheet cases by raw text, the
// account step's busy state and its words for each kind of failure, the export file (only its
// owner may read it; a failed write says so), account operations counted so that the first to
// end never clears the busy state of another, and a reload that never undoes a save.
#include "TessarontKit/account/AccountRepository.h"
#include "TessarontKit/account/AuthStep.h"
#include "TessarontKit/settings/SettingsExport.h"
#include "TessarontKit/settings/SettingsModel.h"
#include "TessarontKit/settings/SettingsSheet.h"
#include "TessarontKit/account/SignInError.h"
#include "tests/support/InlineWorkPool.h"
#include "tests/support/ManualMainQueue.h"
#include "tests/support/ModelHarness.h"
#include "tests/support/RouteTransport.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <sys/stat.h>

namespace tessaront {
namespace {

TEST(SettingsSheets, RawValuesAreExactlyTheSixTexts) {
    struct Case {
        SettingsSheet sheet;
        const char* raw;
    } cases[] = {{SettingsSheet::name, "name"},        {SettingsSheet::zone, "zone"},
                 {SettingsSheet::deleteAccount, "delete"}, {SettingsSheet::email, "email"},
                 {SettingsSheet::methods, "methods"},  {SettingsSheet::password, "password"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(SettingsSheets::rawValue(c.sheet), c.raw);
        EXPECT_EQ(SettingsSheets::fromRawValue(c.raw), c.sheet);
    }
    for (const char* refused : {"Name", "name ", " zone", "deleteAccount", "", "passwords", "EMAIL"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(SettingsSheets::fromRawValue(refused), std::nullopt);
    }
}

TEST(AuthStep, BusyWhileRunningAndOneLinePerKindOfFailure) {
    test::ManualMainQueue queue;
    test::InlineWorkPool pool;
    struct Case {
        const char* name;
        std::function<void(const CancellationToken&)> operation;
        bool succeeded;
        std::optional<std::string> line;
    } cases[] = {
        {"success", [](const CancellationToken&) {}, true, std::nullopt},
        {"the session's own sentence", [](const CancellationToken&) { throw SignInError("Keep at least one way to sign in."); },
         false, "Keep at least one way to sign in."},
        {"cancelled", [](const CancellationToken&) { throw CancelledError(); }, false, std::nullopt},
        {"anything else", [](const CancellationToken&) { throw std::runtime_error("socket closed"); }, false,
         "Could not save. Try again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto step = AuthStep::create({queue, pool});
        step->refuse("Enter an email address."); // an earlier problem goes when a run starts
        std::optional<bool> result;
        step->run(c.operation, [&](const Ended& ended) { result = ended.succeeded; });
        EXPECT_TRUE(step->state().busy());
        EXPECT_EQ(step->state().error(), std::nullopt);
        EXPECT_EQ(pool.longSubmitted() > 0, true); // a browser sign-in may wait long
        pool.runAll();
        queue.drain();
        ASSERT_TRUE(result);
        EXPECT_EQ(*result, c.succeeded);
        EXPECT_FALSE(step->state().busy());
        EXPECT_EQ(step->state().error(), c.line);
    }
}

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SettingsExport, WritesOnlyForTheOwnerAndSaysWhenItCannot) {
    test::TemporaryFolder folder;
    auto file = folder.path() / "tessaront-export.json";
    std::ofstream(file) << "older";
    std::filesystem::permissions(file, std::filesystem::perms::all); // an older file anyone could read
    std::string bytes = "{\"projects\":[],\"journal\":[]}\n";
    EXPECT_EQ(SettingsExport::save(file, bytes), std::nullopt);
    EXPECT_EQ(contents(file), bytes);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    EXPECT_EQ(SettingsExport::save(folder.path() / "empty.json", ""), std::nullopt);
    EXPECT_EQ(contents(folder.path() / "empty.json"), "");

    // A file in place of the folder: nothing can be written there, and the person is told.
    auto blocked = folder.path() / "tessaront-export.json" / "inside.json";
    auto problem = SettingsExport::save(blocked, bytes);
    ASSERT_TRUE(problem);
    EXPECT_TRUE(problem->starts_with("The export was not saved.")) << *problem;
    EXPECT_EQ(contents(file), bytes);
}

class CountedOperations : public testing::Test, protected test::ModelHarness {
protected:
    CountedOperations() {
        transport->answer("GET /v1/account", 200, R"({"name":"Ada","notifications":{"runnerSilent":true,"urgent":true,"weeklySummary":false},"timeZone":"Europe/Berlin"})");
        transport->answer("PUT /v1/account", 200, R"({"name":"Ada","notifications":{"runnerSilent":true,"urgent":false,"weeklySummary":false},"timeZone":"Europe/Berlin"})");
        transport->answer("GET /v1/account/export", 200, "{}");
        transport->answer("DELETE /v1/account", 204);
        model = SettingsModel::create(
            AccountRepository(ApiClient("http://127.0.0.1:9", transport,
                                        [](TokenRefresh, const CancellationToken&) { return std::optional<std::string>("t"); })),
            WorkContext{queue, pool}, [] {});
        model->load();
        pool.runAll();
        queue.drain();
    }

    std::shared_ptr<test::RouteTransport> transport = std::make_shared<test::RouteTransport>();
    std::shared_ptr<SettingsModel> model;
};

// A switch's save is under way when an export ends: the model stays busy, so the switches and
// "Delete account" stay disabled until the save has ended too.
TEST_F(CountedOperations, AnExportEndingDuringASaveKeepsTheModelBusy) {
    ASSERT_TRUE(model->state().settings);
    model->update([](AccountSettings& settings) { settings.notifications.urgent = false; });
    model->exportData([](const EndedWith<std::string>&) {});
    ASSERT_EQ(pool.pending(), 2u);
    EXPECT_EQ(model->state().work.running, 2);
    ASSERT_TRUE(pool.runAt(1)); // the export ends first
    queue.drain();
    EXPECT_TRUE(model->state().work.busy());
    ASSERT_TRUE(pool.runAt(0));
    queue.drain();
    EXPECT_FALSE(model->state().work.busy());
    EXPECT_FALSE(model->state().settings->notifications.urgent);
}

// The page is shown again while a switch's save runs: the reload read the settings before the
// save was stored, and arrives after it.
TEST_F(CountedOperations, AReloadThatStartedBeforeASaveNeverUndoesIt) {
    ASSERT_TRUE(model->state().settings->notifications.urgent);
    transport->answer("GET /v1/account", 200, R"({"name":"Ada","notifications":{"runnerSilent":true,"urgent":true,"weeklySummary":false},"timeZone":"Europe/Berlin"})");
    model->load();
    model->update([](AccountSettings& settings) { settings.notifications.urgent = false; });
    ASSERT_EQ(pool.pending(), 2u);
    ASSERT_TRUE(pool.runAt(1)); // the save is stored first
    queue.drain();
    EXPECT_FALSE(model->state().settings->notifications.urgent);
    ASSERT_TRUE(pool.runAt(0)); // then the reload's older copy arrives
    queue.drain();
    EXPECT_FALSE(model->state().settings->notifications.urgent) << "the switch stays where the person put it";
    EXPECT_FALSE(model->state().work.busy());
}

TEST_F(CountedOperations, ADeletionStaysBusyWhileAnotherCallEnds) {
    std::optional<bool> deleted;
    model->deleteAccount([&](const Ended& result) { deleted = result.succeeded; });
    model->load();
    ASSERT_TRUE(pool.runAt(1));
    queue.drain();
    EXPECT_TRUE(model->state().work.busy()); // "Delete" stays disabled
    ASSERT_TRUE(pool.runAt(0));
    queue.drain();
    EXPECT_EQ(deleted, true);
    EXPECT_FALSE(model->state().work.busy());
}

}
}
