// TrayIcon: the application's item in the desktop's tray (a StatusNotifierItem host or an XEmbed
// tray): the monochrome mark with the open count painted into it, since tray items carry no text.
// A click opens the tray popup at the icon, or at the pointer where the tray tells no place, and
// a second click closes it. Where no tray exists the icon is simply never seen.
#pragma once

#include "TessarontKit/frame/Observable.h"

#include <QIcon>
#include <QObject>

#include <cstdint>
#include <memory>

class QSystemTrayIcon;

namespace tessaront {

class TrayPopup;
class TrayPopupModel;

class TrayIcon : public QObject {
public:
    explicit TrayIcon(std::shared_ptr<TrayPopupModel> model, QObject* parent = nullptr);
    ~TrayIcon() override;

    // The mark with count painted into it (only the mark below 1), sharp at the tray's sizes.
    static QIcon icon(std::int64_t count);
    // Opens the popup where the tray says the icon is, else at the pointer.
    void openPopup();
    TrayPopup& popup() { return *m_popup; }

private:
    void render();

    std::shared_ptr<TrayPopupModel> m_model;
    std::unique_ptr<TrayPopup> m_popup;
    QSystemTrayIcon* m_tray = nullptr;
    Subscription m_subscription;
    std::int64_t m_shownCount = -1;
};

}
