// The browser half of the sign-ins on this desktop: an address the desktop cannot open fails at
// once with its message, not after the five-minute wait.
#include "Tessaront/platform/AppleCallbackBrowser.h"
#include "Tessaront/platform/DesktopBrowser.h"
#include "TessarontKit/account/SignInError.h"

#include <gtest/gtest.h>


namespace tessaront {
namespace {

struct BrokenBrowser final : BrowserOpener {
    void open(const std::string&) override { throw BrowserError(); }
};

TEST(AppleCallbackBrowser, ABrowserThatCannotBeOpenedEndsTheAttemptAtOnce) {
    BrokenBrowser broken;
    AppleCallbackBrowser apple(broken);
    auto started = std::chrono::steady_clock::now();
    try {
        apple.open("https://appleid.apple.com/auth/authorize?x=1", {});
        FAIL() << "no failure";
    } catch (const SignInError& error) {
        EXPECT_EQ(error.message(), "Could not sign in with Apple. Try again.");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    apple.deliver("org.valdimor.tessaront://late"); // nobody waits any more: dropped
}

}
}
