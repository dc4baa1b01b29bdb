// The one QApplication of a widget test program, on the offscreen platform so the tests need no
// display, with the application's theme and accessible interfaces as the executable installs
// them. Header only: the support library itself has no Qt.
#pragma once

#include "TessarontScreens/controls/AccessibleScrollArea.h"
#include "TessarontScreens/controls/Theme.h"

#include <QApplication>

namespace tessaront::test {

inline QApplication& offscreenApplication()
{
    static int argc = 1;
    static char name[] = "tessaront-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* made = new QApplication(argc, argv);
        Theme::apply(*made);
        AccessibleScrollArea::install();
        return made;
    }();
    return *app;
}

}
