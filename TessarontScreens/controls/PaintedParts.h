// PaintedParts: what assistive technology reads of a row that paints its texts itself instead of
// holding a label for each: every text is an element of its own inside the row, in reading order,
// named by its text, placed where it is painted, and hidden while the row does not show it. The
// elements are asked of the row at every question, so they follow its renders. A row that is a
// button reads as a push button (pressable, pressed while held down), any other as a panel.
#pragma once

#include <QAccessible>
#include <QRect>
#include <QString>

class QWidget;

namespace tessaront {

// What a painted row tells of its parts, each by its index in reading order.
class PaintedParts {
public:
    virtual int partCount() const = 0;
    virtual QString partText(int part) const = 0;
    // Whether the row shows the part now (a part the row has not is read as hidden).
    virtual bool showsPart(int part) const = 0;
    // Where the part is painted at the row's present size, in the row's coordinates.
    virtual QRect partRect(int part) const = 0;
    virtual QAccessible::Role partRole(int part) const = 0;

protected:
    ~PaintedParts() = default;
};

namespace PaintedPartsAccess {

// Makes every widget that is also PaintedParts read as described above; any number of times.
void install();
// Tells assistive technology that a part of row reads otherwise now.
void changed(QWidget& row, int part);

}

}
