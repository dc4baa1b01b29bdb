// When a ready update goes in, on the queue's manual clock: only while idle on its own (a look
// every 60 s, the first a full period after the offer), as soon as no agent works once the person
// asked, never before the application gave its tests, and a newer offer replacing the older one.
// The update checks: a newer version only, and an archive whose size, digest and Ed25519
// signature (keys made with openssl here) all hold.
#include "TessarontKit/updates/UpdateFeed.h"
#include "TessarontKit/updates/UpdatePolicy.h"
#include "TessarontRunner/loop/RunnerLog.h"
#include "TessarontRunner/process/ChildProcess.h"
#include "foundation/crypto/Ed25519.h"
#include "foundation/crypto/SHA256.h"
#include "foundation/time/MonotonicClock.h"
#include "tests/support/ModelHarness.h"
#include "tests/support/UpdateSigner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <sstream>

namespace tessaront {
namespace {

using namespace std::chrono_literals;

class Lines final : public RunnerLog {
public:
    void write(std::string_view message) noexcept override { lines.emplace_back(message); }
    std::vector<std::string> lines;
};

class UpdatePolicyTest : public testing::Test, protected test::ModelHarness {
protected:
    UpdatePolicy& policy(bool enabled = true) {
        m_policy = std::make_unique<UpdatePolicy>(
            UpdatePolicy::Services{{queue, pool}, log, enabled, [this] { ++interactiveChecks; }});
        return *m_policy;
    }
    std::function<void(Installation)> installer(std::string version) {
        return [this, version](Installation how) { installed.emplace_back(version, how); };
    }

