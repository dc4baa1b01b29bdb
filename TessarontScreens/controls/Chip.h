// Chip: the small capsule at the end of a row: a dot in its colour, then its label, on the
// colour at 14 % opacity. Label and colour change in place. A row that paints its own content
// draws the same capsule with measure() and paint().
#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

namespace tessaront {

class Chip : public QWidget {
public:
    Chip(const QString& label, const QColor& colour, QWidget* parent = nullptr);

    const QString& label() const { return m_label; }
    const QColor& colour() const { return m_colour; }
    // Changes what the chip says (and its accessible name) and its colour.
    void set(const QString& label, const QColor& colour);

    QSize sizeHint() const override;

    // The size of a chip saying label in font.
    static QSize measure(const QString& label, const QFont& font);
    // Draws a chip saying label in font over bounds.
    static void paint(QPainter& painter, const QRect& bounds, const QString& label, const QColor& colour,
                      const QFont& font);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    QColor m_colour;
};

}
