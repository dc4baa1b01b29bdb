/*
 * A QLabel styled once, in its constructor, with the section font, the secondary text colour and
 * no wrapping.
 */
#include "TessarontKit/screens/controls/SectionLabel.h"

#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Styling.h"

namespace tessaront {

SectionLabel::SectionLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    Styling::styleLabel(*this, text, Fonts::sectionLabel(), Palette::secondaryText(), Styling::Wrap::no);
}

}
