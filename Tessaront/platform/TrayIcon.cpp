/*
 * Keeps a tray icon in step with the model's count and toggles a popup from it. Each model change
 * runs render(), which repaints the pixmaps and the tooltip when the count differs from the one
 * last shown. A click closes the popup if it is visible and otherwise opens it. The constructor
 * subscribes and renders once before it shows the tray item, so the item already has its picture
 * when it appears.
 */
#include "Tessaront/platform/TrayIcon.h"

#include "TessarontKit/screens/controls/MarkMono.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/shell/TrayPopup.h"
#include "TessarontKit/shell/ShellText.h"
#include "TessarontKit/shell/TrayPopupModel.h"

#include <QCursor>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QSystemTrayIcon>

namespace tessaront {

namespace {

// One size of the icon: the mark in the panel's text colour, the count on an accent capsule in
// the lower right corner.
QPixmap iconPixmap(int size, std::int64_t count) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    auto colour = QGuiApplication::palette().color(QPalette::WindowText);
    painter.drawPixmap(0, 0, MarkMono::image(size, colour));
    if (count < 1)
        return pixmap;
    QString number = count > 99 ? QStringLiteral("99+") : QString::number(count);
    QFont font;
    // A 16 pixel icon gets 9 pixel digits, a 64 pixel one 36.
    font.setPixelSize(std::max(7, size * 9 / 16));
    font.setBold(true);
    QFontMetrics metrics(font);
    double height = metrics.height();
    // At least as wide as it is high, so one digit sits in a circle; longer numbers stretch it, up
    // to the icon's full width.
    double width = std::max(height, double(metrics.horizontalAdvance(number)) + height / 2);
    width = std::min(width, double(size));
    QRectF capsule(size - width, size - height, width, height);
    QPainterPath shape;
    shape.addRoundedRect(capsule, height / 2, height / 2);
    painter.fillPath(shape, Palette::accent());
    painter.setPen(Palette::onAccent());
    painter.setFont(font);
    painter.drawText(capsule, Qt::AlignCenter, number);
    return pixmap;
}

}

TrayIcon::TrayIcon(std::shared_ptr<TrayPopupModel> model, QObject* parent)
    : QObject(parent), m_model(std::move(model)),
      m_popup(std::make_unique<TrayPopup>(m_model, TrayPopup::Form::window)) {
    m_tray = new QSystemTrayIcon(this);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Trigger is the plain click and Context the request for a menu; both toggle the popup,
        // and other reasons, such as a double click, are ignored.
        if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::Context)
            return;
        if (m_popup->isVisible())
            m_popup->close();
        else
            openPopup();
    });
    m_subscription = m_model->observe([this] { render(); });
    render();
    // Shown whether or not a tray is there now: one that comes later picks the icon up.
    m_tray->show();
}

TrayIcon::~TrayIcon() = default;

QIcon TrayIcon::icon(std::int64_t count) {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(iconPixmap(size, count));
    return icon;
}

void TrayIcon::openPopup() {
    auto place = m_tray->geometry();
    // popUpAt takes a rectangle, so the pointer's position becomes one of a single pixel.
    m_popup->popUpAt(place.isValid() && !place.isEmpty() ? place : QRect(QCursor::pos(), QSize(1, 1)));
}

void TrayIcon::render() {
    auto count = m_model->state().count;
    // m_shownCount starts at -1, so the first render() sets an icon even for a count of 0; later
    // changes that leave the count alone cost no repaint.
    if (count == m_shownCount)
        return;
    m_shownCount = count;
    m_tray->setIcon(icon(count));
    m_tray->setToolTip(QString::fromStdString(ShellText::trayToolTip(count)));
}

}