    Lines log;
    int interactiveChecks = 0;
    bool idle = false;
    bool working = false;
    std::vector<std::pair<std::string, Installation>> installed;
    std::unique_ptr<UpdatePolicy> m_policy;
};

TEST_F(UpdatePolicyTest, OnItsOwnOnlyWhileIdleLookingEveryMinute) {
    auto& updates = policy();
    updates.setTests([this] { return idle; }, [this] { return working; });
    updates.offer("1.5.0", installer("1.5.0"));
    EXPECT_EQ(log.lines.back(), "version 1.5.0 is ready, waiting for the app to be idle");
    idle = true;
    queue.advance(59s);
    EXPECT_TRUE(installed.empty()); // the first look is a full period after the offer
    idle = false;
    queue.advance(1s);
    queue.advance(60s);
    EXPECT_TRUE(installed.empty());
    idle = true;
    queue.advance(60s);
    ASSERT_EQ(installed.size(), 1u);
    EXPECT_EQ(installed[0], std::make_pair(std::string("1.5.0"), Installation::automatic));
    EXPECT_EQ(log.lines.back(), "installing version 1.5.0");
    EXPECT_EQ(updates.readyVersion(), std::nullopt);
    queue.advance(600s);
    EXPECT_EQ(installed.size(), 1u);
}

TEST_F(UpdatePolicyTest, BeforeTheTestsAreGivenNothingGoesIn) {
    auto& updates = policy();
    updates.offer("1.5.0", installer("1.5.0"));
    queue.advance(600s);
    updates.check();
    queue.advance(600s);
    EXPECT_TRUE(installed.empty());
}

TEST_F(UpdatePolicyTest, AskedItGoesInOnceNoAgentWorksWhateverWindowsShow) {
    struct Case {
        const char* name;
        bool workingAtTheCheck;
    } cases[] = {{"agents idle", false}, {"agents working", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        installed.clear();
        auto& updates = policy();
        idle = false; // a window is open
        working = c.workingAtTheCheck;
        updates.setTests([this] { return idle; }, [this] { return working; });
        updates.offer("2.0.0", installer("2.0.0"));
        updates.check();
        EXPECT_TRUE(updates.asked());
        if (c.workingAtTheCheck) {
            EXPECT_TRUE(installed.empty());
            EXPECT_EQ(log.lines.back(), "check for updates: version 2.0.0 goes in when the agents finish");
            queue.advance(60s);
            EXPECT_TRUE(installed.empty());
            working = false; // the job ended
            queue.advance(60s);
        }
        ASSERT_EQ(installed.size(), 1u);
        EXPECT_EQ(installed[0].second, Installation::asked); // the new version shows its window
    }
}

TEST_F(UpdatePolicyTest, ANewerOfferReplacesTheReadyOneAndRestartsTheWait) {
    auto& updates = policy();
    updates.setTests([this] { return idle; }, [this] { return working; });
    updates.offer("1.5.0", installer("1.5.0"));
    queue.advance(50s);
    updates.offer("1.6.0", installer("1.6.0"));
    idle = true;
    queue.advance(10s); // the older wait would have looked now
    EXPECT_TRUE(installed.empty());
    queue.advance(50s);
    ASSERT_EQ(installed.size(), 1u);
    EXPECT_EQ(installed[0].first, "1.6.0");
}

TEST_F(UpdatePolicyTest, WithoutUpdatesOrWithNothingReadyTheCommandSaysSoOrLooks) {
    policy(false).check();
    EXPECT_EQ(log.lines.back(), "check for updates: this build does not update itself");
    EXPECT_EQ(interactiveChecks, 0);
    policy(true).check();
    EXPECT_EQ(interactiveChecks, 1);
}

TEST(UpdateChecks, VersionsAndTheFeed) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    } cases[] = {{"1.10.0", "1.9.9", 1}, {"1.4", "1.4.0", 0}, {"1.4.0", "1.4.1", -1}, {"2", "10", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(UpdateChecks::compareVersions(c.a, c.b), c.order);
    }
    auto feed = UpdateChecks::readFeed(R"({"version":"1.5.0","url":"https://example.org/t.tar.gz","size":3,"sha256":"ab","signature":"cd"})");
    ASSERT_TRUE(feed);
    EXPECT_EQ(UpdateChecks::feedRefusal(*feed, "1.4.0"), std::nullopt);
    EXPECT_EQ(UpdateChecks::feedRefusal(*feed, "1.5.0"), "version 1.5.0 is not newer than 1.5.0"); // the same
    EXPECT_TRUE(UpdateChecks::feedRefusal(*feed, "1.6.0"));                                       // a downgrade
    feed->url = "http://example.org/t.tar.gz";
    EXPECT_TRUE(UpdateChecks::feedRefusal(*feed, "1.4.0"));
    feed->url = "http://127.0.0.1:8123/t.tar.gz";
    EXPECT_EQ(UpdateChecks::feedRefusal(*feed, "1.4.0"), std::nullopt);
    EXPECT_FALSE(UpdateChecks::readFeed("{\"version\":1}"));
}

TEST(UpdateChecks, AnArchiveMustHoldItsSizeDigestAndSignature) {
    test::UpdateSigner signer, stranger;
    std::string archive = "the archive of version 1.5.0";
    UpdateFeed good{"1.5.0", "https://example.org/a.tar.gz", std::int64_t(archive.size()), test::UpdateSigner::hex(archive), signer.sign(archive)};
    EXPECT_EQ(UpdateChecks::archiveRefusal(good, archive, signer.publicKey()), std::nullopt);

    auto tampered = archive;
    tampered[4] = 'X';
    auto wrongSize = good;
    wrongSize.size += 1;
    auto wrongSignature = good;
    wrongSignature.signature = stranger.sign(archive);
    auto garbled = good;
    garbled.signature = "not base64 at all!";
    struct Case {
        const char* name;
        const UpdateFeed& feed;
        std::string archive;
        std::string key;
    } cases[] = {
        {"tampered archive", good, tampered, signer.publicKey()},
        {"wrong size", wrongSize, archive, signer.publicKey()},
        {"another key's signature", wrongSignature, archive, signer.publicKey()},
        {"signature that is no base64", garbled, archive, signer.publicKey()},
        {"a key of the wrong length", good, archive, "short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(UpdateChecks::archiveRefusal(c.feed, c.archive, c.key));
    }
}

}
}
