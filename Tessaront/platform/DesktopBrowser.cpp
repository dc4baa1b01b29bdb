#include "Tessaront/platform/DesktopBrowser.h"

#include <QDesktopServices>
#include <QMetaObject>
#include <QUrl>

namespace tessaront {

void DesktopBrowser::open(const std::string& url) {
    QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    auto scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != "http" && scheme != "https"))
        return;
    QMetaObject::invokeMethod(m_context, [address] { QDesktopServices::openUrl(address); }, Qt::QueuedConnection);
}

}
