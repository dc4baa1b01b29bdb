/*
 * Passes text to and from the desktop clipboard through Qt, marking what it puts there as a secret
 * and keeping no copy of its own.
 */
#include "TessarontKit/screens/controls/DesktopClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace tessaront {

void DesktopClipboard::putSecret(const std::string& text) {
    auto* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    auto* data = new QMimeData;
    data->setText(QString::fromStdString(text));
    data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    // The clipboard takes ownership of data here, so it must not be deleted or changed afterwards.
    clipboard->setMimeData(data);
}

std::optional<std::string> DesktopClipboard::text() const {
    const auto* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text().toStdString();
}

void DesktopClipboard::clear() { QGuiApplication::clipboard()->clear(); }

}
