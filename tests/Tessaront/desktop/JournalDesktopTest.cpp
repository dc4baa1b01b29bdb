// The journal and the weekly summary of the real tessaront executable on an X server, driven
// through AT-SPI against the account service emulator and the loopback fake cloud: the journal
// shows the sample entries under day headers, scrolling to the end of the list asks for exactly
// one more page, an entry's detail shows its facts, and
// of an entry's links the https one reaches the browser while the file: one opens nothing; the
// summary shows this week's metrics, Approve on a proposal posts one answer, and Edit opens the
// sheet whose edited fields are posted once.
#include "DesktopAccount.h"
#include "tests/support/DesktopSession.h"

#include "tests/TessarontKit/account/AccountPeers.h"
#include "tests/support/FakeCloud.h"
#include "tests/support/FakeJournalCloud.h"
#include "tests/support/InboxSamples.h"
#include "tests/support/JournalSamples.h"
#include "tests/support/Requirements.h"
#include "tests/support/TemporaryFolder.h"
#include "foundation/time/ISO8601.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace tessaront {
namespace {

using namespace std::chrono_literals;
using test::FakeCloud;
using test::FakeJournalCloud;


std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The sample journal with times of today, then forty runs of two days ago: two pages of twenty
// and a third with the rest.
std::vector<JournalEntry> journalOfNow() {
    auto now = std::chrono::system_clock::now();
    auto entries = test::sampleJournal();
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i].at = ISO8601::format(now - std::chrono::seconds(10 * (i + 1)), ISO8601::Precision::seconds);
    for (int i = 0; i < 40; ++i) {
        auto run = test::runEntry("old-" + std::to_string(i),
                                  ISO8601::format(now - std::chrono::hours(48) - std::chrono::minutes(i), ISO8601::Precision::seconds));
        run.title = "Nightly check " + std::to_string(i);
        entries.push_back(run);
    }
    return entries;
}

class JournalDesktopTest : public testing::Test {
protected:
    void SetUp() override {
        if (auto missing = test::missingSessionTool())
            return test::missingRequirement(*missing);
    }
};

