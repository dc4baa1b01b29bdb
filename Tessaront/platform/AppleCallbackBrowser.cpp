/*
 * Turns a URL hand-over into a blocking call: open() sleeps on a condition variable until
 * deliver(), on another thread, stores the address under the shared mutex.
 */
#include "Tessaront/platform/AppleCallbackBrowser.h"

#include "TessarontKit/account/SignInError.h"

namespace tessaront {

std::string AppleCallbackBrowser::open(const std::string& authorizeURL, const CancellationToken& cancel) {
    {
        std::lock_guard lock(m_mutex);
        // Set before the browser opens, so a callback arriving during that call is kept.
        m_waiting = true;
        m_callback.reset();
    }
    try {
        m_browser.open(authorizeURL);
    } catch (const std::exception&) {
        // No browser to wait for: the attempt ends now, not at the end of the wait.
        std::lock_guard lock(m_mutex);
        m_waiting = false;
        throw SignInError("Could not sign in with Apple. Try again.");
    }
    std::unique_lock lock(m_mutex);
    std::stop_token token = cancel.stopToken();
    // The predicate decides the result: a callback already stored returns at once and wins over a
    // simultaneous cancel.
    bool arrived = m_arrived.wait_until(lock, token, std::chrono::steady_clock::now() + wait,
                                        [this] { return m_callback.has_value(); });
    m_waiting = false;
    if (!arrived) {
        if (cancel.isCancelled())
            throw CancelledError();
        throw SignInError("Could not sign in with Apple. Try again.");
    }
    return *std::exchange(m_callback, std::nullopt);
}

void AppleCallbackBrowser::deliver(const std::string& callbackAddress) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_waiting)
            return;
        // A second callback before the waiter wakes replaces the first.
        m_callback = callbackAddress;
    }
    m_arrived.notify_all();
}

}
