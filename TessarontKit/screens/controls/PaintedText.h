// PaintedText: lines of text laid out for lists that paint their rows (the inbox's cards, the
// Connections tab's tools): wrapped at a width, at most so many lines with the last one cut by an
// ellipsis when more text follows, and drawn line by line.
#pragma once

#include <QFont>
#include <QString>

#include <vector>

class QColor;
class QPainter;

namespace tessaront::PaintedText {

// What a line break in the text does.
enum class Breaks { asSpaces, kept };

struct Lines {
    std::vector<QString> lines;
    int lineHeight = 0;
    int height() const { return int(lines.size()) * lineHeight; }
};

// text wrapped at width in font, at most maxLines (0: all of them).
Lines wrap(const QString& text, const QFont& font, int width, int maxLines, Breaks breaks = Breaks::asSpaces);
// Draws lines from x, y down, each as wide as width.
void paint(QPainter& painter, const Lines& lines, const QFont& font, const QColor& colour, int x, int y, int width);

}
