#include "TessarontScreens/controls/FilledLabel.h"

#include "TessarontScreens/controls/Fonts.h"
#include "TessarontScreens/controls/Palette.h"
#include "TessarontScreens/controls/Shapes.h"
#include "TessarontScreens/controls/Spacing.h"
#include "TessarontScreens/controls/Styling.h"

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
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        painter.fillPath(shape, Palette::sidebar());
    }
    QLabel::paintEvent(event);
}

}
