#include "TessarontKit/screens/controls/SectionLabel.h"

#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Palette.h"

namespace tessaront {

SectionLabel::SectionLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setFont(Fonts::system(11, QFont::DemiBold, 0.5));
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Palette::secondaryText());
    setPalette(colours);
    setAccessibleName(text);
}

}
