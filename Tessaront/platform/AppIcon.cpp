#include "Tessaront/platform/AppIcon.h"

#include "TessarontScreens/controls/MarkView.h"
#include "TessarontScreens/controls/Palette.h"
#include "foundation/files/Resources.h"

#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QUrl>

#include <string>

namespace tessaront::AppIcon {

namespace {

// As parts of the side: the margin around the tile, its corner radius, and the mark's side.
constexpr double tileMargin = 1.0 / 16.0;
constexpr double cornerRadius = 0.1875;
constexpr double markSide = 0.66;

}

QImage draw(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    double margin = size * tileMargin;
    QRectF tile(margin, margin, size - 2 * margin, size - 2 * margin);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::background());
    painter.drawRoundedRect(tile, size * cornerRadius, size * cornerRadius);
    // The mark's own 120-unit square is centred on the tile.
    double side = size * markSide;
    painter.translate((size - side) / 2.0, (size - side) / 2.0);
    MarkView::paintMark(painter, side, side);
    painter.end();
    return image;
}

std::filesystem::path themeFolderBeside(const std::filesystem::path& executable) {
    return (executable.parent_path().parent_path() / "share" / "icons" / "hicolor").lexically_normal();
}

namespace {

// The PNG file of size in the theme folder beside executable.
std::filesystem::path pictureBeside(const std::filesystem::path& executable, int size) {
    return themeFolderBeside(executable) / (std::to_string(size) + "x" + std::to_string(size)) / "apps" /
           (std::string(name) + ".png");
}

}

QString notificationIcon() {
    // Large enough for a server that shows it big, small enough to be read at once.
    constexpr int notificationSize = 64;
    if (auto executable = Resources::runningExecutable()) {
        auto file = pictureBeside(*executable, notificationSize);
        std::error_code error;
        if (std::filesystem::exists(file, error))
            return QUrl::fromLocalFile(QString::fromStdString(file.string())).toString();
    }
    return QString::fromUtf8(name);
}

QIcon icon() {
    QIcon icon;
    if (auto executable = Resources::runningExecutable()) {
        // Qt reads and decodes each file as it is added, and a window sends every size to the X
        // server: the application sets its icon once its first screen is up.
        for (int size : sizes) {
            auto file = pictureBeside(*executable, size);
            std::error_code error;
            if (std::filesystem::exists(file, error))
                icon.addFile(QString::fromStdString(file.string()), QSize(size, size));
        }
    }
    if (icon.isNull())
        icon = QIcon::fromTheme(QString::fromUtf8(name));
    return icon;
}

}
