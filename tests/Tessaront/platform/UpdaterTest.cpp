// The update layer end to end over a signed feed served on loopback, with keys made by openssl:
// a good update goes in while the application is idle and the new version is started quietly
// once this one has quit; a feed whose signed statement does not hold (a tampered or longer
// archive, another key, an old archive under a higher version, a program that is another
// version, an installation without the helper its agents run under, a replayed older feed, a size
// beyond our limit) is refused with the reason logged and
// nothing changed; a ready update is not downloaded again by the later looks; while agents work
// it waits. The answers of "Check for Updates…" are sheets of the window's sheet host, and say
// what updates an installation that does not update itself.
#include "Tessaront/platform/Updater.h"
#include "TessarontKit/frame/UserDefaults.h"
#include "TessarontScreens/controls/SheetHost.h"
#include "TessarontKit/updates/QuietStart.h"
#include "TessarontKit/updates/UpdateText.h"
#include "TessarontRunner/loop/RunnerLog.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/ModelHarness.h"
#include "tests/support/OffscreenApplication.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/UpdateSigner.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <mutex>

#include <unistd.h>

namespace tessaront {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class Lines final : public RunnerLog {
public:
    void write(std::string_view message) noexcept override {
        std::lock_guard lock(m_mutex);
        m_lines.emplace_back(message);
    }
    long count(std::string_view text) const {
        std::lock_guard lock(m_mutex);
        return std::count_if(m_lines.begin(), m_lines.end(),
                             [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
    bool has(std::string_view text) const { return count(text) > 0; }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

void executable(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
    fs::permissions(file, fs::perms::owner_all);
}

// Whether an archive carries the helper every agent runs under.
enum class Helper { packed, missing };

// The archive of a version: bin/tessaront, whose --version says it is says, the helper beside it
// unless it is missing, and its resources, packed by tar.
std::string archiveOf(const fs::path& folder, const std::string& version, const std::string& says,
                      Helper helper = Helper::packed) {
    auto name = version + "-" + says + (helper == Helper::missing ? "-alone" : "");
    auto tree = folder / ("tree-" + name);
    executable(tree / "bin/tessaront", "#!/bin/sh\necho \"tessaront " + says + "\"\n");
    std::vector<std::string> parts{"bin", "share"};
    if (helper == Helper::packed) {
        executable(tree / "libexec/tessaront/tessaront-contain", "#!/bin/sh\n");
        parts.push_back("libexec");
    }
    fs::create_directories(tree / "share/tessaront");
    std::ofstream(tree / "share/tessaront/Info.json") << "{}";
    auto packed = folder / (name + ".tar.gz");
    ChildSpec spec;
    spec.executable = "/bin/tar";
    spec.arguments = {"-czf", packed.string(), "-C", tree.string()};
    spec.arguments.insert(spec.arguments.end(), parts.begin(), parts.end());
    spec.workingDirectory = folder;
    spec.environment = {{"PATH", "/usr/bin:/bin"}};
    EXPECT_EQ(ChildProcess::spawn(spec)->wait().exitCode, 0);
    return test::fileBytes(packed);
}

// The text and buttons of the sheet host's sheet.
struct ShownSheet {
    std::vector<QString> texts;
    std::vector<QAbstractButton*> buttons;
    bool says(std::string_view text) const {
        return std::find(texts.begin(), texts.end(), QString::fromUtf8(text.data(), qsizetype(text.size()))) != texts.end();
    }
    QAbstractButton* button(std::string_view name) const {
        for (auto* button : buttons)
            if (button->accessibleName() == QString::fromUtf8(name.data(), qsizetype(name.size())))
                return button;
        return nullptr;
    }
};

std::optional<ShownSheet> shown(const SheetHost& host) {
    if (!host.dialog())
        return std::nullopt;
    ShownSheet sheet;
    for (auto* label : host.dialog()->findChildren<QLabel*>())
        sheet.texts.push_back(label->text());
    for (auto* button : host.dialog()->findChildren<QAbstractButton*>())
        sheet.buttons.push_back(button);
    return sheet;
}

class UpdaterTest : public testing::Test, protected test::ModelHarness {
protected:
    UpdaterTest() {
        test::offscreenApplication();
        executable(root() / "versions/1.4.0/bin/tessaront", "#!/bin/sh\necho \"tessaront 1.4.0\"\n");
        fs::create_directory_symlink("versions/1.4.0", root() / "current");
        archive = archiveOf(folder.path(), "1.5.0", "1.5.0");
        serve(signer.feed("1.5.0", archive, archiveURL()), archive);
    }

    fs::path root() const { return folder.path() / "install"; }
    std::string archiveURL() const { return server.url() + "/tessaront.tar.gz"; }
    // The feed served, and the archive served at its address.
    void serve(const UpdateFeed& feed, std::string sent) {
        std::lock_guard lock(mutex);
        feedText = test::feedText(feed);
        served = std::move(sent);
    }
    long requestsFor(std::string_view path) const {
        auto requests = server.requests();
        return std::count_if(requests.begin(), requests.end(), [&](const auto& request) { return request.path == path; });
    }
    std::unique_ptr<Updater> makeUpdater(SheetHost* sheets = nullptr) {
        UpdateConfig config{server.url() + "/feed.json", signer.publicKey(), "1.4.0", root()};
        auto updater = std::make_unique<Updater>(Updater::Setup{
            {queue, pool}, log, std::make_shared<HTTPClientTransport>(), {InstallKind::updatable, config},
            folder.path() / "defaults.json",
            [this](const fs::path& program) {
                started = program;
                quietAtStart = quietFlag();
                return true;
            },
            // As the application's quit path: the runner stops, the instance is let go, then afterwards.
            [this](std::function<void()> afterwards) {
                ++quits;
                EXPECT_FALSE(started) << "the new version started before this one quit";
                afterwards();
            },
            [sheets] { return sheets; }});
        updater->setTests([this] { return !windowShown && !working; }, [this] { return working; });
        return updater;
    }
    void advance(std::chrono::milliseconds time) {
        for (auto step = 60s; time > 0ms; time -= step) {
            queue.advance(std::min<std::chrono::milliseconds>(step, time));
            settle();
        }
    }
    fs::path current() const { return fs::read_symlink(root() / "current"); }
    bool quietFlag() const { return UserDefaults(folder.path() / "defaults.json").boolValue(restartedByUpdateKey); }
    std::vector<std::string> entries(const fs::path& where) const {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(where, error))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    test::TemporaryFolder folder;
    test::UpdateSigner signer;
    std::mutex mutex;
    std::string feedText;
    std::string served;
    test::LoopbackHTTPServer server{[this](const test::ServerRequest& request) {
        std::lock_guard lock(mutex);
        if (request.path == "/feed.json")
            return test::ServerResponse::json(200, feedText);
        if (request.path == "/tessaront.tar.gz")
            return test::ServerResponse{200, {}, served};
        return test::ServerResponse{404, {}, {}};
    }};
    std::string archive;
    Lines log;
    bool windowShown = false;
    bool working = false;
    std::optional<fs::path> started;
    bool quietAtStart = false;
    int quits = 0;
};

TEST_F(UpdaterTest, AGoodUpdateGoesInWhileIdleAndTheNewVersionStartsQuietlyOnceThisOneQuit) {
    windowShown = true;
    auto updater = makeUpdater();
    updater->start();
    settle();
    EXPECT_EQ(updater->policy().readyVersion(), "1.5.0");
    EXPECT_TRUE(log.has("version 1.5.0 is ready, waiting for the app to be idle"));
    EXPECT_EQ(entries(root() / "downloads"), std::vector<std::string>{"1.5.0.tar.gz"});
    advance(60s); // the window is shown: not idle
    EXPECT_EQ(current(), "versions/1.4.0");
    windowShown = false;
    advance(60s);
    ASSERT_TRUE(started);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(current(), "versions/1.5.0");
    EXPECT_EQ(*started, root() / "current/bin/tessaront");
    EXPECT_EQ(test::fileBytes(root() / "current/bin/tessaront"), "#!/bin/sh\necho \"tessaront 1.5.0\"\n");
    EXPECT_TRUE(quietAtStart);
    EXPECT_TRUE(log.has("version 1.5.0 started"));
    EXPECT_EQ(entries(root() / "versions"), (std::vector<std::string>{"1.4.0", "1.5.0"})); // the old version stays
}

TEST_F(UpdaterTest, AFeedWhoseSignedStatementDoesNotHoldIsRefusedAndChangesNothing) {
    test::UpdateSigner stranger;
    auto tampered = archive;
    tampered[tampered.size() / 2] ^= 0x5a;
    auto older = archiveOf(folder.path(), "1.3.0", "1.3.0");
    auto alone = archiveOf(folder.path(), "1.5.0", "1.5.0", Helper::missing);
    auto url = archiveURL();
    auto shorter = signer.feed("1.5.0", archive + "x", url);
    auto oldUnderHigher = signer.feed("1.3.0", older, url);
    oldUnderHigher.version = "9.9.9";
    auto huge = signer.feed("1.5.0", archive, url);
    huge.size = UpdateChecks::largestArchive + 1;
    huge.signature = signer.sign(huge.version, huge.size, huge.sha256);
    struct Case {
        const char* name;
        UpdateFeed feed;
        std::string sent;
        const char* reason;
        long downloads;
    } cases[] = {
        {"a tampered archive", signer.feed("1.5.0", archive, url), tampered, "does not have the digest", 1},
        {"another key's signature", stranger.feed("1.5.0", archive, url), archive, "is not this build's key's", 0},
        {"an archive shorter than signed", shorter, archive, "bytes, the feed says", 1},
        {"an archive longer than signed", signer.feed("1.5.0", archive, url), archive + std::string(4096, 'x'),
         "is larger than the", 1},
        {"an old archive under a higher version", oldUnderHigher, older, "the signature of version 9.9.9", 0},
        {"a version that does not match the archive", signer.feed("1.6.0", archive, url), archive,
         "the program in the archive of version 1.6.0 says it is version 1.5.0", 1},
        {"an archive without the helper beside its program", signer.feed("1.5.0", alone, url), alone,
         "the archive of version 1.5.0 has no libexec/tessaront/tessaront-contain beside its program", 1},
        {"a replayed older feed", signer.feed("1.3.0", older, url), older, "version 1.3.0 is not newer than 1.4.0", 0},
        {"a size beyond our own limit", huge, archive, "an update may have", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        serve(c.feed, c.sent);
        auto before = requestsFor("/tessaront.tar.gz");
        auto updater = makeUpdater();
        updater->start();
        settle();
        advance(600s); // idle: a downloaded archive goes to be installed
        EXPECT_TRUE(log.has(c.reason));
        EXPECT_EQ(requestsFor("/tessaront.tar.gz") - before, c.downloads);
        EXPECT_EQ(updater->policy().readyVersion(), std::nullopt);
        EXPECT_EQ(current(), "versions/1.4.0");
        EXPECT_EQ(entries(root() / "versions"), std::vector<std::string>{"1.4.0"});
        EXPECT_EQ(entries(root() / "downloads"), std::vector<std::string>{});
        EXPECT_FALSE(started);
        EXPECT_EQ(quits, 0);
    }
}

TEST_F(UpdaterTest, WhileAnUpdateWaitsForIdleTheLaterLooksDoNotDownloadItAgain) {
    windowShown = true;
    auto updater = makeUpdater();
    updater->start();
    settle();
    ASSERT_EQ(updater->policy().readyVersion(), "1.5.0");
    advance(Updater::lookEvery);
    advance(Updater::lookEvery);
    EXPECT_EQ(requestsFor("/feed.json"), 3);
    EXPECT_EQ(requestsFor("/tessaront.tar.gz"), 1);
    EXPECT_EQ(log.count("version 1.5.0 is ready"), 1);
    // A newer version in the feed is fetched and takes the place of the ready one.
    auto newer = archiveOf(folder.path(), "1.6.0", "1.6.0");
    serve(signer.feed("1.6.0", newer, archiveURL()), newer);
    advance(Updater::lookEvery);
    EXPECT_EQ(requestsFor("/tessaront.tar.gz"), 2);
    EXPECT_EQ(updater->policy().readyVersion(), "1.6.0");
    EXPECT_FALSE(started);
}

TEST_F(UpdaterTest, WhileAnAgentWorksTheReadyUpdateWaitsThenGoesIn) {
    working = true;
    auto updater = makeUpdater();
    updater->start();
    settle();
    ASSERT_EQ(updater->policy().readyVersion(), "1.5.0");
    updater->check(); // asked: in as soon as no agent works, whatever windows show
    EXPECT_TRUE(log.has("check for updates: version 1.5.0 goes in when the agents finish"));
    windowShown = true;
    advance(120s);
    EXPECT_EQ(current(), "versions/1.4.0");
    working = false; // the job ended
    advance(60s);
    ASSERT_TRUE(started);
    EXPECT_EQ(current(), "versions/1.5.0");
    EXPECT_FALSE(quietAtStart); // asked: the new version shows its window
}

// "Check for Updates…" answers on a sheet of the window: up to date, a failure, or whether the
// version it found goes in now (Install Now, or Later: it waits for idle).
TEST_F(UpdaterTest, TheCheckAnswersOnSheetsOfTheWindow) {
    QWidget window;
    window.show();
    SheetHost host(window);
    windowShown = true;

    auto updater = makeUpdater(&host);
    serve(signer.feed("1.4.0", archive, archiveURL()), archive); // the running version
    updater->check();
    settle();
    auto sheet = shown(host);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->says(UpdateText::upToDate));
    ASSERT_TRUE(sheet->button(UpdateText::done));
    sheet->button(UpdateText::done)->click();
    EXPECT_FALSE(host.showing());

    test::UpdateSigner stranger;
    serve(stranger.feed("1.5.0", archive, archiveURL()), archive);
    updater->check();
    settle();
    sheet = shown(host);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->says(UpdateText::failed("the signature of version 1.5.0 is not this build's key's")));
    sheet->button(UpdateText::done)->click();

    // Later, or Escape, leave the version waiting for idle; Install Now, which Return presses,
    // puts it in at once.
    struct Case {
        const char* name;
        std::string_view press; // a button, or none for the key
        Qt::Key key;
        bool installed;
    } cases[] = {{"later", UpdateText::later, Qt::Key_unknown, false},
                 {"escape", {}, Qt::Key_Escape, false},
                 {"return", {}, Qt::Key_Return, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto asking = makeUpdater(&host);
        serve(signer.feed("1.5.0", archive, archiveURL()), archive);
        asking->check();
        settle();
        sheet = shown(host);
        ASSERT_TRUE(sheet);
        EXPECT_TRUE(sheet->says(UpdateText::ready("1.5.0")));
        ASSERT_TRUE(sheet->button(UpdateText::later) && sheet->button(UpdateText::install));
        if (c.press.empty())
            QTest::keyClick(host.dialog(), c.key);
        else
            sheet->button(c.press)->click();
        settle();
        EXPECT_FALSE(host.showing());
        EXPECT_EQ(started.has_value(), c.installed);
        EXPECT_EQ(asking->policy().readyVersion().has_value(), !c.installed);
    }
    EXPECT_FALSE(quietAtStart); // asked: the new version shows its window
}

// What decides whether an installation updates itself, and what the command says when not.
TEST_F(UpdaterTest, UpdatesAreOffWithoutAKeyOrOutsideTheUsersInstallFolder) {
    auto info = folder.path() / "Info.json";
    auto exe = root() / "versions/1.4.0/bin/tessaront";
    auto loose = folder.path() / "build/bin/tessaront"; // the user's own, outside an install folder
    executable(loose, "#!/bin/sh\n");
    // A program of someone else's: the system's, or as root (who owns the system's too) one given
    // to nobody.
    fs::path system = "/usr/bin/env";
    if (::getuid() == 0) {
        system = folder.path() / "system/bin/tessaront";
        executable(system, "#!/bin/sh\n");
        ASSERT_EQ(::chown(system.c_str(), 65534, 65534), 0);
    }
    auto key = test::base64(signer.publicKey());
    auto signedInfo = "{\"TessarontUpdatePublicKey\":\"" + key + "\",\"TessarontUpdateFeedURL\":\"https://x/feed\"}";
    struct Case {
        const char* name;
        std::string info;
        fs::path executable;
        InstallKind kind;
    } cases[] = {
        {"key and feed", signedInfo, exe, InstallKind::updatable},
        {"no key", "{\"TessarontUpdateFeedURL\":\"https://x/feed\"}", exe, InstallKind::ownBuild},
        {"an empty key", "{\"TessarontUpdatePublicKey\":\"\",\"TessarontUpdateFeedURL\":\"https://x/feed\"}", exe,
         InstallKind::ownBuild},
        {"a key that is no key", "{\"TessarontUpdatePublicKey\":\"abc\",\"TessarontUpdateFeedURL\":\"https://x/feed\"}", exe,
         InstallKind::ownBuild},
        {"a build tree", "{}", loose, InstallKind::ownBuild},
        {"a loose copy with a feed", signedInfo, loose, InstallKind::ownBuild},
        {"a system package", signedInfo, system, InstallKind::forEveryone},
    };
    QWidget window;
    window.show();
    SheetHost host(window);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(info, std::ios::trunc) << c.info;
        auto configuration = Updater::configure(info, c.executable, "1.4.0");
        EXPECT_EQ(configuration.kind, c.kind);
        EXPECT_EQ(configuration.config.has_value(), c.kind == InstallKind::updatable);
        if (configuration.config) {
            EXPECT_EQ(configuration.config->root, root());
            continue;
        }
        Updater off(Updater::Setup{{queue, pool}, log, std::make_shared<HTTPClientTransport>(), configuration,
                                   folder.path() / "defaults.json", {}, {}, [&host] { return &host; }});
        off.check();
        EXPECT_TRUE(log.has("check for updates: this build does not update itself"));
        auto sheet = shown(host);
        ASSERT_TRUE(sheet);
        EXPECT_TRUE(sheet->says(UpdateText::notUpdating(c.kind)));
        sheet->button(UpdateText::done)->click();
    }
}

}
}
