// DesktopBrowser: opens http and https addresses with the desktop's URL handler, from any thread.
#pragma once

#include "TessarontKit/account/GoogleSignIn.h"

#include <QObject>

namespace tessaront {

class DesktopBrowser final : public BrowserOpener {
public:
    explicit DesktopBrowser(QObject* context) : m_context(context) {}
    // Anything but http and https is refused quietly.
    void open(const std::string& url) override;

private:
    QObject* m_context;
};

}
