// ConnectionDot: the status dot of a connection, in the palette colour of its tone.
#pragma once

#include "TessarontKit/connections/ConnectionText.h"

#include <QColor>
#include <QWidget>

namespace tessaront {

// The palette colour of a connection tone.
QColor connectionColour(ConnectionText::Tone tone);

class ConnectionDot : public QWidget {
public:
    explicit ConnectionDot(const QColor& colour, QWidget* parent = nullptr);
    void setColour(const QColor& colour);
    const QColor& colour() const { return m_colour; }
    QSize sizeHint() const override { return {6, 6}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
};

}
