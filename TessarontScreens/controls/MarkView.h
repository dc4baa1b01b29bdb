// MarkView: the product mark in the palette's colours, filling the frame it is given (a square:
// 56 on the sign-in screen, 22 in the sidebar). It carries no accessible text: the words beside
// it name the product.
#pragma once

#include <QWidget>

class QPainter;

namespace tessaront {

class MarkView : public QWidget {
public:
    explicit MarkView(int side, QWidget* parent = nullptr);

    // Paints the mark scaled to the smaller side of a width by height frame, at its top left.
    static void paintMark(QPainter& painter, double width, double height);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}
