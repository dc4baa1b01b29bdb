// AppleCallbackBrowser: Sign in with Apple on the web on this desktop: Apple's page opens in the
// browser, and the attempt waits for the callback address that reaches the application through
// its URL scheme (handed over by a second start of the application).
#pragma once

#include "TessarontKit/account/AppleWebSignIn.h"
#include "TessarontKit/account/GoogleSignIn.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

namespace tessaront {

class AppleCallbackBrowser final : public AppleBrowser {
public:
    static constexpr std::chrono::minutes wait{5};

    explicit AppleCallbackBrowser(BrowserOpener& browser) : m_browser(browser) {}

    // Blocks (on a worker) until a callback arrives, the attempt is cancelled or the wait ends.
    std::string open(const std::string& authorizeURL, const CancellationToken& cancel) override;
    // A URL of the application's scheme; taken by the attempt waiting now, dropped otherwise.
    void deliver(const std::string& callbackAddress);

private:
    BrowserOpener& m_browser;
    std::mutex m_mutex;
    std::condition_variable_any m_arrived;
    bool m_waiting = false;
    std::optional<std::string> m_callback;
};

}
