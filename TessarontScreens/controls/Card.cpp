/*
 * Draws a card's background by handing the widget's whole rectangle to the shared card painter.
 */
#include "TessarontScreens/controls/Card.h"

#include "TessarontScreens/controls/Styling.h"

#include <QPainter>

namespace tessaront {

Card::Card(QWidget* parent) : QWidget(parent) {}

void Card::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Styling::paintCard(painter, rect());
}

}
