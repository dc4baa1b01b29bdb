// Palette: the eleven colours of the application. Every colour on screen is one of these, at
// times with a reduced opacity, or transparent.
#pragma once

#include <QColor>

namespace tessaront::Palette {

// Page backgrounds: the main window, the sign-in and connect screens, empty states.
QColor background();
// Cards, rows, secondary buttons.
QColor surface();
// The sidebar, the fill of text inputs.
QColor sidebar();
// Borders, dividers, the border of an input without focus.
QColor line();
// Primary text; the crescent of the mark.
QColor text();
// Secondary text, field labels, text links.
QColor secondaryText();
// Primary buttons, the focused input's border, count badges; the triangle and line of the mark.
QColor accent();
// Text on the accent colour (the same value as background, kept apart on purpose).
QColor onAccent();
// States that need the user's attention.
QColor warning();
// Error messages, destructive actions.
QColor danger();
// Ready and online states.
QColor success();

// color at the given opacity (0 to 1).
QColor withOpacity(QColor color, double opacity);

}
