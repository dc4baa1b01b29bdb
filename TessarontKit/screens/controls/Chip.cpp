/*
 * Paints a small capsule label: a dot and text in one colour over a faint tint of it. The size
 * hint and the painting add up the same margins, dot and gap, so a change to one needs the other.
 */
#include "TessarontKit/screens/controls/Chip.h"

#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Shapes.h"
#include "TessarontKit/screens/controls/Spacing.h"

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
    // Setting the same label and colour again costs no layout or repaint.
    if (label == m_label && colour == m_colour)
        return;
    m_label = label;
    m_colour = colour;
    setAccessibleName(label);
    // The size policy is fixed, so the layout must ask for the size hint again when the label's
    // width changes.
    updateGeometry();
    update();
}

QSize Chip::sizeHint() const {
    QFontMetrics metrics(font());
    return {sideMargin + dot + gap + metrics.horizontalAdvance(m_label) + sideMargin, metrics.height() + 6};
}

void Chip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect()), Radius::capsule(height()), Radius::capsule(height()));
    painter.fillPath(capsule, Palette::withOpacity(m_colour, 0.14));
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour);
    // Centres the dot vertically: at height 20 its top is at (20 - 6) / 2 = 7.
    painter.drawEllipse(QRectF(sideMargin, (height() - dot) / 2.0, dot, dot));
    painter.setPen(m_colour);
    painter.setFont(font());
    int x = sideMargin + dot + gap;
    painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
}

}
