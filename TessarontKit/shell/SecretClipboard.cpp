/*
 * Remembers the secret it copied and posts one delayed clear, which compares the clipboard with
 * that secret before emptying it.
 */
#include "TessarontKit/shell/SecretClipboard.h"

#include <utility>

namespace tessaront {

SecretClipboard::SecretClipboard(MainQueue& queue, Clipboard& clipboard) : m_queue(queue), m_clipboard(clipboard) {}

// The posted callback holds a bare this, so it must not stay pending after the object.
SecretClipboard::~SecretClipboard() { m_expiry.cancel(); }

void SecretClipboard::copy(std::string secret) {
    // Without this, a secret copied 50 seconds after another would be cleared after 10 seconds by
    // the earlier timer.
    m_expiry.cancel();
    m_clipboard.putSecret(secret);
    m_secret = std::move(secret);
    m_expiry = m_queue.postAfter(clearAfter, [this] { clearIfOurs(); });
}

void SecretClipboard::clearIfOurs() {
    m_expiry.cancel();
    // The secret is forgotten even when the clipboard holds something else by now, so a second
    // call does nothing.
    auto secret = std::exchange(m_secret, std::nullopt);
    if (secret && m_clipboard.text() == secret)
        m_clipboard.clear();
}

}
