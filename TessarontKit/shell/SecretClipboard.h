// SecretClipboard: puts a secret (a new project's webhook secret) on the desktop's clipboard for
// the person to paste, and takes it off again, as password managers do: a while after it was
// copied, and at once when the account signs out or is deleted. Only a clipboard that still holds
// that secret is cleared, never what the person copied since. GUI thread only.
#pragma once

#include "TessarontKit/app/MainQueue.h"

#include <chrono>
#include <optional>
#include <string>

namespace tessaront {

// The desktop's clipboard, as far as a secret needs it.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Puts text on the clipboard, marked for clipboard managers as a secret to keep no history of.
    virtual void putSecret(const std::string& text) = 0;
    // The text the clipboard holds now; none when it holds no text.
    virtual std::optional<std::string> text() const = 0;
    virtual void clear() = 0;
};

class SecretClipboard {
public:
    // How long a copied secret stays.
    static constexpr std::chrono::seconds clearAfter{60};

    // queue and clipboard outlive it.
    SecretClipboard(MainQueue& queue, Clipboard& clipboard);
    ~SecretClipboard();
    SecretClipboard(const SecretClipboard&) = delete;
    SecretClipboard& operator=(const SecretClipboard&) = delete;

    // Puts secret on the clipboard, to be taken off after clearAfter (a later copy starts anew).
    void copy(std::string secret);
    // Takes the secret off while the clipboard still holds it (the account signed out or went).
    void clearIfOurs();

private:
    MainQueue& m_queue;
    Clipboard& m_clipboard;
    std::optional<std::string> m_secret;
    PostHandle m_expiry;
};

}
