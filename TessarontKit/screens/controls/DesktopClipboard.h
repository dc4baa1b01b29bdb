// DesktopClipboard: the desktop's clipboard (the X or Wayland clipboard, not the selection)
// through Qt, as the secret clipboard needs it.
#pragma once

#include "TessarontKit/shell/SecretClipboard.h"

namespace tessaront {

class DesktopClipboard final : public Clipboard {
public:
    // Exactly text, with the password-manager hint "secret" (x-kde-passwordManagerHint), which
    // clipboard managers read as: keep no history of this.
    void putSecret(const std::string& text) override;
    std::optional<std::string> text() const override;
    void clear() override;
};

}
