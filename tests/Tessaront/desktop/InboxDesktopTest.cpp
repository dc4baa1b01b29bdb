// The inbox of the real tessaront executable on an X server, driven through AT-SPI against the
// account service emulator and the loopback fake cloud holding a question with options, a
// recommendation and evidence (https links and a file: address), a held tool call and an answered
// question: the list shows the open ones under Needs you and the answered one under Answered, the
// sidebar and the launcher badge show the open count; the detail shows the verdict, what the agent
// did, the options, the facts and the evidence, the file: address as plain text; Approve posts one
// answer, the card leaves Needs you and the count drops; Respond opens the sheet and the typed
// text is posted once.
#include "DesktopAccount.h"
#include "tests/support/DesktopSession.h"

#include "tests/TessarontKit/account/AccountPeers.h"
#include "tests/support/FakeCloud.h"
#include "tests/support/InboxSamples.h"
#include "tests/support/Requirements.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

namespace tessaront {
namespace {

using namespace std::chrono_literals;
using test::FakeCloud;


std::optional<std::string> missingTool()
{
    if (auto missing = test::missingSessionTool())
        return missing;
    if (::access("/usr/bin/dbus-monitor", X_OK) != 0)
        return "/usr/bin/dbus-monitor is missing";
    return std::nullopt;
}

// dbus-monitor on the session's bus, watching the launcher badge's signals.
class BadgeWatch {
public:
    BadgeWatch(const test::DesktopSession& session, const std::filesystem::path& folder)
        : m_monitor("/usr/bin/dbus-monitor",
                    {"--session", "type='signal',interface='com.canonical.Unity.LauncherEntry'"}, session.environment(),
                    folder)
    {
    }
    // Reads the monitor's lines until one holds text, at most until limit has passed.
    bool waitFor(const std::string& text, std::chrono::seconds limit)
    {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (m_seen.find(text) == std::string::npos) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left <= 0ms)
                return false;
            if (auto line = m_monitor.nextLine(left))
                m_seen += *line + "\n";
        }
        return true;
    }
    void forget() { m_seen.clear(); }
    const std::string& seen() const { return m_seen; }

private:
    test::SessionProgram m_monitor;
    std::string m_seen;
};

class InboxDesktopTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (auto missing = missingTool())
            return test::missingRequirement(*missing);
    }
};

