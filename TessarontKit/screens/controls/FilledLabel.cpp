/*
 * Paints a rounded fill in the sidebar colour and lets QLabel draw its text on top; badge() gives
 * a ready small one that keeps to the size of its text and margins.
 */
#include "TessarontKit/screens/controls/FilledLabel.h"

#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Shapes.h"
#include "TessarontKit/screens/controls/Spacing.h"
#include "TessarontKit/screens/controls/Styling.h"

#include <QPainter>
#include <QPainterPath>

namespace tessaront {

FilledLabel::FilledLabel(double radius, QWidget* parent) : QLabel(parent), m_radius(radius) {}

FilledLabel* FilledLabel::badge(QWidget* parent) {
    auto* label = new FilledLabel(Radius::small, parent);
    Styling::styleLabel(*label, {}, Fonts::footnoteMedium(), Palette::secondaryText(), Styling::Wrap::no);
    label->setContentsMargins(Insets::sides(Space::pt6, Space::pt2));
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

void FilledLabel::paintEvent(QPaintEvent* event) {
    {
        // The inner block ends this painter before QLabel::paintEvent opens its own, as a widget
        // takes one active painter at a time.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        painter.fillPath(shape, Palette::sidebar());
    }
    QLabel::paintEvent(event);
}

}
