/*
 * Gives a plain QLabel the section font and the secondary text colour through
 * Styling::styleLabel(), with wrapping off.
 */
#include "TessarontScreens/controls/SectionLabel.h"

#include "TessarontScreens/controls/Fonts.h"
#include "TessarontScreens/controls/Palette.h"
#include "TessarontScreens/controls/Styling.h"

namespace tessaront {

SectionLabel::SectionLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    Styling::styleLabel(*this, text, Fonts::sectionLabel(), Palette::secondaryText(), Styling::Wrap::no);
}

}
