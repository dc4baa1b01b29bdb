// Settings of the real tessaront executable on an X server, driven through AT-SPI against the
// account service emulator and the loopback fake cloud: this computer, not yet paired, is
// connected from the settings ("Connect a computer", its button looked up as soon as the screen
// is asked for) and is then listed online beside another computer last seen days ago; a
// notification switch sends the whole settings record once; a name of 81 characters is refused
// and one of 80 saved; a time zone is picked by searching "new york"; the export is saved
// through the file dialog (mode 0600, the service's bytes); each computer's row reads as its icon,
// name, line and chip; sign out and in again; deleting the account removes the user from the
// account service and the runner's credentials from the keyring.
#include "DesktopAccount.h"
#include "tests/support/DesktopSession.h"

#include "foundation/system/ThisComputer.h"
#include "foundation/time/ISO8601.h"
#include "tests/TessarontKit/account/AccountPeers.h"
#include "tests/support/FakeCloud.h"
#include "tests/support/FileWait.h"
#include "tests/support/Requirements.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace tessaront {
namespace {

using namespace std::chrono_literals;
using test::FakeCloud;

class SettingsDesktopTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (auto missing = test::missingSessionTool())
            return test::missingRequirement(*missing);
        if (::access("/usr/bin/secret-tool", X_OK) != 0)
            return test::missingRequirement("/usr/bin/secret-tool is missing");
    }
};

// Whether the session's keyring holds the runner's credentials.
bool keyringHoldsRunner(const test::DesktopSession& session, const std::filesystem::path& folder)
{
    test::SessionProgram lookup("/usr/bin/secret-tool",
                                {"lookup", "service", "org.valdimor.tessaront.runner", "account", "runner"},
                                session.environment(), folder);
    auto status = lookup.child().waitUntil(MonotonicClock::steady().now() + 30s);
    return status && status->exitCode == 0;
}

