#include "Tessaront/platform/DesktopBrowser.h"

#include "TessarontKit/service/Links.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMetaObject>
#include <QThread>
#include <QUrl>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace tessaront {

void DesktopBrowser::open(const std::string& url) {
    auto allowed = Links::openable(url);
    if (!allowed)
        return;
    QUrl address(QString::fromStdString(*allowed), QUrl::StrictMode);
    if (!address.isValid())
        return;
    if (QThread::currentThread() == m_context->thread()) {
        if (!QDesktopServices::openUrl(address))
            throw BrowserError();
        return;
    }
    // The handler starts on the GUI thread; the sign-in waiting here learns whether it did. The
    // GUI thread never waits for this one, so the wait cannot hold it up.
    struct Answer {
        std::mutex mutex;
        std::condition_variable changed;
        std::optional<bool> opened;
    };
    auto answer = std::make_shared<Answer>();
    QMetaObject::invokeMethod(
        m_context,
        [address, answer] {
            bool opened = QDesktopServices::openUrl(address);
            {
                std::lock_guard lock(answer->mutex);
                answer->opened = opened;
            }
            answer->changed.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(answer->mutex);
    answer->changed.wait_for(lock, answerLimit, [&] { return answer->opened.has_value(); });
    if (answer->opened != true)
        throw BrowserError();
}

}
