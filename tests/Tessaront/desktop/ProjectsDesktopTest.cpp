// The projects of the real tessaront executable on an X server, driven through AT-SPI against the
// account service emulator and the loopback fake cloud with its project calls: the list shows the
// sample project with its roles summary; a project is created for a fresh git repository whose
// path is typed into the field (the folder chooser is the desktop's), with exactly one create
// call; the second step shows the webhook address and the secret, and "Copy secret" leaves
// exactly the secret on the X clipboard, marked for clipboard managers; the project instruction
// is edited and saved and its new version shows; a team message goes out with its end date.
#include "DesktopAccount.h"
#include "tests/support/DesktopSession.h"

#include "TessarontKit/projects/InstructionText.h"
#include "TessarontKit/projects/MessageText.h"
#include "tests/TessarontKit/account/AccountPeers.h"
#include "tests/support/FakeCloud.h"
#include "tests/support/FakeProjectCloud.h"
#include "tests/support/InboxSamples.h"
#include "tests/support/Requirements.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TemporaryGitRepository.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <sstream>

namespace tessaront {
namespace {

using namespace std::chrono_literals;
using test::FakeCloud;
using test::FakeProjectCloud;

std::optional<std::string> missingTool()
{
    if (auto missing = test::missingSessionTool())
        return missing;
    if (::access("/usr/bin/xclip", X_OK) != 0)
        return "/usr/bin/xclip is missing (scripts/setup.sh installs it)";
    if (::access("/usr/bin/git", X_OK) != 0)
        return "/usr/bin/git is missing";
    return std::nullopt;
}

// What xclip reads from the session's clipboard: the UTF-8 text, or the list of its types; none
// while the clipboard holds nothing of the kind.
std::optional<std::string> readClipboard(const test::DesktopSession& session, const std::filesystem::path& folder,
                                         bool targets)
{
    auto out = folder / (targets ? "clipboard-targets" : "clipboard");
    std::string command = "/usr/bin/xclip -selection clipboard -o -t " + std::string(targets ? "TARGETS" : "UTF8_STRING") +
                          " > '" + out.string() + "'";
    test::SessionProgram xclip("/bin/sh", {"-c", command}, session.environment(), folder);
    auto status = xclip.child().waitUntil(MonotonicClock::steady().now() + std::chrono::seconds(20));
    if (!status || status->exitCode != 0)
        return std::nullopt;
    std::ifstream file(out, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class ProjectsDesktopTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (auto missing = missingTool())
            return test::missingRequirement(*missing);
    }
};

TEST_F(ProjectsDesktopTest, ListsCreatesWithTheSecretOnceEditsAnInstructionAndMessagesTheTeam)
{
    if (IsSkipped())
        return;
    test::AccountEmulator emulator;
    const std::string email = "pat-" + std::to_string(::getpid()) + "@example.test";
    const std::string password = "secret-pat-1";
    ASSERT_EQ(emulator.rest("signUp", {{"email", email}, {"password", password}, {"returnSecureToken", true}}).status, 200);

    FakeCloud cloud;
    test::acceptEmulatorTokens(cloud, emulator);
    FakeProjectCloud projects(cloud);
    // The account's one computer, so the main view shows and names the repository's place.
    test::addOtherComputer(cloud);
    auto harbor = test::project("harbor", "Harbor Shop");
    harbor.repositoryPath = "/home/pat/harbor";
    harbor.roles = std::vector<RoleAssignment>{{"developer"}, {"pm"}};
    cloud.setProjects({harbor});
    cloud.setEscalations({test::escalation("esc-1", "open", "harbor", "developer")});
    projects.setInstructions("harbor", {Instruction{"project", "Keep pull requests small.", 1, "2026-11-28T08:00:00Z"}});

    test::TemporaryGitRepository repository;
    test::TemporaryFolder root;
    auto copy = test::installPrivateCopy(root.path(), cloud.url(), emulator.projectId(), emulator.hostPort());

    test::DesktopSession session(root.path() / "session");
    Environment environment = test::applicationEnvironment(session, root.path());

    auto app = std::make_unique<test::SessionProgram>(copy, std::vector<std::string>{}, environment, root.path());
    test::AccessibilityDriver driver(session, root.path());
    auto report = [&] {
        auto refusals = projects.snapshot().refusals;
        std::string refused;
        for (const auto& why : refusals)
            refused += why + "\n";
        return "\nshowing:\n" + driver.shown() + "\napplication:\n" + app->errorText() + "\nrefused:\n" + refused + "\n" +
               session.report();
    };

    try {
        driver.attach(app->pid());
        driver.setText("text", "Email", email);
        driver.setText("password text", "Password", password);
        driver.press("push button", "Sign in");

        // 1. The list shows the sample project with what its team is doing.
        driver.findStarting("radio button", "Projects", 60);
        driver.press("radio button", "Projects");
        driver.waitName("1 project", 30);
        driver.call({{"op", "find"}, {"role", "push button"}, {"name", "Harbor Shop"}});
        driver.findStarting("label", "2 roles · 1 needs you");
        driver.waitName("Needs you");

        // 2. A project for a fresh git repository, its path typed into the field.
        driver.press("push button", "New project");
        driver.call({{"op", "find"}, {"role", "dialog"}, {"name", "New project"}});
        driver.setText("text", "Repository on studio-desk", repository.path().string());
        driver.setText("text", "Name", "Acme App");
        driver.press("push button", "Create project");
        ASSERT_TRUE(projects.waitUntil([](const auto& now) { return !now.creates.empty(); }, 30s)) << report();
        driver.waitName("Acme App is ready", 30);
        auto made = projects.snapshot();
        ASSERT_EQ(made.creates.size(), 1u);
        EXPECT_EQ(made.creates[0].name, "Acme App");
        EXPECT_EQ(made.creates[0].repositoryPath, std::optional<std::string>(repository.path().string()));
        const auto secret = made.secrets.at(0);
        driver.waitName(secret);
        driver.waitName(cloud.url() + "/v1/events/p-1");

        // "Copy secret" leaves exactly the secret on the clipboard, marked as one.
        driver.press("push button", "Copy secret");
        std::optional<std::string> copied;
        for (auto deadline = std::chrono::steady_clock::now() + 20s;
             copied != secret && std::chrono::steady_clock::now() < deadline;)
            copied = readClipboard(session, root.path(), false);
        EXPECT_EQ(copied, std::optional<std::string>(secret)) << report();
        EXPECT_NE(readClipboard(session, root.path(), true).value_or("").find("x-kde-passwordManagerHint"),
                  std::string::npos);
        driver.press("push button", "Done");
        driver.call({{"op", "find"}, {"role", "push button"}, {"name", "Acme App"}, {"timeout", 30}});
        driver.waitName("2 projects", 30);
        EXPECT_EQ(projects.snapshot().creates.size(), 1u) << "a project was created twice";

        // 3. The project instruction edited and saved: the new version shows.
        driver.press("push button", "Harbor Shop");
        // The project page opens on its Team tab; the instructions are the Instructions tab's.
        driver.press("check box", "Instructions", 30);
        driver.waitName("PROJECT INSTRUCTIONS", 30);
        driver.waitName("Keep pull requests small.");
        driver.press("push button", "Edit");
        driver.call({{"op", "find"}, {"role", "dialog"}, {"name", "Project instructions"}});
        driver.waitName("v1 · Nov 28");
        driver.setText("text", "Instruction text", "Keep pull requests small, with tests.");
        driver.press("push button", "Save");
        ASSERT_TRUE(projects.waitUntil(
            [](const auto& now) { return now.instructions.count("harbor") && now.instructions.at("harbor").size() == 2; },
            30s))
            << report();
        auto today = UTCDays::monthDay(std::chrono::system_clock::now());
        driver.waitName("v2 · edited " + today + " by you", 30);
        driver.waitName("Keep pull requests small, with tests.");
        EXPECT_EQ(projects.snapshot().instructions.at("harbor").back().text, "Keep pull requests small, with tests.");
        driver.press("push button", "Edit");
        driver.waitName("v2 · " + today, 30);
        driver.press("push button", "Cancel");

        // 4. A team message to the whole team, until the coming Sunday: the composer's first
        // choice. (Its menus pop up windows of their own, which the widget tests drive.)
        auto choices = MessageText::untilChoices(std::chrono::system_clock::now());
        driver.call({{"op", "find"}, {"role", "push button"}, {"name", "To: Whole team"}});
        driver.call({{"op", "find"}, {"role", "push button"}, {"name", choices.at(0).label}});
        driver.setText("text", "Message", "Fix the checkout before Friday.");
        driver.press("push button", "Send");
        ASSERT_TRUE(projects.waitUntil([](const auto& now) { return !now.sent.empty(); }, 30s)) << report();
        driver.waitName("You → Whole team · " + today, 30);
        driver.waitName("Running");
        auto sent = projects.snapshot().sent;
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].first, "harbor");
        EXPECT_FALSE(sent[0].second.to);
        EXPECT_EQ(sent[0].second.text, "Fix the checkout before Friday.");
        EXPECT_EQ(sent[0].second.until, std::optional<std::string>(choices.at(0).date));
    } catch (const std::exception& error) {
        FAIL() << error.what() << report();
    }
    EXPECT_TRUE(projects.snapshot().refusals.empty()) << report();
}

}
}
