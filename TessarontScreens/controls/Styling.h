// Styling: small helpers that give plain Qt widgets the palette's colours, and the one label
// factory of the screens.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <string_view>

class QLabel;
class QPainter;
class QRect;
class QLineEdit;
class QWidget;

namespace tessaront::Styling {

enum class Wrap { no, yes };
// A label of plain text (never rich text: words from the service are shown as they are) in font
// and colour, wrapping when wrap says so, aligned as alignment says. Its accessible name is text.
QLabel* label(const QString& text, const QFont& font, const QColor& colour, Wrap wrap, QWidget* parent,
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
// Gives an existing label what label() gives a new one (for label classes of their own).
void styleLabel(QLabel& label, const QString& text, const QFont& font, const QColor& colour, Wrap wrap,
                Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
// Sets the label's text and accessible name together.
void setLabelText(QLabel& label, const QString& text);
// The same, unless the label shows that text already (a render that changes nothing tells
// assistive technology of no change).
void setLabelTextIfChanged(QLabel& label, const QString& text);
// Sets the colour of the label's text.
void setLabelColour(QLabel& label, const QColor& colour);
// The kit's UTF-8 words as a Qt string.
QString text(std::string_view words);
// Fills widget's background with colour.
void fillBackground(QWidget& widget, const QColor& colour);
// A line one pixel high in the line colour, between the rows of a card or a list.
QWidget* divider(QWidget* parent);
// The input look: the field frame with the text at 10 points from its sides, 36 high.
void styleInput(QLineEdit& input);
// The card look inside bounds: surface fill and a one-pixel line border, radius 10.
void paintCard(QPainter& painter, const QRect& bounds);

}
