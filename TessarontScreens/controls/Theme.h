// Theme: the application's one look for what Qt draws itself. Applied once at start-up, so the
// stock dialogs, menus, scroll bars, combo boxes, list views and file dialogs take the palette's
// colours instead of the desktop's, without any screen styling them one by one.
#pragma once

class QApplication;
class QPalette;

namespace tessaront::Theme {

// Sets the Fusion style and the palette below on the whole application, and asks for Qt's own
// file and colour dialogs (a desktop's native one would keep the desktop's colours).
void apply(QApplication& application);

// The application palette built from the Palette colours, disabled text at half strength.
QPalette palette();

}
