// ElidedLine: one line of text that never widens what holds it (a name or a line the service or
// a server chose): as wide as its words where there is room, cut with an ellipsis where there is
// not. Its text and accessible name stay whole.
#pragma once

#include <QLabel>

namespace tessaront {

class ElidedLine : public QLabel {
public:
    using QLabel::QLabel;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}
