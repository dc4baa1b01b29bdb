/*
 * Shows a kind's label as centred text on a rounded fill, in a widget sized from that text. The
 * label is the only state: a new one renews the accessible name, the layout and the picture
 * together.
 */
#include "TessarontScreens/connections/KindChip.h"

#include "TessarontKit/connections/ConnectionText.h"
#include "TessarontScreens/controls/Fonts.h"
#include "TessarontScreens/controls/Palette.h"
#include "TessarontScreens/controls/Shapes.h"
#include "TessarontScreens/controls/Styling.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace tessaront {

KindChip::KindChip(const ConnectorKind& kind, QWidget* parent) : QWidget(parent) {
    // sizeHint() measures with the widget's font and the painter starts out with the same one, so
    // the measured and the drawn text agree.
    setFont(Fonts::footnoteMedium());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setKind(kind);
}

void KindChip::setKind(const ConnectorKind& kind) {
    auto text = Styling::text(ConnectionText::kindChip(kind));
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize KindChip::sizeHint() const {
    QFontMetrics metrics(font());
    // Leaves 6 at each side and 2 above and below: a text 40 wide and 14 high gives a chip of 52
    // by 18.
    return {metrics.horizontalAdvance(m_text) + 12, metrics.height() + 4};
}

void KindChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), Radius::small, Radius::small);
    painter.fillPath(shape, Palette::sidebar());
    painter.setPen(Palette::secondaryText());
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

}
