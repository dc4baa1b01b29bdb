/*
 * Maps a connection tone to a palette colour and paints a small filled circle in whatever colour
 * it is given. The dot knows nothing of tones, so its owner passes a new colour when the tone
 * changes.
 */
#include "TessarontScreens/connections/ConnectionDot.h"

#include "TessarontKit/connections/ConnectionText.h"
#include "TessarontScreens/controls/Palette.h"

#include <QPainter>

namespace tessaront {

QColor connectionColour(ConnectionText::Tone tone) {
    switch (tone) {
    case ConnectionText::Tone::success:
        return Palette::success();
    case ConnectionText::Tone::danger:
        return Palette::danger();
    case ConnectionText::Tone::warning:
        // Warning leaves the switch for the final return, which thus also covers a value outside
        // the enumerators.
        break;
    }
    return Palette::warning();
}

ConnectionDot::ConnectionDot(const QColor& colour, QWidget* parent) : QWidget(parent), m_colour(colour) { setFixedSize(6, 6); }

void ConnectionDot::setColour(const QColor& colour) {
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

void ConnectionDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour);
    painter.drawEllipse(rect());
}

}
