// Lucide: the application's line icons, drawn from their stored outlines on a 24-unit grid and
// tinted with the colour of where they stand.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

#include <array>
#include <optional>
#include <string_view>
#include <vector>

class QPainter;

namespace tessaront {

enum class Lucide {
    inbox,
    folder,
    scrollText,
    chartLine,
    settings,
    check,
    circleCheck,
    x,
    plus,
    chevronLeft,
    chevronRight,
    chevronDown,
    copy,
    triangleAlert,
    laptop,
    target,
    externalLink,
    link,
    gitPullRequest,
    shieldCheck,
    plug,
    fileText,
};

namespace LucideIcons {

// Every icon, in declaration order.
const std::array<Lucide, 22>& all();
// The icon's name in lower case with hyphens ("chevron-down").
std::string_view rawValue(Lucide icon);
// The icon of that exact name; none for any other text.
std::optional<Lucide> fromRawValue(std::string_view raw);
// The outline, one path text per stroke.
std::vector<std::string_view> paths(Lucide icon);

// Strokes the icon into a size by size area at the painter's origin, in the painter's pen colour.
void drawIcon(Lucide icon, QPainter& painter, double size);
// The icon as a picture of size by size points in color, sharp on screens of devicePixelRatio.
QPixmap image(Lucide icon, double size, const QColor& color, double devicePixelRatio = 1.0);
// The same as an icon for buttons and labels.
QIcon icon(Lucide icon, double size, const QColor& color);

}

}
