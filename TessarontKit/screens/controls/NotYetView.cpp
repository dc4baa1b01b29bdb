/*
 * Sets a section's title and the note that it comes later in the middle of an otherwise empty
 * page.
 */
#include "TessarontKit/screens/controls/NotYetView.h"

#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/shell/ShellText.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tessaront {

QString NotYetView::note(const QString& title) {
    // ShellText works in std::string, so the title is converted on the way in and the note on the
    // way out.
    return QString::fromStdString(ShellText::comesLater(title.toStdString()));
}

NotYetView::NotYetView(const QString& title, QWidget* parent) : QWidget(parent) {
    Styling::fillBackground(*this, Palette::background());
    setAccessibleName(title);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    // This stretch and the equal one at the end share the spare height, which keeps the two lines
    // in the middle.
    layout->addStretch(1);
    layout->addWidget(Styling::label(title, Fonts::system(22, QFont::DemiBold), Palette::text(), Styling::Wrap::no, this,
                                     Qt::AlignCenter));
    layout->addWidget(Styling::label(note(title), Fonts::system(15), Palette::secondaryText(), Styling::Wrap::no, this,
                                     Qt::AlignCenter));
    layout->addStretch(1);
}

}
