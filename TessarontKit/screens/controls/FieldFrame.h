// FieldFrame: the one look of the screens' text fields, one line or several: the input fill, a
// line border that turns to the accent while the field has the focus, 8-point corners, the
// palette's selection, and the secondary text colour while it is read-only or disabled.
#pragma once

class QWidget;

namespace tessaront::FieldFrame {

// The room between the border and the text, in points.
struct Padding {
    int vertical = 8;
    int horizontal = 11;
};

// Gives field (a QLineEdit, a QPlainTextEdit or a QTextEdit, or a class of theirs) the frame.
void apply(QWidget& field, Padding padding = {});

}