TEST_F(InboxDesktopTest, ListsAnswersWithApproveAndRespondsThroughTheSheet)
{
    if (IsSkipped())
        return;
    test::AccountEmulator emulator;
    const std::string email = "sam-" + std::to_string(::getpid()) + "@example.test";
    const std::string password = "secret-sam-1";
    ASSERT_EQ(emulator.rest("signUp", {{"email", email}, {"password", password}, {"returnSecureToken", true}}).status, 200);

    FakeCloud cloud;
    test::acceptEmulatorTokens(cloud, emulator);
    // Another computer of the account, so the main view shows without pairing this one.
    test::addOtherComputer(cloud);
    auto sample = test::sampleInbox();
    cloud.setProjects(sample.projects);
    cloud.setEscalations(sample.escalations);
    const auto& retry = sample.escalations[0];
    const auto& mail = sample.escalations[1];
    const auto& stock = sample.escalations[2];

    test::TemporaryFolder root;
    auto copy = test::installPrivateCopy(root.path(), cloud.url(), emulator.projectId(), emulator.hostPort());

    test::DesktopSession session(root.path() / "session");
    Environment environment = test::applicationEnvironment(session, root.path());

    BadgeWatch badge(session, root.path());
    auto app = std::make_unique<test::SessionProgram>(copy, std::vector<std::string>{}, environment, root.path());
    test::AccessibilityDriver driver(session, root.path());
    auto report = [&] {
        return "\nshowing:\n" + driver.shown() + "\napplication:\n" + app->errorText() + "\nbadge:\n" + badge.seen() +
               "\n" + session.report();
    };
    // The names of the list's items showing now.
    auto listed = [&] {
        std::vector<std::string> items;
        auto showing = driver.call({{"op", "names"}});
        for (const auto& entry : showing["names"])
            if (entry.value("role", "") == "list item")
                items.push_back(entry.value("name", ""));
        return items;
    };
    auto answers = [&] { return cloud.snapshot().answers; };

    try {
        driver.attach(app->pid());
        driver.setText("text", "Email", email);
        driver.setText("password text", "Password", password);
        driver.press("push button", "Sign in");

        // 1. The open escalations under Needs you, the count in the heading, the sidebar and the badge.
        driver.waitName("2 decisions need you", 60);
        driver.findStarting("radio button", "Inbox, 2");
        EXPECT_TRUE(badge.waitFor("int64 2", 30s)) << report();
        driver.waitName(retry.verdict);
        EXPECT_EQ(listed(), (std::vector<std::string>{retry.verdict, mail.verdict})) << report();
        driver.press("radio button", "Answered");
        driver.call({{"op", "find"}, {"role", "list item"}, {"name", stock.verdict}});
        EXPECT_EQ(listed(), (std::vector<std::string>{stock.verdict})) << report();
        driver.press("radio button", "All");
        driver.call({{"op", "find"}, {"role", "list item"}, {"name", mail.verdict}});
        EXPECT_EQ(listed().size(), 3u) << report();
        driver.press("radio button", "Needs you");

        // 2. The first one is shown in full: what the agent did, the options, facts and evidence.
        driver.call({{"op", "select"}, {"role", "list item"}, {"name", retry.verdict}});
        for (const std::string& shown : {std::string("WHAT THE AGENT DID"), *retry.whatWasDone, retry.question,
                                         std::string("OPTIONS"), std::string("Recommended"), std::string("IF NO ANSWER"),
                                         *retry.ifNoAnswer, std::string("COST"), std::string("About 0.30 EUR per retried order"),
                                         std::string("REVERSIBLE"), std::string("EVIDENCE")})
            driver.waitName(shown);
        driver.call({{"op", "find"}, {"role", "radio button"}, {"name", retry.options[0].label}});
        driver.call({{"op", "find"}, {"role", "radio button"}, {"name", retry.options[1].label}});
        driver.call({{"op", "find"}, {"role", "push button"}, {"name", "PR #1042"}});
        driver.call({{"op", "find"}, {"role", "push button"}, {"name", "status.example.com"}});
        driver.waitName("file:///home/sam/payments/declines.log");
        auto showing = driver.call({{"op", "names"}});
        for (const auto& entry : showing["names"])
            if (entry.value("name", "").starts_with("file:")) {
                EXPECT_NE(entry.value("role", ""), "push button") << "a file: address can be pressed";
            }

        // The detail's Approve posts exactly one answer with the recommended option; the card
        // leaves Needs you.
        driver.call({{"op", "press"}, {"role", "push button"}, {"name", "Approve"}, {"within", {{"name", "Escalation"}}}});
        ASSERT_TRUE(cloud.waitUntil([](const auto& now) { return !now.answers.empty(); }, 30s)) << report();
        driver.waitName("1 decision needs you", 30);
        EXPECT_TRUE(badge.waitFor("int64 1", 30s)) << report();
        driver.findStarting("radio button", "Inbox, 1");
        EXPECT_EQ(listed(), (std::vector<std::string>{mail.verdict})) << report();
        auto given = answers();
        ASSERT_EQ(given.size(), 1u);
        EXPECT_EQ(given[0].first, retry.id);
        EXPECT_EQ(given[0].second.kind, EscalationAnswerKind::approve);
        EXPECT_EQ(given[0].second.option, std::optional<std::int64_t>(0));

        // 3. Respond with no note opens the sheet; its text is posted once.
        driver.call({{"op", "select"}, {"role", "list item"}, {"name", mail.verdict}});
        driver.findStarting("label", "Approve lets the agent call schedule_send on Newsletter.");
        driver.press("push button", "Respond");
        driver.call({{"op", "find"}, {"role", "dialog"}, {"name", "Respond"}});
        driver.setText("text", "Answer", "Only after the stock count on Friday.");
        driver.press("push button", "Send");
        ASSERT_TRUE(cloud.waitUntil([](const auto& now) { return now.answers.size() >= 2; }, 30s)) << report();
        driver.waitName("Nothing needs you", 30);
        given = answers();
        ASSERT_EQ(given.size(), 2u);
        EXPECT_EQ(given[1].first, mail.id);
        EXPECT_EQ(given[1].second.kind, EscalationAnswerKind::respond);
        EXPECT_EQ(given[1].second.text, std::optional<std::string>("Only after the stock count on Friday."));
        EXPECT_FALSE(given[1].second.option);
    } catch (const std::exception& error) {
        FAIL() << error.what() << report();
    }
    EXPECT_EQ(cloud.requests(FakeCloud::Call::answer).size(), 2u) << "an answer was posted twice";
}

}
}
