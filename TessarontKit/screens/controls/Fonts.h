// Fonts: the system font at the sizes and weights the screens use (sizes in points, which are
// logical pixels on screen).
#pragma once

#include <QFont>

namespace tessaront::Fonts {

// The application font at size points and weight, with letterSpacing points between letters.
QFont system(double size, QFont::Weight weight = QFont::Normal, double letterSpacing = 0);
// The system's fixed-width font at size points, for text whose columns matter (code, JSON).
QFont monospaced(double size);

}
