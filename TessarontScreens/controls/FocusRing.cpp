/*
 * Decides whether a control shows its focus ring and draws it. The state lives in one attribute of
 * the top-level window, so every control in that window shares it: markKeyboardMove() sets it,
 * shows() reads it, and paint() draws without asking.
 */
#include "TessarontScreens/controls/FocusRing.h"

#include "TessarontScreens/controls/Palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>

namespace tessaront::FocusRing {

bool shows(const QWidget& widget) {
    return widget.hasFocus() && widget.isEnabled() && widget.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void markKeyboardMove(QWidget& widget) { widget.window()->setAttribute(Qt::WA_KeyboardFocusChange); }

void paint(QPainter& painter, const QRectF& bounds, double radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(1.0); // a dimmed control still shows where the focus is
    painter.setBrush(Qt::NoBrush);
    auto ring = [&](double inset, double stroke, const QColor& colour) {
        QRectF shape = bounds.adjusted(inset, inset, -inset, -inset);
        // The corner shrinks with the inset so both rings stay concentric: radius 8 gives 7 and
        // 5.25. A radius below the inset gives a square corner, not a negative one.
        double corner = std::max(0.0, radius - inset);
        QPainterPath path;
        path.addRoundedRect(shape, corner, corner);
        painter.setPen(QPen(colour, stroke));
        painter.drawPath(path);
    };
    // A stroke straddles its path. With width 2, this one covers 0 to 2 from the edge and the
    // next, centred at 2.75, covers 2 to 3.5, so they touch without overlapping.
    ring(width / 2, width, Palette::accent());
    ring(width + 0.75, 1.5, Palette::background());
    painter.restore();
}

}
