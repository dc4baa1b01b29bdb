/*
 * Holds the palette's values, each built on the first call of its function and returned by copy
 * afterwards. Callers can therefore alter what they get, as withOpacity() does with its argument,
 * without touching the palette.
 */
#include "TessarontScreens/controls/Palette.h"

namespace tessaront::Palette {

namespace {

// Each channel is the 0-255 value divided by 255, as the design gives it.
QColor rgb(int red, int green, int blue) { return QColor::fromRgbF(float(red / 255.0), float(green / 255.0), float(blue / 255.0), 1.0f); }

}

QColor background() {
    // Building the colour on first use keeps it independent of the order in which static objects
    // of other files are set up.
    static const QColor color = rgb(18, 18, 23);
    return color;
}
QColor surface() {
    static const QColor color = rgb(27, 27, 33);
    return color;
}
QColor sidebar() {
    static const QColor color = rgb(10, 10, 13);
    return color;
}
QColor line() {
    static const QColor color = rgb(52, 52, 62);
    return color;
}
QColor text() {
    static const QColor color = rgb(245, 245, 247);
    return color;
}
QColor secondaryText() {
    static const QColor color = rgb(154, 154, 166);
    return color;
}
QColor accent() {
    static const QColor color = rgb(220, 226, 255);
    return color;
}
QColor onAccent() {
    static const QColor color = rgb(18, 18, 23);
    return color;
}
QColor warning() {
    static const QColor color = rgb(255, 200, 87);
    return color;
}
QColor danger() {
    static const QColor color = rgb(255, 133, 137);
    return color;
}
QColor success() {
    static const QColor color = rgb(95, 211, 155);
    return color;
}

QColor withOpacity(QColor color, double opacity) {
    // Scales the alpha the colour already has: 0.5 on an opaque colour gives 0.5, and 0.5 again
    // gives 0.25.
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

}
