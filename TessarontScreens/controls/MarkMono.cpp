/*
 * Draws the mark's three stored outlines in a single colour, on a given painter or, through
 * pathImage(), into a picture. The outlines are parsed anew at each call.
 */
#include "TessarontScreens/controls/MarkMono.h"

#include "TessarontScreens/controls/PathData.h"

#include <QPainter>
#include <QPen>


namespace tessaront::MarkMono {

void drawMark(QPainter& painter, double size) {
    painter.save();
    painter.scale(size / 120.0, size / 120.0);
    // Read before the pen is set to none, since the fills and strokes below all need the caller's
    // colour.
    QColor color = painter.pen().color();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    auto bowlPath = parsePathData(bowl);
    bowlPath.setFillRule(Qt::WindingFill);
    painter.drawPath(bowlPath);
    auto trianglePath = parsePathData(triangle);
    trianglePath.setFillRule(Qt::WindingFill);
    painter.drawPath(trianglePath);

    QPen pen(color);
    pen.setWidthF(3.0);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(pen);
    // Stroking the filled triangle rounds its corners and widens it by 1.5 units all round.
    painter.drawPath(trianglePath);
    pen.setCapStyle(Qt::RoundCap);
    // The painter holds a copy of the pen, so the changed cap must be set again.
    painter.setPen(pen);
    painter.drawPath(parsePathData(line));
    painter.restore();
}

QPixmap image(double size, const QColor& color, double devicePixelRatio) {
    return pathImage(size, color, devicePixelRatio, [size](QPainter& painter) { drawMark(painter, size); });
}

}
