// Fonts: the type scale of the screens, each step the system font at one size and weight (sizes
// in points, which are logical pixels on screen), and the fixed-width face for code. Widgets take
// their fonts from here by name and never spell a size.
#pragma once

#include <QFont>

namespace tessaront::Fonts {

// 11 semibold, 0.5 between letters: section labels, status chips, the journal's day headings.
QFont sectionLabel();
// 12: hints below fields, legends.
QFont footnote();
// 12 medium: chips and badges.
QFont footnoteMedium();
// 12 semibold: count badges, initials.
QFont footnoteSemibold();
// 13: secondary lines, sheet subtitles, captions.
QFont caption();
// 13 medium: small buttons, mode menus.
QFont captionMedium();
// 14: labels beside controls, one-line inputs, segments.
QFont callout();
// 14 medium: regular buttons, small titles.
QFont calloutMedium();
// 15: body text and form fields.
QFont body();
// 15 medium: row titles.
QFont bodyMedium();
// 15 semibold: the tray's header.
QFont bodySemibold();
// 17 semibold: card headlines, the sidebar's product name.
QFont headline();
// 20 semibold: an empty list's title, the answer sheet's title.
QFont title3();
// 22 semibold: sheet titles.
QFont title2();
// 24 semibold: the connect-a-computer page's title.
QFont title1();
// 26 semibold: the sign-in and connect-this-computer titles.
QFont largeTitle();
// 28 semibold: the title of a section's page.
QFont pageTitle();
// The system's fixed-width font, for text whose columns matter: at 13 for commands, names, JSON
// and times, at 14 for the repository's path field, at 15 for a form field that takes code.
QFont code();
QFont codeCallout();
QFont codeBody();

}