std::string fileText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(SettingsDesktopTest, NameZoneSwitchExportSignOutAndDeletion)
{
    if (IsSkipped())
        return;
    test::AccountEmulator emulator;
    const std::string email = "ada-" + std::to_string(::getpid()) + "@example.test";
    const std::string password = "secret-ada-1";
    ASSERT_EQ(emulator.rest("signUp", {{"email", email}, {"password", password}, {"returnSecureToken", true}}).status, 200);

    FakeCloud cloud;
    test::acceptEmulatorTokens(cloud, emulator);
    cloud.setAccountSettings(AccountSettings{"Ada", "Europe/Berlin", NotificationSettings{true, false, true}});
    const std::string exported = R"({"projects":[],"journal":[],"escalations":[]})";
    cloud.setAccountExport(exported);
    // The real service deletes the user from the account service with the account.
    cloud.addUserRoutes([&](const test::ServerRequest& request) -> std::optional<test::ServerResponse> {
        if (request.path == "/v1/account" && request.method == "DELETE") {
            auto bearer = request.header("Authorization").value_or("");
            emulator.rest("delete", {{"idToken", bearer.substr(std::string_view("Bearer ").size())}});
        }
        return std::nullopt;
    });
    Runner old;
    old.id = "runner-old";
    old.machineName = "old desk";
    old.platform = RunnerPlatform::linux;
    old.pairedAt = "2026-01-01T00:00:00Z";
    old.lastSeenAt = ISO8601::format(std::chrono::system_clock::now() - 72h, ISO8601::Precision::seconds);
    cloud.addComputer(old);

    test::TemporaryFolder root;
    auto copy = test::installPrivateCopy(root.path(), cloud.url(), emulator.projectId(), emulator.hostPort());

    test::DesktopSession session(root.path() / "session");
    Environment environment = test::applicationEnvironment(session, root.path());

    ASSERT_FALSE(keyringHoldsRunner(session, root.path()));
    auto app = std::make_unique<test::SessionProgram>(copy, std::vector<std::string>{}, environment, root.path());
    test::AccessibilityDriver driver(session, root.path());
    auto report = [&] { return "\nshowing:\n" + driver.shown() + "\napplication:\n" + app->errorText() + "\n" + session.report(); };
    auto signIn = [&] {
        driver.setText("text", "Email", email);
        driver.setText("password text", "Password", password);
        driver.press("push button", "Sign in");
    };
    auto enabled = [&](const std::string& role, const std::string& name) {
        auto states = driver.call({{"op", "states"}, {"role", role}, {"name", name}})["states"];
        return std::find(states.begin(), states.end(), "enabled") != states.end();
    };
    auto puts = [&] {
        std::vector<test::ServerRequest> sent;
        for (const auto& request : cloud.requests(FakeCloud::Call::account))
            if (request.method == "PUT")
                sent.push_back(request);
        return sent;
    };

    try {
        driver.attach(app->pid());
        signIn();
        driver.press("radio button", "Settings", 60);
        driver.waitName("Settings", 30);

        // This computer is connected from the settings. Its button is looked up at once, while
        // the screen is still being built, as a screen reader would.
        driver.press("push button", "Connect a computer", 30);
        driver.press("push button", "Connect this computer", 30);
        ASSERT_TRUE(cloud.waitUntil([](const auto& now) { return now.computers.size() == 2 && !now.heartbeats.empty(); },
                                    60s))
            << report();
        std::string here;
        for (const auto& [id, computer] : cloud.snapshot().computers)
            if (computer.machineName == ThisComputer::machineName())
                here = id;
        ASSERT_FALSE(here.empty()) << report();
        // Connected, the connect screen gives way to the page again.
        driver.call({{"op", "find"}, {"role", "push button"}, {"name", "Connect a computer"}, {"timeout", 60}});
        EXPECT_TRUE(keyringHoldsRunner(session, root.path())) << report();

        // A switch sends the whole record once.
        driver.waitName("Weekly summary", 30);
        driver.press("check box", "Weekly summary");
        ASSERT_TRUE(cloud.waitUntil([](const auto& now) { return now.accountSettings->notifications.weeklySummary; }, 30s))
            << report();
        auto sent = puts();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].body,
                  R"({"name":"Ada","notifications":{"runnerSilent":true,"urgent":true,"weeklySummary":true},"timeZone":"Europe/Berlin"})");

        // The name: 81 characters refused, 80 saved (each an e with a combining accent).
        std::string accented;
        for (int i = 0; i < 81; ++i)
            accented += "e\xCC\x81";
        driver.press("push button", "Edit name", 30);
        driver.call({{"op", "find"}, {"role", "dialog"}, {"name", "Your name"}, {"timeout", 30}});
        driver.setText("text", "Name", accented);
        EXPECT_FALSE(enabled("push button", "Save")) << report();
        accented.resize(accented.size() - 3);
        driver.setText("text", "Name", accented);
        EXPECT_TRUE(enabled("push button", "Save")) << report();
        driver.press("push button", "Save");
        ASSERT_TRUE(cloud.waitUntil([&](const auto& now) { return now.accountSettings->name == accented; }, 30s)) << report();

        // The time zone, found by searching "new york".
        driver.waitName(accented, 30);
        driver.press("push button", "Change time zone", 30);
        driver.setText("text", "Search city or region", "new york");
        driver.press("push button", "America/New_York", 30);
        driver.press("push button", "Save");
        ASSERT_TRUE(cloud.waitUntil([](const auto& now) { return now.accountSettings->timeZone == "America/New_York"; }, 30s))
            << report();

        // The export, saved where the file dialog says: only its owner may read it.
        driver.waitName("America/New_York · used for schedules and the summary", 30);
        auto file = root.path() / "saved-export.json";
        driver.press("push button", "Export", 30);
        driver.setText("text", "File name:", file.string());
        driver.press("push button", "Save", 30);
        ASSERT_TRUE(test::waitForFile(file.parent_path(), file.filename().string(), 30s)) << report();
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(fileText(file), exported);

        // This computer is listed online beside the old one, offline for days.
        // Once the runner has sent a heartbeat, showing the page again loads the computers again.
        ASSERT_TRUE(cloud.waitUntil([&](const auto& now) { return now.heartbeats.count(here) > 0; }, 60s)) << report();
        driver.press("radio button", "Inbox", 30);
        driver.press("radio button", "Settings", 30);
        driver.waitName(ThisComputer::machineName() + ", Online", 60);
        driver.waitName("old desk, Offline", 30);
        driver.findStarting("label", "Linux · offline since ");
        // Each computer as a reader walks into its row: the icon, the name, the line (by its start:
        // it goes by the clock) and the chip.
        struct Read {
            std::string role, name;
        };
        const std::vector<std::pair<std::string, std::vector<Read>>> rows{
            {ThisComputer::machineName() + ", Online",
             {{"image", "Computer"}, {"label", ThisComputer::machineName()}, {"label", "Linux \u00B7 "}, {"filler", "Online"}}},
            {"old desk, Offline",
             {{"image", "Computer"}, {"label", "old desk"}, {"label", "Linux \u00B7 offline since "}, {"filler", "Offline"}}}};
        auto showing = driver.call({{"op", "names"}})["names"];
        for (const auto& [title, expected] : rows) {
            SCOPED_TRACE(title);
            auto row = std::find_if(showing.begin(), showing.end(), [&](const auto& entry) {
                return entry.value("role", "") == "filler" && entry.value("name", "") == title;
            });
            ASSERT_NE(row, showing.end()) << driver.shown();
            ASSERT_GT(std::distance(row, showing.end()), std::ptrdiff_t(expected.size())) << driver.shown();
            for (std::size_t i = 0; i < expected.size(); ++i) {
                const auto& read = *(row + std::ptrdiff_t(i) + 1);
                EXPECT_EQ(read.value("role", ""), expected[i].role) << read.value("name", "");
                EXPECT_TRUE(read.value("name", "").starts_with(expected[i].name)) << read.value("name", "");
            }
        }
        EXPECT_TRUE(keyringHoldsRunner(session, root.path())) << report();

        // Sign out, and in again.
        driver.press("push button", "Sign out", 30);
        driver.call({{"op", "find"}, {"role", "push button"}, {"name", "Sign in"}, {"timeout", 60}});
        signIn();
        driver.press("radio button", "Settings", 60);

        // Deleting the account: the user leaves the account service, the runner's credentials the keyring.
        driver.press("push button", "Delete", 30);
        driver.call({{"op", "find"}, {"role", "dialog"}, {"name", "Delete account?"}, {"timeout", 30}});
        driver.press("push button", "Delete account");
        ASSERT_TRUE(cloud.waitUntil([](const auto& now) { return now.accountDeleted; }, 30s)) << report();
        driver.call({{"op", "find"}, {"role", "push button"}, {"name", "Sign in"}, {"timeout", 60}});
        EXPECT_NE(emulator.rest("signInWithPassword", {{"email", email}, {"password", password}, {"returnSecureToken", true}}).status,
                  200);
        // The keyring was emptied before the sign-out that shows the sign-in screen.
        EXPECT_FALSE(keyringHoldsRunner(session, root.path())) << report();
    } catch (const std::exception& error) {
        FAIL() << error.what() << report();
    }
}

}
}
