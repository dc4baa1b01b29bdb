/*
 * Draws a caption-sized text button with no frame or fill, sized to its text and dimmed while
 * pressed or disabled.
 */
#include "TessarontKit/screens/controls/TextLink.h"

#include "TessarontKit/screens/controls/FocusRing.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Palette.h"

#include <QFontMetrics>
#include <QPainter>

namespace tessaront {

TextLink::TextLink(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setFont(Fonts::caption());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setLabel(text);
}

void TextLink::setLabel(const QString& text) {
    setText(text);
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize TextLink::sizeHint() const {
    QFontMetrics metrics(font());
    // The text is centred, so the 2 extra pixels leave about one free on each side.
    return {metrics.horizontalAdvance(text()) + 2, metrics.height() + 2};
}

void TextLink::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(isEnabled() ? (isDown() ? 0.8 : 1.0) : 0.5);
    QFont shown = font();
    // Keyboard focus shows as an underline in place of a ring. It is set on a copy, so the
    // widget's own font stays as it was.
    shown.setUnderline(FocusRing::shows(*this));
    painter.setFont(shown);
    painter.setPen(Palette::secondaryText());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

}
