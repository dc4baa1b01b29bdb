/*
 * Builds the type scale from two helpers: one starts from the application's font and the other
 * from the system's fixed-width font, and both set the size in pixels. The named functions only
 * fix the numbers, and each call returns a QFont of its own that the caller may change freely.
 */
#include "TessarontKit/screens/controls/Fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace tessaront::Fonts {

namespace {

// The design's points are the screen's logical pixels.
int pixels(double points) { return int(points + 0.5); }

QFont system(double size, QFont::Weight weight = QFont::Normal, double letterSpacing = 0) {
    // Starting from the application's font keeps its family, and setPixelSize replaces its size in
    // whatever unit that was given.
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixels(size));
    font.setWeight(weight);
    // Only a step that asks for spacing sets it, so the others keep the application font's own.
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

QFont monospaced(double size) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixels(size));
    return font;
}

}

QFont sectionLabel() { return system(11, QFont::DemiBold, 0.5); }
QFont footnote() { return system(12); }
QFont footnoteMedium() { return system(12, QFont::Medium); }
QFont footnoteSemibold() { return system(12, QFont::DemiBold); }
QFont caption() { return system(13); }
QFont captionMedium() { return system(13, QFont::Medium); }
QFont callout() { return system(14); }
QFont calloutMedium() { return system(14, QFont::Medium); }
QFont body() { return system(15); }
QFont bodyMedium() { return system(15, QFont::Medium); }
QFont bodySemibold() { return system(15, QFont::DemiBold); }
QFont headline() { return system(17, QFont::DemiBold); }
QFont title3() { return system(20, QFont::DemiBold); }
QFont title2() { return system(22, QFont::DemiBold); }
QFont title1() { return system(24, QFont::DemiBold); }
QFont largeTitle() { return system(26, QFont::DemiBold); }
QFont pageTitle() { return system(28, QFont::DemiBold); }
QFont code() { return monospaced(13); }
QFont codeCallout() { return monospaced(14); }
QFont codeBody() { return monospaced(15); }

}
