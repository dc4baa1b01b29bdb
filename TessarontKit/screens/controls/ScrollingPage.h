// ScrollingPage: the centred page column of the full-window screens (sign-in, connect this
// computer, and the settings pages after them). The page scrolls vertically on the background
// colour; its one column is at most columnWidth wide plus its padding, centred, and narrows with
// a narrow window. A screen puts its content into columnLayout().
#pragma once

#include "TessarontKit/screens/controls/Spacing.h"
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace tessaront {

class ScrollingPage : public QWidget {
public:
    // sides: the padding left and right of the column's content; ends: above and below it.
    struct Padding {
        int sides = Space::pt24;
        int ends = Space::pt48;
    };

    explicit ScrollingPage(int columnWidth, QWidget* parent = nullptr) : ScrollingPage(columnWidth, Padding{}, parent) {}
    ScrollingPage(int columnWidth, Padding padding, QWidget* parent = nullptr);

    QWidget* column() const { return m_column; }
    QVBoxLayout* columnLayout() const { return m_layout; }
    QScrollArea* scrollArea() const { return m_scroll; }

private:
    QScrollArea* m_scroll = nullptr;
    QWidget* m_column = nullptr;
    QVBoxLayout* m_layout = nullptr;
};

}
