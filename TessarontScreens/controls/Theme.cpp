/*
 * Builds one QPalette from the Palette colours and installs it, with the Fusion style, on the
 * whole application. palette() works in two passes: it first gives a role the same colour in all
 * three colour groups, then replaces a few Disabled entries, so the second pass has to stay last.
 * apply() builds the palette once and hands the same value to the application and to the tool
 * tips.
 */
#include "TessarontScreens/controls/Theme.h"

#include "TessarontScreens/controls/Palette.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QToolTip>

namespace tessaront::Theme {

QPalette palette() {
    QPalette colours;
    auto both = [&colours](QPalette::ColorRole role, const QColor& colour) {
        colours.setColor(QPalette::Active, role, colour);
        colours.setColor(QPalette::Inactive, role, colour);
        colours.setColor(QPalette::Disabled, role, colour);
    };
    both(QPalette::Window, Palette::background());
    both(QPalette::WindowText, Palette::text());
    both(QPalette::Base, Palette::sidebar());
    both(QPalette::AlternateBase, Palette::surface());
    both(QPalette::ToolTipBase, Palette::surface());
    both(QPalette::ToolTipText, Palette::text());
    both(QPalette::PlaceholderText, Palette::secondaryText());
    both(QPalette::Text, Palette::text());
    both(QPalette::Button, Palette::surface());
    both(QPalette::ButtonText, Palette::text());
    both(QPalette::BrightText, Palette::danger());
    both(QPalette::Highlight, Palette::accent());
    both(QPalette::HighlightedText, Palette::onAccent());
    both(QPalette::Link, Palette::accent());
    both(QPalette::LinkVisited, Palette::secondaryText());
    // Fusion draws bevels, frames and grooves from these; all of them stay within the line colour
    // and the surfaces, so no stock control shows a light edge on the dark page.
    both(QPalette::Light, Palette::line());
    both(QPalette::Midlight, Palette::line());
    both(QPalette::Mid, Palette::line());
    both(QPalette::Dark, Palette::sidebar());
    both(QPalette::Shadow, Palette::sidebar());

    // both() has already written full-strength colours into the Disabled group. Moved above those
    // calls, these lines would be overwritten and disabled text would look enabled.
    auto dimmed = Palette::withOpacity(Palette::text(), 0.5);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        colours.setColor(QPalette::Disabled, role, dimmed);
    colours.setColor(QPalette::Disabled, QPalette::Highlight, Palette::line());
    colours.setColor(QPalette::Disabled, QPalette::HighlightedText, Palette::secondaryText());
    return colours;
}

void apply(QApplication& application) {
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    // create() returns null when the style cannot be made; the current style then stays and the
    // palette below is still applied.
    if (auto* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        application.setStyle(fusion);
    auto colours = palette();
    application.setPalette(colours);
    // QToolTip keeps a palette of its own, so it is set separately from the application's.
    QToolTip::setPalette(colours);
}

}
