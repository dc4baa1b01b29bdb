/*
 * Paints a rounded rectangle from a fill, an optional border and a radius fixed at construction;
 * only the two colours can change later, and each change asks for a repaint.
 */
#include "TessarontScreens/connections/ConnectionPanel.h"

#include <QPainter>
#include <QPainterPath>

namespace tessaront {

ConnectionPanel::ConnectionPanel(QColor fill, std::optional<QColor> border, double radius, QWidget* parent)
    : QWidget(parent), m_fill(fill), m_border(border), m_radius(radius) {}

void ConnectionPanel::setColours(QColor fill, std::optional<QColor> border) {
    m_fill = fill;
    m_border = border;
    update();
}

void ConnectionPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen 1 wide reaches half a unit to either side of its path, so a path from 0.5 to 99.5 in a
    // panel 100 wide strokes exactly 0 to 100 and is not clipped.
    QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(bounds, m_radius, m_radius);
    painter.fillPath(shape, m_fill);
    if (m_border) {
        painter.setPen(QPen(*m_border, 1));
        painter.drawPath(shape);
    }
}

}
