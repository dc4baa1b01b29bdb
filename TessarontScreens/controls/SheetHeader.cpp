/*
 * Builds a new widget that stacks the title over the subtitle, in the primary and the secondary
 * text colour.
 */
#include "TessarontScreens/controls/SheetHeader.h"

#include "TessarontScreens/controls/Fonts.h"
#include "TessarontScreens/controls/Palette.h"
#include "TessarontScreens/controls/Spacing.h"
#include "TessarontScreens/controls/Styling.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tessaront {

QWidget* sheetHeader(const QString& title, const QString& subtitle, QWidget* parent) {
    auto* header = new QWidget(parent);
    auto* layout = new QVBoxLayout(header);
    // Without margins the header adds no space around itself; the gap between the two labels is
    // the only one it sets.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Space::pt4);
    layout->addWidget(Styling::label(title, Fonts::title2(), Palette::text(), Styling::Wrap::yes, header));
    layout->addWidget(Styling::label(subtitle, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::yes, header));
    return header;
}

}
