#include "TessarontScreens/controls/AccessibleScrollArea.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace tessaront {

namespace {

// Only the classes whose interface would be Qt's scroll area one; a subclass with its own
// interface (QTextEdit, QListView and the like) is asked for under its own name first.
QAccessibleInterface* scrollAreaFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("QScrollArea") && className != QLatin1String("QAbstractScrollArea"))
        return nullptr;
    auto* area = qobject_cast<QAbstractScrollArea*>(object);
    return area ? new AccessibleScrollArea(area) : nullptr;
}

}

AccessibleScrollArea::AccessibleScrollArea(QAbstractScrollArea* area) : QAccessibleWidget(area, QAccessible::Client) {}

QWidgetList AccessibleScrollArea::children() const {
    QWidgetList found;
    auto* area = static_cast<QAbstractScrollArea*>(widget());
    if (auto* viewport = area->viewport())
        found.append(viewport);
    for (auto* bar : {area->horizontalScrollBar(), area->verticalScrollBar()})
        if (bar && bar->isVisible() && bar->parentWidget())
            found.append(bar->parentWidget());
    if (auto* corner = area->cornerWidget(); corner && corner->isVisible())
        found.append(corner);
    return found;
}

int AccessibleScrollArea::childCount() const { return int(children().size()); }

QAccessibleInterface* AccessibleScrollArea::child(int index) const {
    auto found = children();
    if (index < 0 || index >= found.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(found.at(index));
}

int AccessibleScrollArea::indexOfChild(const QAccessibleInterface* child) const {
    if (!child || !child->object() || !child->object()->isWidgetType())
        return -1;
    return int(children().indexOf(static_cast<QWidget*>(child->object())));
}

// Qt keeps a factory once however often it is installed.
void AccessibleScrollArea::install() { QAccessible::installFactory(&scrollAreaFactory); }

}
