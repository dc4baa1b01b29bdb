// AccessibleScrollArea: what assistive technology sees of a scroll area: its viewport, then the
// container of each scroll bar now visible. Qt's own interface for it reads a child by index
// without checking the index, and its children come and go with the bars' visibility (a page
// hidden, content that stops overflowing). A reader that counts the children and asks for one a
// moment later, as AT-SPI clients do over the bus, then makes it read past its list and crash.
// This one answers an index that is gone with no child.
#pragma once

#include <QAccessibleWidget>

class QAbstractScrollArea;

namespace tessaront {

class AccessibleScrollArea : public QAccessibleWidget {
public:
    explicit AccessibleScrollArea(QAbstractScrollArea* area);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

    // Makes every plain scroll area of the application use this interface; once, after the
    // QApplication is made. Views with interfaces of their own (lists, text editors) keep theirs.
    static void install();

private:
    QWidgetList children() const;
};

}
