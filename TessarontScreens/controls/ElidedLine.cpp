#include "TessarontScreens/controls/ElidedLine.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace tessaront {

QSize ElidedLine::minimumSizeHint() const {
    // Room for a letter and the ellipsis.
    auto hint = QLabel::minimumSizeHint();
    hint.setWidth(std::min(hint.width(), fontMetrics().horizontalAdvance(QStringLiteral("W\u2026"))));
    return hint;
}

void ElidedLine::paintEvent(QPaintEvent* event) {
    auto area = contentsRect();
    auto shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    // Whole, the label paints it itself, with the selection a selectable line shows.
    if (shown == text())
        return QLabel::paintEvent(event);
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(area, int(alignment()), shown);
}

}
