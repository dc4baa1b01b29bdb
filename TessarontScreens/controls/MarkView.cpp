/*
 * Paints the mark in two palette colours from outlines computed once on a 120-unit grid.
 * paintEvent() passes the widget's size to the static paintMark(), which other painting code can
 * call as well; the shared shapes hold no colours, so those are read from the palette at every
 * painting.
 */
#include "TessarontScreens/controls/MarkView.h"

#include "TessarontScreens/controls/Palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessaront {

namespace {

struct MarkShapes {
    QPainterPath crescent;
    QPainterPath triangle;
    QPainterPath line;
};

// Built once, on first use (thread-safe static), and only scaled and painted afterwards.
const MarkShapes& shapes() {
    static const MarkShapes built = [] {
        MarkShapes shapes;
        constexpr double degree = std::numbers::pi / 180.0;
        shapes.crescent.moveTo(14, 58);
        // The lower half of the circle of radius 46 about (60, 58), left to right.
        for (int i = 0; i <= 48; ++i) {
            // The angle falls from 180 to 0 degrees. With y pointing down, i = 0 gives (14, 58), i
            // = 24 the bottom (60, 104) and i = 48 (106, 58).
            double theta = (i * 180.0 / -48.0 + 180.0) * degree;
            shapes.crescent.lineTo(60 + 46 * std::cos(theta), 58 + 46 * std::sin(theta));
        }
        // The shallow upper edge: an arc of radius 74.43 about (60, -0.5), right to left.
        for (int i = 0; i <= 48; ++i) {
            // The angle rises from 51.82 to 128.18 degrees: from (106, 58), where the lower arc
            // ended, through (60, 73.93) and back to (14, 58). The arcs must share these ends, or
            // the crescent's tips would show a step.
            double phi = (51.82115236478435 + 76.3576952704313 * i / 48.0) * degree;
            shapes.crescent.lineTo(60 + 74.43 * std::cos(phi), -0.5 + 74.43 * std::sin(phi));
        }
        shapes.crescent.closeSubpath();
        shapes.triangle.moveTo(60, 12);
        shapes.triangle.lineTo(60, 67.92);
        shapes.triangle.lineTo(101.54, 53.54);
        shapes.triangle.closeSubpath();
        shapes.line.moveTo(60, 12);
        shapes.line.lineTo(18.27, 53.73);
        return shapes;
    }();
    return built;
}

}

MarkView::MarkView(int side, QWidget* parent) : QWidget(parent) {
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName({});
}

void MarkView::paintMark(QPainter& painter, double width, double height) {
    double side = std::min(width, height);
    // An empty frame would scale by zero, leaving nothing to draw.
    if (side <= 0)
        return;
    const auto& mark = shapes();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // At side 56 the factor is about 0.467, so the 3-unit stroke below is 1.4 points wide.
    painter.scale(side / 120.0, side / 120.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::text());
    painter.drawPath(mark.crescent);
    painter.setBrush(Palette::accent());
    painter.drawPath(mark.triangle);

    QPen pen(Palette::accent());
    pen.setWidthF(3.0);
    pen.setMiterLimit(10);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::FlatCap);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(pen);
    painter.drawPath(mark.triangle);
    pen.setJoinStyle(Qt::MiterJoin);
    // Only the line has open ends, so the cap shows there alone; its round start merges with the
    // triangle's rounded top at (60, 12).
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.drawPath(mark.line);
    painter.restore();
}

void MarkView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintMark(painter, width(), height());
}

}
