// NotYetView: the page of a section that is not available yet: its title, and that it comes in
// a later version, centred on the page background.
#pragma once

#include <QWidget>

namespace tessaront {

class NotYetView : public QWidget {
public:
    explicit NotYetView(const QString& title, QWidget* parent = nullptr);

    // The line below the title.
    static QString note(const QString& title);
};

}
