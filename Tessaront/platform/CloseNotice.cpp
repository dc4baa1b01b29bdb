#include "Tessaront/platform/CloseNotice.h"

#include "TessarontKit/frame/UserDefaults.h"
#include "TessarontKit/mainview/MainViewText.h"
#include "foundation/files/AtomicFile.h"
#include "Tessaront/platform/AppIcon.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEvent>
#include <QMessageBox>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

namespace tessaront {

namespace {

QString words(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

constexpr const char* notificationsService = "org.freedesktop.Notifications";
constexpr const char* notificationsPath = "/org/freedesktop/Notifications";
constexpr int expireAsTheServerChooses = -1;

}

CloseNotice::CloseNotice(QWidget& window, Platform platform) : m_window(&window), m_platform(std::move(platform)) {
    window.installEventFilter(this);
}

CloseNotice::~CloseNotice() {
    if (m_window)
        m_window->removeEventFilter(this);
    delete m_dialog.data();
}

bool CloseNotice::eventFilter(QObject* watched, QEvent* event) {
    // The window handles the close itself (it hides); this only looks.
    if (watched == m_window && event->type() == QEvent::Close && !m_told) {
        bool trayAvailable = m_platform.trayAvailable && m_platform.trayAvailable();
        UserDefaults defaults(m_platform.defaults);
        if (!trayAvailable && !defaults.boolValue(toldKey))
            tell();
        m_told = true;
    }
    return false;
}

void CloseNotice::tell() {
    try {
        UserDefaults(m_platform.defaults).set(std::string(toldKey), JSON(true));
    } catch (const FileError&) {
        // Told once in this run; the next run may tell again.
    }
    auto bus = m_platform.bus();
    if (!bus.isConnected())
        return showDialog();
    auto message = QDBusMessage::createMethodCall(notificationsService, notificationsPath, notificationsService, "Notify");
    QVariantMap hints{{"desktop-entry", QString::fromUtf8(AppIcon::name)}};
    message << QString("Tessaront") << uint(0) << AppIcon::notificationIcon() << words(MainViewText::closeNoticeTitle) << words(MainViewText::closeNoticeBody)
            << QStringList() << hints << expireAsTheServerChooses;
    // Asked without waiting: a server that is D-Bus-activated starts meanwhile, and where none
    // answers the dialog says it instead.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        if (QDBusPendingReply<uint>(*watcher).isError())
            showDialog();
    });
}

void CloseNotice::showDialog() {
    if (m_dialog || !m_window)
        return;
    // It belongs to the main window, hidden as it is: a dialog of no window would stop a quit
    // while it shows (Qt quits only once every window without a parent has closed).
    m_dialog = new QMessageBox(QMessageBox::Information, words(MainViewText::closeNoticeTitle), words(MainViewText::closeNoticeBody), QMessageBox::Ok, m_window);
    m_dialog->setWindowModality(Qt::NonModal);
    connect(m_dialog, &QMessageBox::finished, m_dialog, &QObject::deleteLater);
    m_dialog->show();
}

}
