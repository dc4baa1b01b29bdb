// FieldFrame: the one look of the screens' text fields, one line or several: the input fill, a
// line border that turns to the accent while the field has the focus, rounded corners, the
// palette's selection, and the secondary text colour while it is read-only or disabled.
#pragma once

#include "TessarontKit/screens/controls/Shapes.h"
#include "TessarontKit/screens/controls/Spacing.h"

class QWidget;

namespace tessaront::FieldFrame {

// The room between the border and the text: a field's 9 above and below and 12 at the sides,
// less the border drawn inside them.
struct Padding {
    int vertical = Space::pt9 - Border::width;
    int horizontal = Space::pt12 - Border::width;
};

// line: the field's border in the line colour. fill: a box of selectable text on the fill alone
// (a command to read), whose border shows only with the focus.
enum class Edge { line, fill };

struct Look {
    Padding padding;
    double radius = Radius::control;
    Edge edge = Edge::line;
};

// Gives field (a QLineEdit, a QPlainTextEdit or a QTextEdit, or a class of theirs) the frame.
void apply(QWidget& field, Look look = {});

}
