// PageStack: a stack of pages (a window's sections, a page's tabs) that asks for the room of the
// page it shows, not of the widest page it holds: a hidden tab never makes the shown one, or the
// window, wider than that needs.
#pragma once

#include <QStackedWidget>

namespace tessaront {

class PageStack : public QStackedWidget {
public:
    explicit PageStack(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

}
