// PathData: the small path language the icons and the mark are stored in. Only absolute move,
// line, cubic curve and close, each letter followed by exactly its own numbers, separated by
// spaces; anything else is skipped, so a broken text draws what valid segments it holds.
#pragma once

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace tessaront {

// The path the text describes, as far as the syntax allows. Never fails.
QPainterPath parsePathData(std::string_view text);
// Adds one finished command (its letter, none before the first letter) with its numbers to path.
void applyPathCommand(std::optional<char> command, const std::vector<double>& numbers, QPainterPath& path);

// A transparent square image size points wide at devicePixelRatio, with what draw paints on it
// (antialiased, the pen in color).
QPixmap pathImage(double size, const QColor& color, double devicePixelRatio, const std::function<void(QPainter&)>& draw);

}
