// CloseNotice: where no tray shows Tessaront, closing the main window would make it seem to vanish
// while its agents keep working. The first such close tells the person so, and how to get the
// window back: as a freedesktop notification where a notification server answers on the session
// bus, else as a short dialog. That it was told is kept in the user defaults, so it is told once.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QPointer>

#include <filesystem>
#include <functional>
#include <string_view>

class QMessageBox;
class QWidget;

namespace tessaront {

class CloseNotice : public QObject {
public:
    static constexpr std::string_view toldKey = "TessarontToldClosingKeepsRunning";

    struct Platform {
        std::function<bool()> trayAvailable; // whether a tray can show Tessaront
        std::function<QDBusConnection()> bus; // where the notification server is asked for, at the close
        std::filesystem::path defaults;       // the user defaults file
    };

    // Watches window's close events; window must outlive nothing here (it may die first).
    CloseNotice(QWidget& window, Platform platform);
    ~CloseNotice() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tell();
    void showDialog();

    QPointer<QWidget> m_window;
    Platform m_platform;
    bool m_told = false; // for this run, also when the defaults cannot be written
    QPointer<QMessageBox> m_dialog;
};

}
