/*
 * Cuts a label's text only as it is painted, so text() stays whole and each repaint fits the
 * current width.
 */
#include "TessarontKit/screens/controls/ElidedLine.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace tessaront {

QSize ElidedLine::minimumSizeHint() const {
    // Room for a letter and the ellipsis.
    auto hint = QLabel::minimumSizeHint();
    // The smaller width wins, so a text shorter than that asks for no more than its own width.
    hint.setWidth(std::min(hint.width(), fontMetrics().horizontalAdvance(QStringLiteral("W\u2026"))));
    return hint;
}

void ElidedLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    auto area = contentsRect();
    painter.drawText(area, int(alignment()), fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
}

}
