// AccessibleReading: what a screen reader finds inside an element, for the widget tests: every
// shown element below it, depth first, but for the unnamed panels that only group others, each as
// its role, its name and where it lies on screen; and the first shown element of a role and name.
// Header only: the support library itself has no Qt.
#pragma once

#include <QAccessible>
#include <QRect>
#include <QString>
#include <QWidget>

#include <vector>

namespace tessaront::test {

struct ReadElement {
    QAccessible::Role role;
    QString name;
    QRect rect; // on screen
    bool operator==(const ReadElement& other) const { return role == other.role && name == other.name; }
};

inline void readInside(QAccessibleInterface& element, std::vector<ReadElement>& found) {
    for (int i = 0; i < element.childCount(); ++i) {
        auto* child = element.child(i);
        if (!child || child->state().invisible)
            continue;
        if (!(child->role() == QAccessible::Client && child->text(QAccessible::Name).isEmpty()))
            found.push_back({child->role(), child->text(QAccessible::Name), child->rect()});
        readInside(*child, found);
    }
}

inline std::vector<ReadElement> readInside(QAccessibleInterface& element) {
    std::vector<ReadElement> found;
    readInside(element, found);
    return found;
}

inline std::vector<ReadElement> readInside(QWidget& widget) {
    return readInside(*QAccessible::queryAccessibleInterface(&widget));
}

inline QAccessibleInterface* findShown(QAccessibleInterface& root, QAccessible::Role role, const QString& name) {
    for (int i = 0; i < root.childCount(); ++i) {
        auto* child = root.child(i);
        if (!child || child->state().invisible)
            continue;
        if (child->role() == role && child->text(QAccessible::Name) == name)
            return child;
        if (auto* found = findShown(*child, role, name))
            return found;
    }
    return nullptr;
}

}
