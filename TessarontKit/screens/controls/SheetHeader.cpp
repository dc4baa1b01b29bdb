/*
 * Builds a plain widget that stacks a title over a smaller subtitle, both wrapping, so its height
 * depends on its width. The given parent owns it and it owns both labels. An empty subtitle still
 * gets its label.
 */
#include "TessarontKit/screens/controls/SheetHeader.h"

#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Spacing.h"
#include "TessarontKit/screens/controls/Styling.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tessaront {

QWidget* sheetHeader(const QString& title, const QString& subtitle, QWidget* parent) {
    auto* header = new QWidget(parent);
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Space::pt4);
    layout->addWidget(Styling::label(title, Fonts::title2(), Palette::text(), Styling::Wrap::yes, header));
    layout->addWidget(Styling::label(subtitle, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::yes, header));
    return header;
}

}
