/*
 * Paints a rounded fill in the sidebar colour, either behind a live label's text or straight onto
 * another widget's painter. Both ways go through paintFill(), and the badge label and the painted
 * badge take the same margins, radius, font and text colour, so the two look alike. A caller that
 * paints its own rows measures with badgeSize() first and hands a rectangle of that size to
 * paintBadge().
 */
#include "TessarontScreens/controls/FilledLabel.h"

#include "TessarontScreens/controls/Fonts.h"
#include "TessarontScreens/controls/Palette.h"
#include "TessarontScreens/controls/Shapes.h"
#include "TessarontScreens/controls/Spacing.h"
#include "TessarontScreens/controls/Styling.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace tessaront {

namespace {

constexpr QMargins badgeMargins = Insets::sides(Space::pt6, Space::pt2);

// The save and restore keep the antialiasing hint from leaking into the painter of a row that goes
// on drawing.
void paintFill(QPainter& painter, const QRect& bounds, double radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(bounds), radius, radius);
    painter.fillPath(shape, Palette::sidebar());
    painter.restore();
}

}

FilledLabel::FilledLabel(double radius, QWidget* parent) : QLabel(parent), m_radius(radius) {}

FilledLabel* FilledLabel::badge(QWidget* parent) {
    auto* label = new FilledLabel(Radius::small, parent);
    Styling::styleLabel(*label, {}, Fonts::footnoteMedium(), Palette::secondaryText(), Styling::Wrap::no);
    label->setContentsMargins(badgeMargins);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

// As the badge label measures and draws its one line of text.
QSize FilledLabel::badgeSize(const QString& text) {
    // The 2000 by 2000 box is only a generous limit; the result is the text's own bounds. Text
    // measuring 40 by 14 gives a badge of 52 by 18 with the margins of 6 and 2 on each side.
    auto bounds = QFontMetrics(Fonts::footnoteMedium()).boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft, text);
    return bounds.size().grownBy(badgeMargins);
}

void FilledLabel::paintBadge(QPainter& painter, const QRect& bounds, const QString& text) {
    paintFill(painter, bounds, Radius::small);
    painter.save();
    painter.setFont(Fonts::footnoteMedium());
    painter.setPen(Palette::secondaryText());
    // Taking the margins off undoes what badgeSize() added, so the text gets back the room it was
    // measured for.
    painter.drawText(bounds.marginsRemoved(badgeMargins), Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.restore();
}

void FilledLabel::paintEvent(QPaintEvent* event) {
    {
        // The fill goes down first or it would cover the text. The block ends this painter before
        // QLabel opens its own, as a widget takes one active painter at a time.
        QPainter painter(this);
        paintFill(painter, rect(), m_radius);
    }
    QLabel::paintEvent(event);
}

}
