// FilledLabel: a label on a rounded fill of the sidebar colour, painted rather than styled (a
// style sheet on each of a list's hundreds of rows slows building them): the small badge of a
// row, and with a size and font of its own, a role's monogram. A row that paints its own content
// draws the same badge with badgeSize() and paintBadge().
#pragma once

#include <QLabel>

class QPainter;

namespace tessaront {

class FilledLabel : public QLabel {
public:
    FilledLabel(double radius, QWidget* parent = nullptr);

    // The small badge of a row: medium 12-point secondary text, 6 by 2 points around it, as
    // wide as its text.
    static FilledLabel* badge(QWidget* parent = nullptr);
    // The size of a badge saying text.
    static QSize badgeSize(const QString& text);
    // Draws a badge saying text over bounds.
    static void paintBadge(QPainter& painter, const QRect& bounds, const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_radius;
};

}
