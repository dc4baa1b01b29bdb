/*
 * Builds a small row of a shield icon and a wrapping caption. The row belongs to the given parent,
 * and the icon and caption belong to the row.
 */
#include "TessarontScreens/projects/InstructionHint.h"

#include "TessarontKit/projects/InstructionText.h"
#include "TessarontScreens/controls/Fonts.h"
#include "TessarontScreens/controls/Lucide.h"
#include "TessarontScreens/controls/Palette.h"
#include "TessarontScreens/controls/Spacing.h"
#include "TessarontScreens/controls/Styling.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tessaront {

QWidget* instructionHint(std::string_view tail, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Space::pt6);
    auto* icon = new QLabel(row);
    icon->setPixmap(LucideIcons::image(Lucide::shieldCheck, 14, Palette::secondaryText(), row->devicePixelRatioF()));
    icon->setFixedSize(14, 14);
    // Aligned to the top so the icon stays beside the first line when the caption wraps.
    layout->addWidget(icon, 0, Qt::AlignTop);
    // The tail is joined on without a separator, so it must bring its own leading space or
    // punctuation.
    layout->addWidget(Styling::label(Styling::text(std::string(InstructionText::readBeforeEachRun) + std::string(tail)),
                                     Fonts::caption(), Palette::secondaryText(), Styling::Wrap::yes, row),
                      1);
    return row;
}

}
