// Card: the rounded surface box with a one-point border in the line colour that groups rows on
// a page (the connect screen's computer card and message box, the settings' groups).
#pragma once

#include <QWidget>

namespace tessaront {

class Card : public QWidget {
public:
    explicit Card(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}
