// The project page of the real tessaront executable on an X server, driven through AT-SPI against
// the account service emulator and the loopback fake cloud holding one project with a team of
// three: the page opens from the project list and shows the three roles with their live state,
// each row read as its texts inside its push button;
// a role's schedule edited in the role sheet reaches the service as one update with the whole
// settings and the row changes; the goals get a target and a deadline; the project is paused and
// resumed ("paused" sent, then left out); "Run now" says how many runs were queued; the back link
// returns to the list.
#include "DesktopAccount.h"
#include "tests/support/DesktopSession.h"

#include "contracts/RecordCoding.h"
#include "tests/TessarontKit/account/AccountPeers.h"
#include "tests/support/FakeCloud.h"
#include "tests/support/FakeConnectionsCloud.h"
#include "tests/support/FakeProjectCloud.h"
#include "tests/support/FakeProjectPageCloud.h"
#include "tests/support/ProjectPageSamples.h"
#include "tests/support/Requirements.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

namespace tessaront {
namespace {

using namespace std::chrono_literals;
using test::FakeCloud;

class ProjectPageDesktopTest : public testing::Test {
protected:
    void SetUp() override {
        if (auto missing = test::missingSessionTool())
            return test::missingRequirement(*missing);
    }
};

TEST_F(ProjectPageDesktopTest, OpensTheProjectEditsARoleAndTheGoalsPausesAndRuns) {
    if (IsSkipped())
        return;
    test::AccountEmulator emulator;
    const std::string email = "ada-" + std::to_string(::getpid()) + "@example.test";
    const std::string password = "secret-ada-1";
    ASSERT_EQ(emulator.rest("signUp", {{"email", email}, {"password", password}, {"returnSecureToken", true}}).status, 200);

    FakeCloud cloud;
    test::acceptEmulatorTokens(cloud, emulator);
    test::addOtherComputer(cloud);
    cloud.setProjects({test::teamProject()});
    auto analyst = test::activityIn("analyst", "running");
    analyst.current = CurrentRun{"j1", RunTrigger::schedule, "2026-01-01T00:00:00Z"};
    auto developer = test::activityIn("developer", "queued");
    developer.queued = QueuedRun{RunTrigger::event, "2026-01-01T00:00:00Z"};
    cloud.setActivity(Activity{{analyst, developer, test::activityIn("pm", "idle")}});
    test::FakeProjectPageCloud page(cloud); // first: its run requests answer before the project calls'
    test::FakeProjectCloud projects(cloud);
    page.setQueuedJobs(3);

    test::TemporaryFolder root;
    auto copy = test::installPrivateCopy(root.path(), cloud.url(), emulator.projectId(), emulator.hostPort());

    test::DesktopSession session(root.path() / "session");
    Environment environment = test::applicationEnvironment(session, root.path());

    auto app = std::make_unique<test::SessionProgram>(copy, std::vector<std::string>{}, environment, root.path());
    test::AccessibilityDriver driver(session, root.path());
    auto report = [&] { return "\nshowing:\n" + driver.shown() + "\napplication:\n" + app->errorText() + "\n" + session.report(); };
    auto updates = [&] { return projects.snapshot().updates; };
    auto waitForUpdates = [&](std::size_t count) {
        return projects.waitUntil([count](const auto& now) { return now.updates.size() >= count; }, 30s);
    };

    try {
        driver.attach(app->pid());
        driver.setText("text", "Email", email);
        driver.setText("password text", "Password", password);
        driver.press("push button", "Sign in");

        // 1. From the list to the page: the team of three with what each is doing.
        auto projectsRow = driver.findStarting("radio button", "Projects", 60);
        driver.press("radio button", projectsRow);
        driver.press("push button", "Acme App", 30);
        driver.call({{"op", "find"}, {"role", "push button"}, {"name", "Projects › Acme App"}});
        for (const char* role : {"Analyst", "Developer", "PM"})
            driver.call({{"op", "find"}, {"role", "push button"}, {"name", role}});
        driver.waitName("Running", 30);
        driver.waitName("In queue · Webhook event", 30);
        driver.waitName("Daily 07:30");
        // Each row as a reader walks into it: its texts as labels in reading order, the status as
        // its chip; the last one of the analyst's ("Started …") goes by the clock, so only its start.
        struct Read {
            std::string role, name;
        };
        const std::vector<std::pair<std::string, std::vector<Read>>> rows{
            {"Analyst",
             {{"label", "Analyst"}, {"label", "Metrics, funnel, anomalies"}, {"label", "Daily 07:30"}, {"label", "A1"},
              {"filler", "Running"}, {"label", "Started "}}},
            {"Developer",
             {{"label", "Developer"}, {"label", "Code changes and pull requests"}, {"label", "On bug_report, signup"},
              {"label", "A2"}, {"filler", "Waiting"}, {"label", "In queue \u00B7 Webhook event"}}},
            {"PM",
             {{"label", "PM"}, {"label", "Weekly plan and summary"}, {"label", "Weekly mon 08:00"}, {"label", "A0"},
              {"filler", "Waiting"}, {"label", "No runs yet"}}}};
        auto showing = driver.call({{"op", "names"}})["names"];
        for (const auto& [title, expected] : rows) {
            SCOPED_TRACE(title);
            auto row = std::find_if(showing.begin(), showing.end(), [&](const auto& entry) {
                return entry.value("role", "") == "push button" && entry.value("name", "") == title;
            });
            ASSERT_NE(row, showing.end()) << driver.shown();
            std::vector<Read> read;
            for (auto next = row + 1; next != showing.end() && next->value("role", "") != "push button" &&
                                      !next->value("name", "").starts_with("A0 suggests only");
                 ++next)
                if (!next->value("name", "").empty())
                    read.push_back({next->value("role", ""), next->value("name", "")});
            ASSERT_EQ(read.size(), expected.size()) << driver.shown();
            for (std::size_t i = 0; i < read.size(); ++i) {
                EXPECT_EQ(read[i].role, expected[i].role) << read[i].name;
                EXPECT_TRUE(i + 1 == read.size() && title == "Analyst" ? read[i].name.starts_with(expected[i].name)
                                                                        : read[i].name == expected[i].name)
                    << read[i].name;
            }
            auto button = driver.call({{"op", "find"}, {"role", "push button"}, {"name", title}});
            EXPECT_EQ(button.value("description", ""), expected[2].name + " \u00B7 " + expected[3].name + " \u00B7 " +
                                                           expected[4].name + " \u00B7 " + read.back().name);
        }

        // 2. The analyst's schedule through the role sheet: one update with the whole settings.
        driver.press("push button", "Analyst");
        driver.call({{"op", "find"}, {"role", "dialog"}, {"name", "Edit role"}});
        driver.setText("text", "Schedule", "daily 09:15");
        driver.press("push button", "Save");
        ASSERT_TRUE(waitForUpdates(1)) << report();
        driver.waitName("Daily 09:15", 30);
        auto sent = updates();
        ASSERT_EQ(sent.size(), 1u);
        const auto& input = sent[0].second;
        ASSERT_TRUE(input.roles);
        ASSERT_EQ(input.roles->size(), 3u);
        EXPECT_EQ(input.roles->at(0).every, std::optional<std::string>("daily 09:15"));
        EXPECT_EQ(input.roles->at(1).instructions, std::optional<std::string>("Small pull requests."));
        EXPECT_EQ(input.name, "Acme App");
        EXPECT_EQ(input.repositoryPath, std::optional<std::string>("/home/ada/code/acme-app"));
        EXPECT_EQ(input.reservedForHuman, (std::optional<std::vector<std::string>>({"Prices", "Hiring"})));
        EXPECT_EQ(input.limits, (std::optional<ProjectLimits>(ProjectLimits{30, 2})));
        EXPECT_FALSE(input.paused);

        // 3. The goals with a target and a deadline.
        driver.press(driver.controlRole("Goals"), "Goals");
        driver.press("push button", "Edit goals");
        driver.call({{"op", "find"}, {"role", "dialog"}, {"name", "Edit goals"}});
        driver.setText("text", "Target", "25");
        driver.setText("text", "Deadline", "2027-06-30");
        driver.press("push button", "Save");
        ASSERT_TRUE(waitForUpdates(2)) << report();
        driver.waitName("target 25 · by 2027-06-30", 30);
        auto goals = updates()[1].second.goals;
        ASSERT_TRUE(goals && !goals->empty());
        EXPECT_EQ(goals->front().target, std::optional<double>(25));
        EXPECT_EQ(goals->front().deadline, std::optional<std::string>("2027-06-30"));
        EXPECT_EQ(updates()[1].second.roles->at(0).every, std::optional<std::string>("daily 09:15"))
            << "the goals' save started from the saved team";

        // 4. Pause, then resume: "paused" sent, then left out.
        driver.press(driver.controlRole("Team"), "Team");
        auto pauseRole = driver.controlRole("Pause project");
        driver.press(pauseRole, "Pause project");
        ASSERT_TRUE(waitForUpdates(3)) << report();
        driver.waitName("Paused by you", 30);
        EXPECT_EQ(updates()[2].second.paused, std::optional<bool>(true));
        driver.press(pauseRole, "Pause project");
        ASSERT_TRUE(waitForUpdates(4)) << report();
        driver.waitName("Get the first paying customers.", 30);
        EXPECT_FALSE(updates()[3].second.paused);

        // 5. Run now tells how many runs were queued.
        driver.press("push button", "Run now");
        driver.waitName("3 runs are queued.", 30);
        EXPECT_EQ(page.runBodies(), (std::vector<std::string>{"{}"}));

        // 6. The back link returns to the list.
        driver.press("push button", "Projects › Acme App");
        driver.call({{"op", "find"}, {"role", "push button"}, {"name", "Acme App"}, {"timeout", 30}});
    } catch (const std::exception& error) {
        FAIL() << error.what() << report();
    }
    EXPECT_EQ(updates().size(), 4u) << "an update was sent twice";
}


// The Connections tab of the page: a REST connection added by hand waits for its tools, the page
// reads the project again every 5 s and shows them once the service has them; "Confirm all" and a
// tool's badge each reach the service as one call with the change alone.
TEST_F(ProjectPageDesktopTest, AddsAConnectionSeesItsToolsAndConfirmsThem) {
    if (IsSkipped())
        return;
    test::AccountEmulator emulator;
    const std::string email = "lin-" + std::to_string(::getpid()) + "@example.test";
    const std::string password = "secret-lin-1";
    ASSERT_EQ(emulator.rest("signUp", {{"email", email}, {"password", password}, {"returnSecureToken", true}}).status, 200);

    FakeCloud cloud;
    test::acceptEmulatorTokens(cloud, emulator);
    test::addOtherComputer(cloud);
    cloud.setProjects({test::teamProject()});
    test::FakeProjectCloud projects(cloud);
    test::FakeConnectionsCloud connections(cloud);

    test::TemporaryFolder root;
    auto copy = test::installPrivateCopy(root.path(), cloud.url(), emulator.projectId(), emulator.hostPort());
    test::DesktopSession session(root.path() / "session");
    Environment environment = test::applicationEnvironment(session, root.path());

    auto app = std::make_unique<test::SessionProgram>(copy, std::vector<std::string>{}, environment, root.path());
    test::AccessibilityDriver driver(session, root.path());
    auto report = [&] { return "\nshowing:\n" + driver.shown() + "\napplication:\n" + app->errorText() + "\n" + session.report(); };
    auto calls = [&](const std::string& method) {
        std::vector<test::FakeConnectionsCloud::Received> found;
        for (const auto& call : connections.received())
            if (call.method == method)
                found.push_back(call);
        return found;
    };

    try {
        driver.attach(app->pid());
        driver.setText("text", "Email", email);
        driver.setText("password text", "Password", password);
        driver.press("push button", "Sign in");
        auto projectsRow = driver.findStarting("radio button", "Projects", 60);
        driver.press("radio button", projectsRow);
        driver.press("push button", "Acme App", 30);
        driver.press(driver.controlRole("Connections"), "Connections");

        // Added by hand as REST (the form's first kind): one create with name, kind and source.
        driver.press("push button", "Add connection");
        driver.call({{"op", "find"}, {"role", "dialog"}, {"name", "Add connection"}});
        driver.setText("text", "Name", "Billing API");
        driver.setText("text", "OpenAPI schema", "https://billing.example.com/openapi.json");
        driver.press("push button", "Connect");
        ASSERT_TRUE(cloud.waitUntil([&](const auto&) { return !calls("POST").empty(); }, 30s)) << report();
        auto created = nlohmann::json::parse(calls("POST")[0].body);
        EXPECT_EQ(created, nlohmann::json({{"name", "Billing API"}, {"kind", "rest"},
                                           {"source", "https://billing.example.com/openapi.json"}}));
        driver.controlRole("Billing API", 30); // its row in the list

        // The service reads the tools; the page's next read (5 s on) shows them.
        auto stored = cloud.projects();
        ASSERT_EQ(stored.front().connectors.size(), 1u);
        auto& connector = stored.front().connectors.front();
        connector.status = ConnectorStatus::ready;
        connector.tools = test::connectorWithTools("x", "ready", "x", 7).tools;
        cloud.setProjects(stored);
        driver.waitName("list_items_0", 30);
        driver.waitName("create_item_1", 5);

        // "Confirm all" of the read-only group confirms its new tools, by name, in one call.
        driver.press("push button", "Confirm all 2");
        ASSERT_TRUE(cloud.waitUntil([&](const auto&) { return !calls("PUT").empty(); }, 30s)) << report();
        EXPECT_EQ(calls("PUT")[0].body,
                  R"({"tools":[{"confirm":true,"name":"list_items_0"},{"confirm":true,"name":"list_items_6"}]})");
        // One tool's badge confirms that tool alone.
        driver.press("push button", "New · confirm create_item_3");
        ASSERT_TRUE(cloud.waitUntil([&](const auto&) { return calls("PUT").size() >= 2; }, 30s)) << report();
        EXPECT_EQ(calls("PUT")[1].body, R"({"tools":[{"confirm":true,"name":"create_item_3"}]})");
    } catch (const std::exception& error) {
        FAIL() << error.what() << report();
    }
    EXPECT_EQ(calls("POST").size(), 1u) << "the connection was created twice";
}

}
}