TEST_F(JournalDesktopTest, PagesFiltersAndShowsTheJournalAndAnswersTheSummary) {
    if (IsSkipped())
        return;
    test::AccountEmulator emulator;
    const std::string email = "sam-" + std::to_string(::getpid()) + "@example.test";
    const std::string password = "secret-sam-1";
    ASSERT_EQ(emulator.rest("signUp", {{"email", email}, {"password", password}, {"returnSecureToken", true}}).status, 200);

    FakeCloud cloud;
    test::acceptEmulatorTokens(cloud, emulator);
    test::addOtherComputer(cloud);
    auto shop = test::project("p1", "Shop");
    shop.roles = std::vector<RoleAssignment>{{"analyst"}, {"developer"}};
    auto atlas = test::project("p2", "Atlas");
    atlas.roles = std::vector<RoleAssignment>{{"lifecycle"}, {"pm"}};
    cloud.setProjects({shop, atlas});
    FakeJournalCloud journal(cloud);
    auto entries = journalOfNow();
    journal.setJournal(entries, 20);
    journal.setEveryWeek(test::sampleSummary());

    test::TemporaryFolder root;
    auto copy = test::installPrivateCopy(root.path(), cloud.url(), emulator.projectId(), emulator.hostPort());
    // The desktop's URL opener: a script that writes down each address it is given.
    auto opened = root.path() / "opened.txt";
    auto tools = root.path() / "tools";
    std::filesystem::create_directories(tools);
    for (const char* name : {"xdg-open", "browser"}) {
        auto script = tools / name;
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened.string() << "'\n";
        ::chmod(script.c_str(), 0755);
    }

    test::DesktopSession session(root.path() / "session");
    Environment environment = test::applicationEnvironment(session, root.path());
    environment["PATH"] = tools.string() + ":" + environment["PATH"];
    environment["BROWSER"] = (tools / "browser").string();
    environment["DEFAULT_BROWSER"] = (tools / "browser").string();

    auto app = std::make_unique<test::SessionProgram>(copy, std::vector<std::string>{}, environment, root.path());
    test::AccessibilityDriver driver(session, root.path());
    auto report = [&] { return "\nshowing:\n" + driver.shown() + "\napplication:\n" + app->errorText() + "\n" + session.report(); };
    auto listed = [&] {
        std::vector<std::string> items;
        auto showing = driver.call({{"op", "names"}});
        for (const auto& entry : showing["names"])
            if (entry.value("role", "") == "list item")
                items.push_back(entry.value("name", ""));
        return items;
    };
    auto asked = [&](const FakeJournalCloud::JournalQuery& query) {
        auto queries = journal.snapshot().journal;
        return std::count(queries.begin(), queries.end(), query);
    };
    const auto secondPage = FakeJournalCloud::JournalQuery{{}, {}, {}, FakeJournalCloud::cursorAfter(entries[19].id)};

    try {
        driver.attach(app->pid());
        driver.setText("text", "Email", email);
        driver.setText("password text", "Password", password);
        driver.press("push button", "Sign in");
        driver.press("radio button", driver.findStarting("radio button", "Journal", 60));

        // 1. The first page under its day headers.
        driver.waitName(entries[0].title, 30);
        auto shown = listed();
        ASSERT_GE(shown.size(), 4u) << report();
        EXPECT_EQ(shown[0], "TODAY") << report();
        EXPECT_EQ(shown[1], entries[0].title);
        EXPECT_EQ(shown[2], entries[1].title);
        EXPECT_NE(std::find(shown.begin(), shown.end(), entries[5].title), shown.end()) << report();
        EXPECT_EQ(asked(secondPage), 0) << "the first page fills the list";

        // 2. Scrolling to the end of the list asks for exactly one more page.
        auto secondAsked = [&](const auto& now) { return std::count(now.journal.begin(), now.journal.end(), secondPage) > 0; };
        for (int step = 0; step < 120 && !secondAsked(journal.snapshot()); ++step) {
            driver.call({{"op", "scroll"}, {"role", "list"}, {"name", "Entries"}, {"clicks", 1}});
            journal.waitUntil(secondAsked, 100ms);
        }
        ASSERT_TRUE(journal.waitUntil(secondAsked, 30s)) << report();
        driver.waitName(entries[20].title, 30);

        // Back to the top of the list.
        driver.call({{"op", "scroll"}, {"role", "list"}, {"name", "Entries"}, {"clicks", -150}});
        EXPECT_EQ(asked(secondPage), 1) << "the end of the list asked once";

        // 4. The entry's detail shows its facts.
        driver.call({{"op", "select"}, {"role", "list item"}, {"name", "Offer 30% off to lapsed customers?"}});
        driver.waitName("Answer: Reject: Too steep; try 10%.", 30);
        driver.waitName("Role: PM \u00B7 Atlas");
        driver.waitName("QUESTION");

        // 5. Of a run's links, only the https one is opened.
        driver.call({{"op", "select"}, {"role", "list item"}, {"name", entries[0].title}, {"timeout", 30}});
        driver.waitName("Trigger: Schedule \u00B7 Mondays 09:00", 30);
        driver.press("push button", "Raw export");
        driver.press("push button", "Funnel dashboard");
        auto deadline = std::chrono::steady_clock::now() + 30s;
        while (readAll(opened).find("https://metrics.example.com/funnel") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline)
            driver.waitName(entries[0].title, 1);
        auto links = readAll(opened);
        EXPECT_NE(links.find("https://metrics.example.com/funnel"), std::string::npos) << links << report();
        EXPECT_EQ(links.find("file:"), std::string::npos) << links;

        // 6. The summary of this week: metrics, one answer per Approve, the sheet's fields posted once.
        driver.press("radio button", driver.findStarting("radio button", "Summary"));
        driver.findStarting("label", "Week of ", 30);
        driver.call({{"op", "find"}, {"name", "Shop: 120 +20%"}, {"timeout", 30}});
        driver.call({{"op", "find"}, {"name", "Atlas: 3 \u22121.5"}});
        driver.press("push button", "Approve");
        ASSERT_TRUE(journal.waitUntil([](const auto& now) { return !now.answers.empty(); }, 30s)) << report();
        driver.waitName("Approved", 30);
        driver.press("push button", "Edit");
        driver.call({{"op", "find"}, {"role", "dialog"}, {"name", "H-13 \u00B7 Longer free trial for teams"}, {"timeout", 30}});
        driver.setText("text", "Change", "Two free weeks for teams of three or more");
        driver.call({{"op", "press"}, {"role", "push button"}, {"name", "Approve"},
                     {"within", {{"role", "dialog"}, {"name", "H-13 \u00B7 Longer free trial for teams"}}}});
        ASSERT_TRUE(journal.waitUntil([](const auto& now) { return now.answers.size() >= 2; }, 30s)) << report();
        driver.waitName("Approved with your changes", 30);
    } catch (const std::exception& error) {
        FAIL() << error.what() << report();
    }
    auto answers = journal.snapshot().answers;
    ASSERT_EQ(answers.size(), 2u) << "an answer was posted twice";
    EXPECT_EQ(answers[0].first, "hyp-signup");
    EXPECT_EQ(answers[0].second.kind, HypothesisAnswerKind::approve);
    EXPECT_FALSE(answers[0].second.changes);
    EXPECT_EQ(answers[1].first, "hyp-trial");
    ASSERT_TRUE(answers[1].second.changes);
    EXPECT_EQ(answers[1].second.changes->change, "Two free weeks for teams of three or more");
    EXPECT_EQ(answers[1].second.changes->metric, std::optional<std::string>("trial \u2192 paid"));
}

}
}
