#include "TessarontKit/screens/controls/NotYetView.h"

#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Palette.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tessaront {

namespace {

QLabel* centredLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
    label->setAccessibleName(text);
    return label;
}

}

QString NotYetView::note(const QString& title) { return title + QStringLiteral(" comes in a later version."); }

NotYetView::NotYetView(const QString& title, QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Palette::background());
    setPalette(colours);
    setAccessibleName(title);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->addStretch(1);
    layout->addWidget(centredLabel(title, Fonts::system(22, QFont::DemiBold), Palette::text(), this));
    layout->addWidget(centredLabel(note(title), Fonts::system(15), Palette::secondaryText(), this));
    layout->addStretch(1);
}

}
