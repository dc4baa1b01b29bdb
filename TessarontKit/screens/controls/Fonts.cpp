#include "TessarontKit/screens/controls/Fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace tessaront::Fonts {

QFont system(double size, QFont::Weight weight, double letterSpacing) {
    QFont font = QGuiApplication::font();
    // The design's points are the screen's logical pixels.
    font.setPixelSize(int(size + 0.5));
    font.setWeight(weight);
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

QFont monospaced(double size) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(int(size + 0.5));
    return font;
}

}
