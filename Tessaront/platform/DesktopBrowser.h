// DesktopBrowser: the one opener of addresses in the person's browser (the desktop's URL handler),
// from any thread, under the kit's link rule: the screens' links and the sign-ins alike.
#pragma once

#include "TessarontKit/account/GoogleSignIn.h"
#include "foundation/Error.h"

#include <QObject>

#include <chrono>

namespace tessaront {

// The desktop could not open the address (no URL handler, none that starts).
class BrowserError : public Error {
public:
    BrowserError() : Error("The browser could not be opened.") {}
    std::string_view typeName() const noexcept override { return "BrowserError"; }
};

class DesktopBrowser final : public BrowserOpener {
public:
    // How long a caller off the GUI thread waits to learn whether the handler started.
    static constexpr std::chrono::seconds answerLimit{10};

    explicit DesktopBrowser(QObject* context) : m_context(context) {}
    // What the link rule refuses (Links::openable) is refused quietly. Throws BrowserError when the
    // desktop's URL handler cannot be started (or does not answer within the limit).
    void open(const std::string& url) override;

private:
    QObject* m_context;
};

}
