// The secret on the clipboard: it leaves a while after it was copied and at once at a sign-out or
// an account deletion, but only while the clipboard still holds it.
#include "TessarontKit/composition/AppServices.h"
#include "TessarontKit/projects/SecretClipboard.h"
#include "tests/support/ManualMainQueue.h"
#include "tests/support/MemorySecretStore.h"
#include "tests/support/RouteTransport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tessaront {
namespace {

using namespace std::chrono_literals;

// The desktop's clipboard in memory: what it holds, whether it was marked as a secret, and how
// often it was cleared.
class FakeClipboard final : public Clipboard {
public:
    void putSecret(const std::string& text) override {
        held = text;
        secret = true;
    }
    std::optional<std::string> text() const override { return held; }
    void clear() override {
        held.reset();
        ++clears;
    }
    // The person copies something of their own.
    void copyOwn(std::string text) {
        held = std::move(text);
        secret = false;
    }

    std::optional<std::string> held;
    bool secret = false;
    int clears = 0;
};

TEST(SecretClipboardTest, TheSecretLeavesOnTimeOrAtASignOutButNeverWhatWasCopiedSince) {
    struct Case {
        const char* name;
        std::function<void(SecretClipboard&, FakeClipboard&, test::ManualMainQueue&)> then;
        std::optional<std::string> left;
    } cases[] = {
        {"it stays until its time", [](auto&, auto&, auto& queue) { queue.advance(SecretClipboard::clearAfter - 1s); },
         "whsec_1"},
        {"then it goes", [](auto&, auto&, auto& queue) { queue.advance(SecretClipboard::clearAfter); }, std::nullopt},
        {"a sign-out takes it at once", [](auto& secrets, auto&, auto&) { secrets.clearIfOurs(); }, std::nullopt},
        {"what the person copied since stays at its time",
         [](auto&, auto& clipboard, auto& queue) {
             clipboard.copyOwn("my notes");
             queue.advance(SecretClipboard::clearAfter);
         },
         "my notes"},
        {"and at a sign-out",
         [](auto& secrets, auto& clipboard, auto&) {
             clipboard.copyOwn("my notes");
             secrets.clearIfOurs();
         },
         "my notes"},
        {"a second copy starts its time anew",
         [](auto& secrets, auto&, auto& queue) {
             queue.advance(SecretClipboard::clearAfter - 10s);
             secrets.copy("whsec_2");
             queue.advance(20s);
         },
         "whsec_2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ManualMainQueue queue;
        FakeClipboard clipboard;
        SecretClipboard secrets(queue, clipboard);
        secrets.copy("whsec_1");
        EXPECT_EQ(clipboard.held, "whsec_1");
        EXPECT_TRUE(clipboard.secret);
        c.then(secrets, clipboard, queue);
        EXPECT_EQ(clipboard.held, c.left);
        // Once it is gone, or replaced by the person's own, nothing is cleared again.
        if (c.left && clipboard.secret)
            continue;
        auto clears = clipboard.clears;
        queue.advance(2 * SecretClipboard::clearAfter);
        secrets.clearIfOurs();
        EXPECT_EQ(clipboard.clears, clears);
    }
}

class SecretClipboardGraphTest : public ::testing::Test {
protected:
    AppServices::Platform platform() {
        AppServices::Platform made{queue, secrets, transport, nullptr, nullptr, std::nullopt, "http://127.0.0.1:9"};
        made.clipboard = &clipboard;
        return made;
    }

    test::ManualMainQueue queue;
    MemorySecretStore secrets;
    std::shared_ptr<test::RouteTransport> transport = std::make_shared<test::RouteTransport>();
    FakeClipboard clipboard;
    AppServices services{platform()};
};

// Every way an account ends on this computer takes a copied secret off the clipboard.
TEST_F(SecretClipboardGraphTest, SignOutsAndTheAccountsDeletionTakeTheSecretOff) {
    const std::pair<const char*, std::function<void(AppServices&)>> endings[] = {
        {"sign-out", [](AppServices& graph) { graph.signOut(); }},
        {"signed-out answer", [](AppServices& graph) { graph.signedOut(); }},
        {"account deleted", [](AppServices& graph) { graph.accountDeleted(); }},
    };
    for (const auto& [name, end] : endings) {
        SCOPED_TRACE(name);
        services.secretClipboard().copy("whsec_1");
        ASSERT_EQ(clipboard.held, "whsec_1");
        end(services);
        EXPECT_EQ(clipboard.held, std::nullopt);
    }
}

}
}
