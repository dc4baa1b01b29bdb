// MarkMono: the product mark in one colour (the tray icon), from three stored path texts on a
// 120-unit grid.
#pragma once

#include <QColor>
#include <QPixmap>

#include <string_view>

class QPainter;

namespace tessaront::MarkMono {

inline constexpr std::string_view bowl =
    "M14 58 C14 83.405 34.595 104 60 104 C85.405 104 106 83.405 106 58 C79.005 79.222 40.995 79.222 14 58 Z";
inline constexpr std::string_view triangle = "M60 12 L60 67.92 L101.54 53.54 Z";
inline constexpr std::string_view line = "M60 12 L18.27 53.73";

// Draws the mark into a size by size area at the painter's origin in the painter's pen colour.
void drawMark(QPainter& painter, double size);
// The mark as a picture of size by size points in color.
QPixmap image(double size, const QColor& color, double devicePixelRatio = 1.0);

}
