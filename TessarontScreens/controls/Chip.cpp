/*
 * Draws a dot and a label on a tinted capsule, both for the widget itself and for code that paints
 * its own rows. The widget's hint and painting go through the static measure() and paint(), which
 * share the spacing constants below, so the size asked for fits what is drawn.
 */
#include "TessarontScreens/controls/Chip.h"

#include "TessarontScreens/controls/Fonts.h"
#include "TessarontScreens/controls/Palette.h"
#include "TessarontScreens/controls/Shapes.h"
#include "TessarontScreens/controls/Spacing.h"

#include <QPainter>
#include <QPainterPath>

namespace tessaront {

namespace {

constexpr int sideMargin = Space::pt8;
constexpr int dot = 6;
constexpr int gap = Space::pt5;

}

Chip::Chip(const QString& label, const QColor& colour, QWidget* parent) : QWidget(parent) {
    setFont(Fonts::footnoteMedium());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    set(label, colour);
}

void Chip::set(const QString& label, const QColor& colour) {
    // Setting the same values again costs neither a new layout nor a repaint.
    if (label == m_label && colour == m_colour)
        return;
    m_label = label;
    m_colour = colour;
    setAccessibleName(label);
    // The label decides the width, and under the Fixed policy a layout takes the hint as it is, so
    // the hint must be asked for anew.
    updateGeometry();
    update();
}

QSize Chip::sizeHint() const { return measure(m_label, font()); }

QSize Chip::measure(const QString& label, const QFont& font) {
    QFontMetrics metrics(font);
    return {sideMargin + dot + gap + metrics.horizontalAdvance(label) + sideMargin, metrics.height() + 6};
}

void Chip::paint(QPainter& painter, const QRect& bounds, const QString& label, const QColor& colour, const QFont& font) {
    // Painter state is restored at the end, since a caller may go on drawing with the same
    // painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(bounds), Radius::capsule(bounds.height()), Radius::capsule(bounds.height()));
    painter.fillPath(capsule, Palette::withOpacity(colour, 0.14));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(bounds.x() + sideMargin, bounds.y() + (bounds.height() - dot) / 2.0, dot, dot));
    painter.setPen(colour);
    painter.setFont(font);
    int x = sideMargin + dot + gap;
    painter.drawText(QRect(bounds.x() + x, bounds.y(), bounds.width() - x, bounds.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     label);
    painter.restore();
}

void Chip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, rect(), m_label, m_colour, font());
}

}
