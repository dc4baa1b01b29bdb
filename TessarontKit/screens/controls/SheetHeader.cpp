#include "TessarontKit/screens/controls/SheetHeader.h"

#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Palette.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tessaront {

namespace {

QLabel* wrappingLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
    label->setAccessibleName(text);
    return label;
}

}

QWidget* sheetHeader(const QString& title, const QString& subtitle, QWidget* parent) {
    auto* header = new QWidget(parent);
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(wrappingLabel(title, Fonts::system(22, QFont::DemiBold), Palette::text(), header));
    layout->addWidget(wrappingLabel(subtitle, Fonts::system(13), Palette::secondaryText(), header));
    return header;
}

}
