// When a ready update goes in, on the queue's manual clock: only while idle on its own (a look
// every 60 s, the first a full period after the offer), as soon as no agent works once the person
// asked, never before the application gave its tests, and a newer offer replacing the older one.
// The update checks: one Ed25519 signature (keys made with openssl here) over the version, the
// size and the digest together, a newer version only, a size within our own limit, and an
// archive that has the signed size and digest.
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
    EXPECT_EQ(feed->size, 3);
    EXPECT_FALSE(UpdateChecks::readFeed("{\"version\":1}"));
}

// What a feed's signature covers, byte for byte: every signed feed depends on it.
TEST(UpdateChecks, TheSignedStatement) {
    EXPECT_EQ(UpdateChecks::signedStatement("1.5.0", 48213377, std::string(64, 'a')),
              "Tessaront update\nversion 1.5.0\nsize 48213377\nsha256 " + std::string(64, 'a') + "\n");
}

// A feed is taken only when one signature covers its version, size and digest together, the
// version is newer and the size within our own limit; each field changed after signing, or
// signed for another archive, is refused before anything is downloaded.
TEST(UpdateChecks, AFeedIsTakenOnlyWhenItsSignedStatementHolds) {
    test::UpdateSigner signer, stranger;
    std::string archive = "the archive of version 1.5.0", older = "the archive of version 1.3.0";
    auto good = signer.feed("1.5.0", archive, "https://example.org/a.tar.gz");
    auto changed = [&](auto change) {
        auto feed = good;
        change(feed);
        return feed;
    };
    auto huge = UpdateChecks::largestArchive + 1;
    struct Case {
        const char* name;
        UpdateFeed feed;
        std::string running;
        const char* refusal; // none: taken
    } cases[] = {
        {"a good feed", good, "1.4.0", nullptr},
        {"on loopback http", changed([](UpdateFeed& f) { f.url = "http://127.0.0.1:8123/a.tar.gz"; }), "1.4.0", nullptr},
        {"the running version", good, "1.5.0", "version 1.5.0 is not newer than 1.5.0"},
        {"a replayed older feed", signer.feed("1.3.0", older, good.url), "1.4.0", "version 1.3.0 is not newer than 1.4.0"},
        {"an old archive under a higher version",
         changed([&](UpdateFeed& f) { f = signer.feed("1.3.0", older, f.url); f.version = "9.9.9"; }), "1.4.0",
         "the signature of version 9.9.9 is not this build's key's"},
        {"a size changed after signing", changed([](UpdateFeed& f) { f.size += 1; }), "1.4.0", "is not this build's key's"},
        {"a digest changed after signing", changed([&](UpdateFeed& f) { f.sha256 = test::UpdateSigner::hex(older); }),
         "1.4.0", "is not this build's key's"},
        {"another key's signature",
         changed([&](UpdateFeed& f) { f.signature = stranger.sign(f.version, f.size, f.sha256); }), "1.4.0",
         "is not this build's key's"},
        {"a signature that is no base64", changed([](UpdateFeed& f) { f.signature = "not base64 at all!"; }), "1.4.0",
         "is not this build's key's"},
        {"plain http elsewhere", changed([](UpdateFeed& f) { f.url = "http://example.org/a.tar.gz"; }), "1.4.0",
         "is not on https"},
        {"no size", changed([](UpdateFeed& f) { f.size = 0; }), "1.4.0", "gives no size"},
        {"a size beyond our own limit", changed([&](UpdateFeed& f) {
             f.size = huge;
             f.signature = signer.sign(f.version, f.size, f.sha256);
         }), "1.4.0", "an update may have"},
        {"a digest that is no digest", changed([&](UpdateFeed& f) {
             f.sha256 = "ab";
             f.signature = signer.sign(f.version, f.size, f.sha256);
         }), "1.4.0", "gives no SHA-256"},
        {"a version that would add a line to the statement", changed([](UpdateFeed& f) { f.version = "1.5.0\nsize 1"; }),
         "1.4.0", "cannot be a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto refusal = UpdateChecks::feedRefusal(c.feed, c.running, signer.publicKey());
        if (!c.refusal) {
            EXPECT_EQ(refusal, std::nullopt);
            continue;
        }
        ASSERT_TRUE(refusal);
        EXPECT_NE(refusal->find(c.refusal), std::string::npos) << *refusal;
    }
    EXPECT_TRUE(UpdateChecks::feedRefusal(good, "1.4.0", "short")); // a key of the wrong length
}

TEST(UpdateChecks, AnArchiveMustHaveTheSignedSizeAndDigest) {
    test::UpdateSigner signer;
    std::string archive = "the archive of version 1.5.0";
    auto feed = signer.feed("1.5.0", archive, "https://example.org/a.tar.gz");
    auto tampered = archive;
    tampered[4] = 'X';
    struct Case {
        const char* name;
        std::string received;
        const char* refusal;
    } cases[] = {
        {"the signed archive", archive, nullptr},
        {"a tampered archive", tampered, "the archive of version 1.5.0 does not have the digest the feed gives"},
        {"a shorter one", archive.substr(1), "the archive of version 1.5.0 has 27 bytes, the feed says 28"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto refusal = UpdateChecks::archiveRefusal(feed, std::int64_t(c.received.size()), sha256(c.received));
        EXPECT_EQ(refusal.value_or(""), c.refusal ? c.refusal : "");
    }
}

}
}
