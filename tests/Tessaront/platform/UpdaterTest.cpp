// The update layer end to end over a signed feed served on loopback, with keys made by openssl:
// a good update goes in while the application is idle and the new version is started quietly;
// a tampered archive, another key's signature, a wrong size and a downgrade are each refused
// with the reason logged and nothing changed; while agents work the ready update waits and goes
// in after they finish. Without a key, or outside a user-owned install folder, updates are off.
#include "Tessaront/platform/Updater.h"
#include "TessarontKit/app/ThreadPool.h"
#include "TessarontKit/app/UserDefaults.h"
#include "TessarontKit/shell/QuietStart.h"
#include "TessarontRunner/loop/RunnerLog.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/ManualMainQueue.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/UpdateSigner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>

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
    bool has(std::string_view text) const {
        std::lock_guard lock(m_mutex);
        for (const auto& line : m_lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

void executable(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
    fs::permissions(file, fs::perms::owner_all);
}

// The archive of a version: bin/tessaront and its resources, packed by tar.
std::string archiveOf(const fs::path& folder, const std::string& version) {
    auto tree = folder / ("tree-" + version);
    executable(tree / "bin/tessaront", "#!/bin/sh\necho " + version + "\n");
    fs::create_directories(tree / "share/tessaront");
    std::ofstream(tree / "share/tessaront/Info.json") << "{}";
    ChildSpec spec;
    spec.executable = "/bin/tar";
    spec.arguments = {"-czf", (folder / (version + ".tar.gz")).string(), "-C", tree.string(), "bin", "share"};
    spec.workingDirectory = folder;
    spec.environment = {{"PATH", "/usr/bin:/bin"}};
    EXPECT_EQ(ChildProcess::spawn(spec)->wait().exitCode, 0);
    return test::fileBytes(folder / (version + ".tar.gz"));
}

class UpdaterTest : public testing::Test {
protected:
    UpdaterTest() {
        executable(root() / "versions/1.4.0/bin/tessaront", "#!/bin/sh\n");
        fs::create_directory_symlink("versions/1.4.0", root() / "current");
        archive = archiveOf(folder.path(), "1.5.0");
        serve("1.5.0", archive, signer.sign(archive), archive);
    }

    fs::path root() const { return folder.path() / "install"; }
    // The feed announces version with the size and digest of signed and signature; the archive
    // served is sent.
    void serve(std::string version, const std::string& signed_, std::string signature, std::string sent) {
        std::lock_guard lock(mutex);
        feed = "{\"version\":\"" + version + "\",\"url\":\"" + server.url() + "/tessaront.tar.gz\",\"size\":" +
               std::to_string(signed_.size()) + ",\"sha256\":\"" + test::UpdateSigner::hex(signed_) +
               "\",\"signature\":\"" + signature + "\"}";
        served = std::move(sent);
    }
    std::unique_ptr<Updater> makeUpdater() {
        UpdateConfig config{server.url() + "/feed.json", signer.publicKey(), "1.4.0", root()};
        auto updater = std::make_unique<Updater>(Updater::Setup{
            {queue, pool}, log, std::make_shared<HTTPClientTransport>(), config, folder.path() / "defaults.json",
            [this](const fs::path& program) {
                started = program;
                return true;
            },
            [this] { ++quits; }, {}});
        updater->setTests([this] { return !windowShown && !working; }, [this] { return working; });
        return updater;
    }
    fs::path current() const { return fs::read_symlink(root() / "current"); }
    bool quietFlag() const { return UserDefaults(folder.path() / "defaults.json").boolValue(restartedByUpdateKey); }

    test::TemporaryFolder folder;
    test::UpdateSigner signer;
    std::mutex mutex;
    std::string feed;
    std::string served;
    test::LoopbackHTTPServer server{[this](const test::ServerRequest& request) {
        std::lock_guard lock(mutex);
        if (request.path == "/feed.json")
            return test::ServerResponse::json(200, feed);
        if (request.path == "/tessaront.tar.gz")
            return test::ServerResponse{200, {}, served};
        return test::ServerResponse{404, {}, {}};
    }};
    std::string archive;
    test::ManualMainQueue queue;
    ThreadPool pool{2};
    Lines log;
    bool windowShown = false;
    bool working = false;
    std::optional<fs::path> started;
    int quits = 0;
};

TEST_F(UpdaterTest, AGoodUpdateGoesInWhileIdleAndTheNewVersionStartsQuietly) {
    windowShown = true;
    auto updater = makeUpdater();
    updater->start();
    ASSERT_TRUE(queue.runUntil([&] { return updater->policy().readyVersion().has_value(); }));
    EXPECT_EQ(*updater->policy().readyVersion(), "1.5.0");
    EXPECT_TRUE(log.has("version 1.5.0 is ready, waiting for the app to be idle"));
    queue.advance(60s); // the window is shown: not idle
    EXPECT_EQ(current(), "versions/1.4.0");
    windowShown = false;
    queue.advance(60s);
    ASSERT_TRUE(queue.runUntil([&] { return started.has_value(); }));
    EXPECT_EQ(current(), "versions/1.5.0");
    EXPECT_EQ(*started, root() / "current/bin/tessaront");
    EXPECT_EQ(test::fileBytes(root() / "current/bin/tessaront"), "#!/bin/sh\necho 1.5.0\n");
    EXPECT_TRUE(quietFlag());
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(fs::exists(root() / "versions/1.4.0/bin/tessaront")); // the old version stays
}

TEST_F(UpdaterTest, EveryFailedCheckIsRefusedAndChangesNothing) {
    test::UpdateSigner stranger;
    auto tampered = archive;
    tampered[tampered.size() / 2] ^= 0x5a;
    auto older = archiveOf(folder.path(), "1.3.0");
    struct Case {
        const char* name;
        std::string version;
        std::string signed_;
        std::string signature;
        std::string sent;
        const char* reason;
    } cases[] = {
        {"tampered archive", "1.5.0", archive, signer.sign(archive), tampered, "does not have the digest"},
        {"another key's signature", "1.5.0", archive, stranger.sign(archive), archive, "signature"},
        {"wrong size", "1.5.0", archive + "x", signer.sign(archive), archive, "bytes, the feed says"},
        {"downgrade", "1.3.0", older, signer.sign(older), older, "is not newer than 1.4.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        serve(c.version, c.signed_, c.signature, c.sent);
        auto updater = makeUpdater();
        updater->start();
        ASSERT_TRUE(queue.runUntil([&] { return log.has(c.reason); }));
        EXPECT_TRUE(log.has("update refused: "));
        queue.advance(600s);
        EXPECT_EQ(updater->policy().readyVersion(), std::nullopt);
        EXPECT_EQ(current(), "versions/1.4.0");
        EXPECT_FALSE(fs::exists(root() / "versions" / c.version));
        EXPECT_FALSE(fs::exists(root() / "downloads" / (c.version + ".tar.gz")));
        EXPECT_FALSE(started);
    }
}

TEST_F(UpdaterTest, WhileAnAgentWorksTheReadyUpdateWaitsThenGoesIn) {
    working = true;
    auto updater = makeUpdater();
    updater->start();
    ASSERT_TRUE(queue.runUntil([&] { return updater->policy().readyVersion().has_value(); }));
    updater->check(); // asked: in as soon as no agent works, whatever windows show
    EXPECT_TRUE(log.has("check for updates: version 1.5.0 goes in when the agents finish"));
    windowShown = true;
    queue.advance(120s);
    EXPECT_EQ(current(), "versions/1.4.0");
    working = false; // the job ended
    queue.advance(60s);
    ASSERT_TRUE(queue.runUntil([&] { return started.has_value(); }));
    EXPECT_EQ(current(), "versions/1.5.0");
    EXPECT_FALSE(quietFlag()); // asked: the new version shows its window
}

TEST_F(UpdaterTest, UpdatesAreOffWithoutAKeyOrOutsideTheUsersInstallFolder) {
    auto info = folder.path() / "Info.json";
    auto exe = root() / "versions/1.4.0/bin/tessaront";
    auto key = test::base64(signer.publicKey());
    struct Case {
        const char* name;
        std::string info;
        fs::path executable;
        bool on;
    } cases[] = {
        {"key and feed", "{\"TessarontUpdatePublicKey\":\"" + key + "\",\"TessarontUpdateFeedURL\":\"https://x/feed\"}", exe, true},
        {"no key", "{\"TessarontUpdateFeedURL\":\"https://x/feed\"}", exe, false},
        {"an empty key", "{\"TessarontUpdatePublicKey\":\"\",\"TessarontUpdateFeedURL\":\"https://x/feed\"}", exe, false},
        {"a key that is no key", "{\"TessarontUpdatePublicKey\":\"abc\",\"TessarontUpdateFeedURL\":\"https://x/feed\"}", exe, false},
        {"a system package", "{\"TessarontUpdatePublicKey\":\"" + key + "\",\"TessarontUpdateFeedURL\":\"https://x/feed\"}",
         "/usr/bin/tessaront", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(info, std::ios::trunc) << c.info;
        auto config = Updater::configure(info, c.executable, "1.4.0");
        EXPECT_EQ(config.has_value(), c.on);
        if (config) {
            EXPECT_EQ(config->root, root());
        }
    }
    Updater off(Updater::Setup{{queue, pool}, log, std::make_shared<HTTPClientTransport>(), std::nullopt,
                               folder.path() / "defaults.json", {}, {}, {}});
    off.check();
    EXPECT_TRUE(log.has("check for updates: this build does not update itself"));
}

}
}
