// Styling: small helpers that give plain Qt widgets the palette's colours.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QPainter;
class QRect;
class QLineEdit;
class QWidget;

namespace tessaront::Styling {

// A label of plain text in font and colour; wraps when wrap says so. Its accessible name is text.
enum class Wrap { no, yes };
QLabel* label(const QString& text, const QFont& font, const QColor& colour, Wrap wrap, QWidget* parent);
// Sets the label's text and accessible name together.
void setLabelText(QLabel& label, const QString& text);
// Fills widget's background with colour.
void fillBackground(QWidget& widget, const QColor& colour);
// The input look: sidebar fill, a line border (accent while focused), radius 8, 36 high.
void styleInput(QLineEdit& input);
// The card look inside bounds: surface fill and a one-pixel line border, radius 10.
void paintCard(QPainter& painter, const QRect& bounds);

}
